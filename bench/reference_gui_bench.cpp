// The reference page on a reference of many support values: opening it, editing one
// value, redrawing the diagram, and inserting and deleting rows at two sizes (the cost
// of one row operation must grow no faster than the table).
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "references/ref_grid_model.h"
#include "references/referenz_frame.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// Says Yes to the deletion question.
class YesDialogs : public ConsoleDialogs {
public:
    Answer message(const QString&, const QString&, Icon, Buttons, Answer, Owner) override {
        return Answer::Yes;
    }
};

void fill(TReferenzInfo& ref, int rows) {
    ref.ReserveRows(rows);
    for (int r = 0; r < rows; ++r)
        ref.AddRow({static_cast<quint32>(r) * 1000,
                    ValueCell(static_cast<qint32>(4000 * std::sin(r / 5000.0))), 50, 30, 1});
}

QString writeReference(const QTemporaryDir& dir, int rows) {
    TReferenzInfo ref;
    fill(ref, rows);
    ref.FileName = dir.filePath(QStringLiteral("big.mref"));
    ref.Save(false);
    return ref.FileName;
}

// Load the file into a shown page and paint it once.
void BM_RefPageOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = writeReference(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TReferenzFrame frame;
        frame.resize(1100, 700);
        frame.show();
        QApplication::processEvents();
        frame.Reference().Load(path);
        frame.RefreshAfterLoad();
        frame.repaint();
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RefPageOpen)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);

// Type one temperature in the middle of the grid; the diagram follows and is painted.
void BM_RefEditOneValue(benchmark::State& state) {
    TReferenzFrame frame;
    frame.resize(1100, 700);
    frame.show();
    fill(frame.Reference(), static_cast<int>(state.range(0)));
    frame.RefreshAfterLoad();
    QApplication::processEvents();
    RefGridModel* model = frame.gridModel();
    const QModelIndex cell = model->index(model->rowCount() / 2, 1);
    int i = 0;
    for (auto _ : state) {
        model->setData(cell, QString::number(100 + (++i % 50)), Qt::EditRole);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefEditOneValue)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);

// Redraw the diagram of curve and limits.
void BM_RefRedrawDiagram(benchmark::State& state) {
    TReferenzFrame frame;
    frame.resize(1100, 700);
    frame.show();
    fill(frame.Reference(), static_cast<int>(state.range(0)));
    frame.RefreshAfterLoad();
    QApplication::processEvents();
    for (auto _ : state)
        frame.chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_RefRedrawDiagram)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);

// Insert before and then delete the focused middle row; per pair of operations.
void BM_RefInsertDelete(benchmark::State& state) {
    YesDialogs yes;
    DialogsScope scope(yes);
    TReferenzFrame frame;
    frame.resize(1100, 700);
    frame.show();
    fill(frame.Reference(), static_cast<int>(state.range(0)));
    frame.RefreshAfterLoad();
    QApplication::processEvents();
    const int middle = static_cast<int>(state.range(0)) / 2;
    for (auto _ : state) {
        frame.grid()->setCurrentIndex(frame.gridModel()->index(middle, 0));
        frame.InsertSupportValue();
        frame.grid()->setCurrentIndex(frame.gridModel()->index(middle, 0));
        frame.DeleteSupportValue();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefInsertDelete)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
} // namespace
