#pragma once

#include "views/reference_selection.h"

#include <QDialog>

class QTreeWidget;

// "Referenz auswählen": one of the open reference pages, or a reference from a file.
class TSelectRefForm : public QDialog {
    Q_OBJECT
public:
    using Choice = RefChoice;

    explicit TSelectRefForm(const QVector<RefPageEntry>& entries, QWidget* parent = nullptr);
    ~TSelectRefForm() override;

    Choice choice() const { return FChoice; }
    // The tab of the chosen entry (-1 unless a page was chosen).
    int chosenTab() const;
    QTreeWidget* list() const { return vstRef; }

    // OK and double click: accepted with a focused row, else a beep. False on the beep.
    bool Accept();
    void LoadFile();

private:
    QTreeWidget* vstRef = nullptr;
    Choice FChoice = Choice::Cancel;
};

// The selection as the main window runs it for a measurement page: the dialog over
// `entries`, the choice and the chosen tab.
std::pair<RefChoice, int> RunSelectRefForm(const QVector<RefPageEntry>& entries, QWidget* parent);
