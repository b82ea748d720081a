// The spreadsheet exports of the measurement page.
#include "model/code_page.h"
#include "model/data_row.h"
#include "model/file_io.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "platform/open_document.h"
#include "report/spreadsheet_export.h"
#include "views/messung_frame.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {
// A channel of the document as the worksheet reads it: its rows in time order, as the chart
// draws them.
class ChannelSeries : public SheetSeries {
public:
    // Cell 0 holds the time in ms and channel c sits in cell c+1. For example, cells {1500, …}
    // give x = 1.5; a CellValue of 235 gives y = 23.5.
    ChannelSeries(const TMessungInfo& m, int channel, const std::vector<int>& order)
        : m_(m), channel_(channel), order_(order) {}
    QString name() const override { return m_.GetChannel(channel_)->Name; }
    qsizetype pointCount() const override { return m_.RowCount(); }
    QPointF point(qsizetype i) const override {
        // An empty order means the rows are taken as stored.
        const int row = order_.empty() ? static_cast<int>(i) : order_[static_cast<std::size_t>(i)];
        const quint32* cells = m_.RowData(row);
        return {cells[0] / 1000.0, CellValue(cells[channel_ + 1]) / 10.0};
    }

private:
    const TMessungInfo& m_;
    int channel_;
    // This refers to the owner's order vector, so a series must not outlive its ChartCurves.
    const std::vector<int>& order_;
};

// An edge of the reference's tolerance band, under the name of its chart curve.
class BandEdgeSeries : public SheetSeries {
public:
    BandEdgeSeries(const TReferenzInfo& ref, bool upper) : ref_(ref), upper_(upper) {}
    QString name() const override {
        return upper_ ? QStringLiteral("RefUpperSeries") : QStringLiteral("RefLowerSeries");
    }
    // A reference with fewer than three channels gives edges without points.
    qsizetype pointCount() const override { return ref_.ChannelCount() >= 3 ? ref_.RowCount() : 0; }
    QPointF point(qsizetype i) const override {
        const int r = static_cast<int>(i);
        // The time in ms and the limit are divided by 1000 and by 10, the same scaling as the
        // channel curves.
        return {ref_.GetTime(r) / 1000.0,
                (upper_ ? ref_.UpperLimit(r) : ref_.LowerLimit(r)) / 10.0};
    }

private:
    const TReferenzInfo& ref_;
    bool upper_;
};

// The rows in time order where their times fall somewhere; nothing where they only rise.
std::vector<int> TimeOrder(const TMessungInfo& m) {
    std::vector<int> order;
    // The permutation is built only at the first fall in time. Stable sorting keeps equal times in
    // stored order: times 0, 1000, 500 give the order 0, 2, 1.
    for (int r = 1; r < m.RowCount(); ++r)
        if (m.GetTime(r) < m.GetTime(r - 1)) {
            order.resize(static_cast<std::size_t>(m.RowCount()));
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&m](int a, int b) { return m.GetTime(a) < m.GetTime(b); });
            break;
        }
    return order;
}

// The chart's curves in chart order, the channels and then the band edges, as the .xls
// worksheet reads them. The sheet points into this object.
class ChartCurves {
public:
    // order_ is declared before curves_, so it is filled before the series take a reference to it.
    ChartCurves(const TMessungInfo& m, const TReferenzInfo& reference) : order_(TimeOrder(m)) {
        for (int c = 0; c < m.ChannelCount(); ++c)
            curves_.emplace_back(m, c, order_);
        bands_.emplace_back(reference, true);
        bands_.emplace_back(reference, false);
    }
    // Copies would still point into the original's order and vectors, so copying is deleted.
    ChartCurves(const ChartCurves&) = delete;
    ChartCurves& operator=(const ChartCurves&) = delete;

    // The order is the channels, then the upper edge, then the lower one. The sheet holds pointers
    // into this object and must not outlive it.
    BiffWorksheet sheet() const {
        std::vector<const SheetSeries*> series;
        for (const auto& c : curves_)
            series.push_back(&c);
        for (const auto& b : bands_)
            series.push_back(&b);
        return BiffWorksheet(std::move(series));
    }

private:
    std::vector<int> order_;
    std::vector<ChannelSeries> curves_;
    std::vector<BandEdgeSeries> bands_;
};

