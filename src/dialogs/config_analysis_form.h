#pragma once

#include "analysis/range_editor.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSlider;
class TAnalyseInfo;

// "Analyse vorbereiten": edits the ranges of one measurement page's analysis. Every add,
// apply, delete, clear, move and load acts on the analysis at once; the conversions and
// checks are RangeEditor's.
class TConfigAnalysisForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigAnalysisForm(TAnalyseInfo& analysis, QWidget* parent = nullptr);
    ~TConfigAnalysisForm() override;

    // What the editors hold, and filling them (as selecting a range does).
    RangeEditorValues EditorValues() const;
    void ShowValues(const RangeEditorValues& values);
    // The focused row, -1 without one.
    int FocusedRow() const;
    void FocusRow(int row);
    // Whether the page is to run its analysis once the dialog has closed.
    bool RunOnClose() const;

    void Add();
    void Apply();
    void Delete();
    void ClearList();
    void Move(int direction);
    void Load();
    void Save();

    QListWidget* areas() const { return vstAreas; }
    QAction* button(const QString& name) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshList();
    void SetColor(quint32 color);
    void ConditionChosen(int index);
    void Edited();
    void Focus(RangeEditor::Field field);

    TAnalyseInfo& FAnalysis;
    QListWidget* vstAreas;
    QLineEdit* edtName;
    QSlider* tbarTransp;
    QComboBox* ColorBox;
    QLineEdit* edtSchwellTemp;
    QComboBox* comboCond;
    QLineEdit* edtGrenzTemp;
    QCheckBox* chkSteigend;
    QCheckBox* chkFallend;
    QCheckBox* chkMaximum;
    QCheckBox* chkMinimum;
    QCheckBox* chkRunOnClose;
    QAction* btnApply;
    bool FFilling = false;
};
