// The list report to PDF: time, pages, and how far memory grows with the rows. Pages are
// laid out as the rows are printed, so the growth stays near what the PDF writer keeps.

#include "bench_support.h"

#include "model/messung_info.h"
#include "render/chart_picture.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/template_report_job.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>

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

void BM_ListReportToPdf(benchmark::State& state) {
    const TMessungInfo& m = Measurement(static_cast<int>(state.range(0)));
    ReportInput input;
    input.measurement = &m;
    for (int c = 0; c < m.ChannelCount(); ++c)
        input.curves.append({m.GetChannel(c)->Name, Qt::red});
    input.maxTemperature = input.maxAscSlope = input.maxDescSlope = QStringLiteral("Unbekannt");
    input.chart = MeasurementChartPicture(m, kReportChartSize, kReportChartScale);
    const QString path = QDir::temp().filePath(QStringLiteral("zolt-report-bench.pdf"));
    const QString form = QStringLiteral(ZOLT_SOURCE_DIR "/resources/LLForms/Default.lst");
    int pages = 0;
    long before = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5"; // a new peak
        before = residentKiB();
        PdfUi ui(path);
        TemplateReportJob job(ui);
        RunPrintJob(job, input, PrintChoice::Print, true, form);
        ui.pdf.reset();
        pages = job.pagesPrinted();
    }
    state.counters["pages"] = pages;
    state.counters["peak_growth_MB"] = double(peakKiB() - before) / 1024.0;
    state.counters["pdf_MB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
    QFile::remove(path);
}
BENCHMARK(BM_ListReportToPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
