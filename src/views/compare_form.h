#pragma once

#include "views/run_overlay.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Vergleichen mit…": which run to lay over this measurement (another open page or a
// .zolt file) and how to line the two up (at their start or at a marker of each).
class TCompareForm : public QDialog {
    Q_OBJECT
public:
    TCompareForm(const TMessungInfo& own, QVector<CompareSource> pages, QWidget* parent = nullptr);
    ~TCompareForm() override;

    // The run chosen, while the dialog lives; nothing before a page or file was chosen.
    const TMessungInfo* Source() const;
    QString SourceName() const;
    OverlayAlignment Alignment() const;

    // The open dialog, then the file is read; a file that cannot be read is reported and
    // leaves the choice as it was. True when a file was taken.
    bool ChooseFile();
    void ChoosePage(int index);
    // Both markers by index; switches to marker alignment when both exist.
    void ChooseMarkers(int own, int other);

    QComboBox* pageCombo() const { return cbPage; }
    QRadioButton* markerOption() const { return rbMarker; }
    QLabel* markerNote() const { return lblMarkerNote; }

private:
    void Update();

    const TMessungInfo& own_;
    QVector<CompareSource> pages_;
    std::unique_ptr<TMessungInfo> loaded_;
    QString loadedName_;
    QRadioButton* rbPage = nullptr;
    QRadioButton* rbFile = nullptr;
    QComboBox* cbPage = nullptr;
    QLabel* lblFile = nullptr;
    QPushButton* btnFile = nullptr;
    QRadioButton* rbStart = nullptr;
    QRadioButton* rbMarker = nullptr;
    QComboBox* cbOwnMarker = nullptr;
    QComboBox* cbOtherMarker = nullptr;
    QLabel* lblMarkerNote = nullptr;
    QDialogButtonBox* buttons = nullptr;
    const TMessungInfo* markersOf_ = nullptr; // whose markers cbOtherMarker lists
};
