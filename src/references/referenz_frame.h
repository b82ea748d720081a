#pragma once

#include "views/reference_selection.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCPGraph;
class QCustomPlot;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class RefGridModel;
class TReferenzInfo;

// The page of a reference curve: its support values in an editable grid and, beside it,
// the diagram of the curve with its tolerance limits. File commands and the row commands
// are the main window's actions; the page does the work for each.
class TReferenzFrame : public ReferencePage {
    Q_OBJECT
public:
    // Finds the main window's action of a name (none in tests: the buttons stay disabled).
    using ActionLookup = std::function<QAction*(const QString&)>;

    explicit TReferenzFrame(ActionLookup actions = {}, QWidget* parent = nullptr);
    ~TReferenzFrame() override;

    TReferenzInfo& Reference() { return *FReference; }
    const TReferenzInfo& Reference() const override { return *FReference; }
    bool Modified() const { return FModified; }
    void SetModified(bool modified) { FModified = modified; }
    // Counts every change of the document, edits and loads alike, so a copy of it knows
    // when it is out of date.
    quint64 Revision() const override { return FRevision; }

    void AppendSupportValue();
    void DeleteSupportValue();
    void InsertSupportValue();
    void ClearSupportValues();
    // The document was loaded or filled from outside: show all its rows.
    void RefreshAfterLoad();
    // Takes a typed cell text over into the document; true when the row changed.
    bool EditCell(int row, int column, const QString& text);
    bool IsEditingCell() const;

    // What a typed text stores in a column: tenths of a degree, or milliseconds for the
    // time column. Nothing when the text holds no number or one out of range; `refused`
    // then says what the column takes.
    static std::optional<qint64> CellNumber(const QString& text, int column,
                                            QString* refused = nullptr);

    // Test access to the widgets.
    QTableView* grid() const { return vstData; }
    RefGridModel* gridModel() const { return FModel; }
    QCustomPlot* chart() const { return chValues; }
    QCPGraph* upperLimit() const { return FUpper; }
    QCPGraph* lowerLimit() const { return FLower; }
    QCPGraph* curve() const { return FCurve; }
    QTimer* addTimer() const { return tmrAdd; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar(const ActionLookup& actions);
    QWidget* BuildGrid();
    QWidget* BuildChart();
    // After every change: new revision, the modified flag when the user made it, the
    // diagram and the status line.
    void Changed(bool byUser);
    void LoadDiagram();
    void UpdateStatus();
    int FocusedRow() const;
    void FocusRow(int row);

    std::unique_ptr<TReferenzInfo> FReference;
    bool FModified = false;
    quint64 FRevision = 0;
    QToolBar* ToolBar = nullptr;
    QTableView* vstData = nullptr;
    RefGridModel* FModel = nullptr;
    QCustomPlot* chValues = nullptr;
    QCPGraph* FCurve = nullptr;
    QCPGraph* FUpper = nullptr;
    QCPGraph* FLower = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* tmrAdd = nullptr;
};
