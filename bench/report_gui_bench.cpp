// The list report to PDF: time, pages, and how far memory grows with the rows, against an
// anchor that writes the same pages straight with QPainter. Pages are laid out as the rows
// are printed, so the growth stays near what the PDF writer keeps.

#include "bench_support.h"

#include "model/messung_info.h"
#include "render/chart_picture.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <fstream>
#include <map>

namespace {
// Four channels at one row a second.
const TMessungInfo& Measurement(int rows) {
    static std::map<int, std::unique_ptr<TMessungInfo>> made;
    auto& m = made[rows];
    if (!m) {
        m = std::make_unique<TMessungInfo>();
        m->SetChannelCount(4);
        for (int c = 0; c < 4; ++c) {
            m->GetChannel(c)->Name = QStringLiteral("Kanal %1").arg(c + 1);
            m->GetChannel(c)->DeviceChannel = static_cast<quint16>(c + 1);
        }
        m->ReserveRows(rows);
        for (int r = 0; r < rows; ++r)
            m->AddRow({static_cast<quint32>(r) * 1000, static_cast<quint32>(200 + r % 300),
                       static_cast<quint32>(180 + r % 170), static_cast<quint32>(250 - r % 90),
                       static_cast<quint32>(210 + r % 40), 1});
    }
    return *m;
}

class PdfUi : public ReportUi {
public:
    explicit PdfUi(const QString& path) : path_(path) {}
    std::unique_ptr<QPdfWriter> pdf;
    QPagedPaintDevice* choosePrinter(const QString&) override {
        pdf = std::make_unique<QPdfWriter>(path_);
        pdf->setPageSize(QPageSize(QPageSize::A4));
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf->setResolution(300);
        return pdf.get();
    }
    std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
    int showPreview(const QString&) override { return 0; }
    int design(const DesignRequest&) override { return 0; }

private:
    QString path_;
};

// The anchor: the same pages at the limit of the PDF writer. The same A4 writer at 300 dpi,
// the chart on the first page, then each row's time and values as text at fixed places,
// as many rows a page as the report put there, without laying out any HTML.
double barePdf(const TMessungInfo& m, const QImage& chart, const QString& path, int pages) {
    return MillisecondsOf([&] {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        QPainter p(&pdf);
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const double margin = 15 / 25.4 * 300;
        const QRectF area = page.adjusted(margin, margin, -margin, -margin);
        const int rows = m.RowCount();
        const int perPage = pages > 1 ? (rows + pages - 2) / (pages - 1) : rows;
        const double line = area.height() / (perPage + 4);
        const double column = area.width() / (m.ChannelCount() + 1);
        QFont font = p.font();
        font.setPixelSize(static_cast<int>(line * 0.7));
        p.setFont(font);
        p.drawImage(QRectF(area.topLeft(), QSizeF(area.width(), area.height() / 2)), chart);
        for (int r = 0; r < rows; ++r) {
            if (r % perPage == 0) pdf.newPage();
            const double y = area.top() + line * (2 + r % perPage);
            p.drawText(QPointF(area.left(), y), QString::number(m.GetTime(r) / 1000.0, 'f', 1));
            for (int c = 0; c < m.ChannelCount(); ++c)
                p.drawText(QPointF(area.left() + column * (c + 1), y),
                           QString::number(m.GetValue(r, c) / 10.0, 'f', 1));
        }
        p.end();
    });
}

// The list report to PDF against its anchor, taking turns.
void BM_ListReportToPdf(benchmark::State& state) {
    const TMessungInfo& m = Measurement(static_cast<int>(state.range(0)));
    ReportInput input;
    input.measurement = &m;
    for (int c = 0; c < m.ChannelCount(); ++c)
        input.curves.append({m.GetChannel(c)->Name, Qt::red});
    input.maxTemperature = input.maxAscSlope = input.maxDescSlope = QStringLiteral("Unbekannt");
    input.chart = MeasurementChartPicture(m, kReportChartSize, kReportChartScale);
    const QString path = QDir::temp().filePath(QStringLiteral("zolt-report-bench.pdf"));
    const QString bare = QDir::temp().filePath(QStringLiteral("zolt-report-bench-bare.pdf"));
    const QString form = QStringLiteral(ZOLT_SOURCE_DIR "/resources/LLForms/Default.lst");
    int pages = 0;
    double growth = 0;
    RunInterleaved(
        state,
        [&] {
            std::ofstream("/proc/self/clear_refs") << "5"; // a new peak
            const long before = residentKiB();
            const double ms = MillisecondsOf([&] {
                PdfUi ui(path);
                TemplateReportJob job(ui);
                RunPrintJob(job, input, PrintChoice::Print, true, form);
                ui.pdf.reset();
                pages = job.pagesPrinted();
            });
            growth = double(peakKiB() - before) / 1024.0;
            return ms;
        },
        [&] { return barePdf(m, input.chart, bare, std::max(pages, 1)); });
    state.counters["pages"] = pages;
    state.counters["peak_growth_MB"] = growth;
    state.counters["pdf_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    state.counters["anchor_pdf_MB"] = double(QFile(bare).size()) / (1024.0 * 1024.0);
    QFile::remove(path);
    QFile::remove(bare);
}
BENCHMARK(BM_ListReportToPdf)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(3);
// Over a minute a round: one round of each.
BENCHMARK(BM_ListReportToPdf)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
