// The spreadsheet exports of the measurement page.
#include "model/file_io.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "platform/open_document.h"
#include "report/spreadsheet_export.h"
#include "views/messung_frame.h"
#include "views/row_curve.h"

#include <qcustomplot.h>

#include <QFileInfo>

namespace {
// A chart curve as the worksheet reads it: the points the chart holds, as they are drawn.
template <class Curve> class GraphSeries : public SheetSeries {
public:
    explicit GraphSeries(const Curve* graph) : graph_(graph) {}
    QString name() const override { return graph_->name(); }
    qsizetype pointCount() const override { return graph_->data()->size(); }
    QPointF point(qsizetype i) const override {
        const auto p = graph_->data()->at(static_cast<int>(i));
        return {p->key, p->value};
    }

private:
    const Curve* graph_;
};

QString proposedName(const TMessungInfo& m) {
    return m.FileName.isEmpty() ? QString() : QFileInfo(m.FileName).completeBaseName();
}

QString folderOf(const TMessungInfo& m) {
    return m.FileName.isEmpty() ? QString() : QFileInfo(m.FileName).absolutePath();
}
} // namespace

void TMessungFrame::ExportExcel() {
    if (FMeasurement->RowCount() == 0) {
        dialogs().info(
            tr("Die Messung enthält keine Werte, die gespeichert oder exportiert werden könnten."));
        return;
    }
    // The chart's curves in chart order: the channels, then the band edges.
    std::vector<GraphSeries<TRowCurve>> curves;
    for (TRowCurve* g : FSeries)
        curves.emplace_back(g);
    std::vector<GraphSeries<QCPGraph>> bands;
    for (QCPGraph* g : {FRefUpper.data(), FRefLower.data()})
        if (g) bands.emplace_back(g);
    std::vector<const SheetSeries*> series;
    for (const auto& c : curves)
        series.push_back(&c);
    for (const auto& c : bands)
        series.push_back(&c);
    const BiffWorksheet sheet(std::move(series));
    if (!sheet.fits()) {
        // Rows past the limit would be lost without a word: the newer formats hold them.
        if (dialogs().confirm(sheet.tooLargeText() + QLatin1Char('\n') +
                                  tr("Stattdessen als Excel 2007 (.xlsx) oder CSV exportieren?"),
                              Dialogs::Answer::Yes))
            ExportSpreadsheet(SheetFormat::Xlsx);
        return;
    }

    const auto choice =
        dialogs().saveFile(QString(), QtFileFilter(SpreadsheetExport::Filter(SheetFormat::Xls)),
                           folderOf(*FMeasurement), proposedName(*FMeasurement), 0);
    if (!choice || choice->path.isEmpty()) return;
    const QString path = SpreadsheetExport::WithExtension(choice->path, SheetFormat::Xls);
    ExportResult written;
    RunLong(tr("Die Messung wird exportiert …"),
            [&] { written = SpreadsheetExport::WriteXls(path, sheet); });
    if (!written.ok) {
        dialogs().error(written.message);
        return;
    }
    OpenDocument(this, path);
}

void TMessungFrame::ExportSpreadsheet(SheetFormat format) {
    if (FMeasurement->RowCount() == 0) {
        dialogs().info(
            tr("Die Messung enthält keine Werte, die gespeichert oder exportiert werden könnten."));
        return;
    }
    const SheetFormat offered[] = {SheetFormat::Xlsx, SheetFormat::Csv};
    const QString filter = SpreadsheetExport::Filter(offered[0]) + QLatin1Char('|') +
                           SpreadsheetExport::Filter(offered[1]);
    const auto choice =
        dialogs().saveFile(QString(), QtFileFilter(filter), folderOf(*FMeasurement),
                           proposedName(*FMeasurement), format == SheetFormat::Csv ? 1 : 0);
    if (!choice || choice->path.isEmpty()) return;
    // A typed extension decides; without one, the chosen filter does.
    SheetFormat chosen = offered[std::clamp(choice->filterIndex, 0, 1)];
    if (const auto typed = SpreadsheetExport::FormatOf(choice->path);
        typed && *typed != SheetFormat::Xls)
        chosen = *typed;
    const QString path = SpreadsheetExport::WithExtension(choice->path, chosen);

    const MeasurementTable table(*FMeasurement, FShowReference ? FReference.get() : nullptr);
    ExportResult written;
    RunLong(tr("Die Messung wird exportiert …"), [&] {
        written = chosen == SheetFormat::Csv ? SpreadsheetExport::WriteCsv(path, table)
                                             : SpreadsheetExport::WriteXlsx(path, table);
    });
    if (!written.ok) {
        dialogs().error(written.message);
        return;
    }
    OpenDocument(this, path);
}
