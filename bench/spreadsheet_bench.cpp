// Exporting 1,000,000 rows × 8 channels, each beside its baseline in the same run: the
// workbook against a bare libxlsxwriter constant-memory loop writing the same numbers, the
// CSV against a std::to_chars + write() loop giving the same bytes from the same integers,
// the two taking turns. The memory counter is
// the growth of the resident set (peak during the export minus before it): libxlsxwriter
// allocates with malloc, which no operator new sees. Files go to /dev/shm where there is
// one, so the ratios compare work, not the disk.

#include "bench_support.h"
#include "model/messung_info.h"
#include "report/spreadsheet_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kRows = 1'000'000;
constexpr int kChannels = 8;

const TMessungInfo& measurement() {
    static const std::unique_ptr<TMessungInfo> m = [] {
        auto doc = std::make_unique<TMessungInfo>();
        doc->SetChannelCount(kChannels);
        doc->ReserveRows(kRows);
        TDataRow row(kChannels + 2, 1);
        for (int r = 0; r < kRows; ++r) {
            row[0] = static_cast<quint32>(r) * 500;
            for (int c = 0; c < kChannels; ++c)
                row[c + 1] = ValueCell(((r * 7 + c * 131) % 1200) - 250);
            doc->AddRow(row);
        }
        return doc;
    }();
    return *m;
}

QString scratch(const char* name) {
    static QTemporaryDir dir(QDir("/dev/shm").exists()
                                 ? QStringLiteral("/dev/shm/zolt-bench-XXXXXX")
                                 : QDir::tempPath() + "/zolt-bench-XXXXXX");
    return dir.filePath(QString::fromLatin1(name));
}

// Starts a new peak: the kernel resets VmHWM to the current resident set.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void reportGrowth(benchmark::State& state, long before) {
    state.counters["peak_growth_MB"] = double(peakKiB() - before) / 1024.0;
}

void BM_XlsxExport(benchmark::State& state) {
    const MeasurementTable table(measurement(), nullptr);
    const QString path = scratch("export.xlsx");
    long before = 0;
    for (auto _ : state) {
        resetPeak();
        before = residentKiB();
        const ExportResult r = SpreadsheetExport::WriteXlsx(path, table);
        if (!r.ok) state.SkipWithError(r.message.toStdString().c_str());
    }
    reportGrowth(state, before);
}

void BM_XlsxBareLoop(benchmark::State& state) {
    const TMessungInfo& m = measurement();
    const QByteArray path = QFile::encodeName(scratch("bare.xlsx"));
    long before = 0;
    for (auto _ : state) {
        resetPeak();
        before = residentKiB();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Messwerte");
        lxw_format* seconds = workbook_add_format(wb);
        format_set_num_format(seconds, "0.0##");
        lxw_format* degrees = workbook_add_format(wb);
        format_set_num_format(degrees, "0.0");
        worksheet_write_string(ws, 0, 0, "Zeit [s]", nullptr);
        for (int c = 0; c < kChannels; ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c + 1), "Unbekannt", nullptr);
        for (int r = 0; r < m.RowCount(); ++r) {
            const quint32* row = m.RowData(r);
            worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), 0, row[0] / 1000.0, seconds);
            for (int c = 0; c < kChannels; ++c)
                worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1),
                                       static_cast<lxw_col_t>(c + 1), CellValue(row[c + 1]) / 10.0,
                                       degrees);
        }
        workbook_add_worksheet(wb, "Angaben");
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("workbook_close failed");
    }
    reportGrowth(state, before);
}

void BM_CsvExport(benchmark::State& state) {
    const MeasurementTable table(measurement(), nullptr);
    const QString path = scratch("export.csv");
    for (auto _ : state) {
        const ExportResult r = SpreadsheetExport::WriteCsv(path, table);
        if (!r.ok) state.SkipWithError(r.message.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

// The export's own number formatting, integers for integers: seconds from milliseconds and
// degrees from tenths, shortest form.
char* putMilliseconds(char* p, quint32 ms) {
    p = std::to_chars(p, p + 16, ms / 1000).ptr;
    unsigned frac = ms % 1000;
    if (frac == 0) return p;
    *p++ = '.';
    int digits = 3;
    for (; frac % 10 == 0; --digits)
        frac /= 10;
    for (int i = digits - 1; i >= 0; --i, frac /= 10)
        p[i] = static_cast<char>('0' + frac % 10);
    return p + digits;
}

char* putTenths(char* p, qint32 tenths) {
    qint64 v = tenths;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    p = std::to_chars(p, p + 16, v / 10).ptr;
    if (v % 10 != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + v % 10);
    }
    return p;
}

// The same file at the limit: the same integers formatted the same way into a 64 KiB
// buffer, written with write() to a new file that is synced and renamed over the target,
// as the export does. Returns the milliseconds.
double csvToChars(const TMessungInfo& m, const QByteArray& path) {
    static std::vector<char> buffer(64 * 1024);
    return MillisecondsOf([&] {
        const QByteArray temporary = path + ".new";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::size_t used = 0;
        auto flush = [&] {
            if (::write(fd, buffer.data(), used) != static_cast<ssize_t>(used)) std::abort();
            used = 0;
        };
        const char header[] = "Zeit [s],Unbekannt,Unbekannt,Unbekannt,Unbekannt,Unbekannt,"
                              "Unbekannt,Unbekannt,Unbekannt\r\n";
        std::memcpy(buffer.data(), header, sizeof header - 1);
        used = sizeof header - 1;
        for (int r = 0; r < m.RowCount(); ++r) {
            if (buffer.size() - used < 256) flush();
            const quint32* row = m.RowData(r);
            char* p = putMilliseconds(buffer.data() + used, row[0]);
            for (int c = 0; c < kChannels; ++c) {
                *p++ = ',';
                p = putTenths(p, CellValue(row[c + 1]));
            }
            *p++ = '\r';
            *p++ = '\n';
            used = static_cast<std::size_t>(p - buffer.data());
        }
        flush();
        if (::fdatasync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.constData(), path.constData()) != 0)
            std::abort();
    });
}

// The CSV export against the to_chars loop, interleaved.
void BM_CsvExportVsToChars(benchmark::State& state) {
    const TMessungInfo& m = measurement();
    const MeasurementTable table(m, nullptr);
    const QString path = scratch("export.csv");
    const QByteArray bare = QFile::encodeName(scratch("bare.csv"));
    RunInterleaved(
        state,
        [&] {
            return MillisecondsOf([&] {
                if (!SpreadsheetExport::WriteCsv(path, table).ok) std::abort();
            });
        },
        [&] { return csvToChars(m, bare); });
    // Both must have written the very same bytes.
    QFile ours(path), theirs(QFile::decodeName(bare));
    if (ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly))
        state.counters["same_bytes"] = ours.readAll() == theirs.readAll() ? 1 : 0;
}
} // namespace

BENCHMARK(BM_XlsxExport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_XlsxBareLoop)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CsvExportVsToChars)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK_MAIN();
