#pragma once

#include <QDialog>

#include <functional>

class QTreeWidget;
class TReferenzFrame;
class TReferenzInfo;

// One open reference page as the selection offers it.
struct RefPageEntry {
    QString title;   // the reference's title
    QString caption; // its tab's caption
    int tab = -1;    // the tab's index in the main window
};

// "Referenz auswählen": one of the open reference pages, or a reference from a file.
class TSelectRefForm : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Cancel, Page, LoadFile };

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

// What the selection needs of the main window: its reference pages by tab.
struct RefPageSource {
    std::function<QVector<RefPageEntry>()> entries;
    std::function<TReferenzFrame*(int tab)> pageAt;
};

// Replaces the dialog's showing (tests): given the entries, the choice and the tab.
using SelectRefDialog =
    std::function<std::pair<TSelectRefForm::Choice, int>(const QVector<RefPageEntry>&)>;

// Runs the selection for `target` and copies the chosen reference into it. Returns true
// when it copied one; `from` then names the page it came from (none for a file).
bool SelectReferenceInto(TReferenzInfo& target, const RefPageSource& pages,
                         const SelectRefDialog& dialog, QWidget* parent,
                         TReferenzFrame** from = nullptr);