QString proposedName(const TMessungInfo& m) {
    // An unsaved measurement gives an empty name and folder.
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
    {
        // The sheet is built here only to check the code page and the size. It goes at the end of
        // this scope, before the save dialog; WriteSpreadsheet builds it again.
        const ChartCurves curves(*FMeasurement, *FReference);
        const BiffWorksheet sheet = curves.sheet();
        if (!ConfirmCodePage(*FMeasurement, StoredTexts::ChannelNames)) return;
        if (!sheet.fits()) {
            // Rows past the limit would be lost without a word: the newer formats hold them.
            if (dialogs().confirm(
                    sheet.tooLargeText() + QLatin1Char('\n') +
                        tr("Stattdessen als Excel 2007 (.xlsx) oder CSV exportieren?"),
                    Dialogs::Answer::Yes))
                ExportSpreadsheet(SheetFormat::Xlsx);
            // This returns whether or not the user took up the offer of .xlsx.
            return;
        }
    }
    const auto choice =
        dialogs().saveFile(QString(), QtFileFilter(SpreadsheetExport::Filter(SheetFormat::Xls)),
                           folderOf(*FMeasurement), proposedName(*FMeasurement), 0);
    // A cancelled dialog or an empty path writes nothing.
    if (!choice || choice->path.isEmpty()) return;
    // A typed extension of another worksheet format decides: "x.csv" gets CSV, not the
    // binary sheet under that name.
    const auto typed = SpreadsheetExport::FormatOf(choice->path);
    WriteSpreadsheet(choice->path, typed ? *typed : SheetFormat::Xls);
}

void TMessungFrame::ExportSpreadsheet(SheetFormat format) {
    if (FMeasurement->RowCount() == 0) {
        dialogs().info(
            tr("Die Messung enthält keine Werte, die gespeichert oder exportiert werden könnten."));
        return;
    }
    // Filter index 0 is .xlsx and 1 is .csv. A CSV request preselects index 1; every other format
    // preselects .xlsx.
    const SheetFormat offered[] = {SheetFormat::Xlsx, SheetFormat::Csv};
    const QString filter = SpreadsheetExport::Filter(offered[0]) + QLatin1Char('|') +
                           SpreadsheetExport::Filter(offered[1]);
    const auto choice =
        dialogs().saveFile(QString(), QtFileFilter(filter), folderOf(*FMeasurement),
                           proposedName(*FMeasurement), format == SheetFormat::Csv ? 1 : 0);
    if (!choice || choice->path.isEmpty()) return;
    // A typed extension decides; without one, the chosen filter does.
    const auto typed = SpreadsheetExport::FormatOf(choice->path);
    // For example, with filter index 1 and the path "messung", the result is CSV. The clamp keeps
    // any other index within the two offered.
    WriteSpreadsheet(choice->path, typed ? *typed : offered[std::clamp(choice->filterIndex, 0, 1)]);
}

void TMessungFrame::WriteSpreadsheet(const QString& chosenPath, SheetFormat format) {
    // The size is checked again here, because a name typed with .xls in ExportSpreadsheet arrives
    // without ExportExcel's check.
    const QString path = SpreadsheetExport::WithExtension(chosenPath, format);
    ExportResult written;
    if (format == SheetFormat::Xls) {
        const ChartCurves curves(*FMeasurement, *FReference);
        const BiffWorksheet sheet = curves.sheet();
        if (!sheet.fits()) {
            dialogs().error(tr("%1 \"%2\" wird nicht geschrieben; .xlsx und .csv fassen die "
                               "Messung.")
                                .arg(sheet.tooLargeText(), QDir::toNativeSeparators(path)));
            return;
        }
        RunLong(tr("Die Messung wird exportiert …"),
                [&] { written = SpreadsheetExport::WriteXls(path, sheet); });
    } else {
        // The band goes into .xlsx and .csv only while it is shown. The .xls sheet above always
        // carries both edge series.
        const MeasurementTable table(*FMeasurement, FShowReference ? FReference.get() : nullptr);
        RunLong(tr("Die Messung wird exportiert …"), [&] {
            written = format == SheetFormat::Csv ? SpreadsheetExport::WriteCsv(path, table)
                                                 : SpreadsheetExport::WriteXlsx(path, table);
        });
    }
    // On failure the writer's message is shown and nothing is opened.
    if (!written.ok) {
        dialogs().error(written.message);
        return;
    }
    OpenDocument(this, path);
}
