/*
 * Turns a measurement, with an optional reference band, into CSV or XLSX files, or writes a
 * prepared XLS worksheet. MeasurementTable fixes the columns and gives the band edges at each
 * row's time. The CSV and XLSX writers read raw rows straight from the measurement and scale ms
 * and tenths themselves. Each file writer checks that the data fits before touching the disk, then
 * writes to a temporary file beside the target that takes the target's name only after the write
 * succeeded. Every failure returns an ExportResult whose message names the file and the reason.
 */
#include "report/spreadsheet_export.h"

#include "model/channel_statistics.h"
#include "model/file_io.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------- the table

MeasurementTable::MeasurementTable(const TMessungInfo& measurement, const TReferenzInfo* reference)
    : m_(measurement), band_(reference ? ToleranceBand(*reference) : ToleranceBand()) {}

int MeasurementTable::columnCount() const {
    // The time column, the channels, and two band columns. For example, 4 channels with a
    // reference give 7 columns, and without one 5.
    return 1 + m_.ChannelCount() + (hasBand() ? 2 : 0);
}

qsizetype MeasurementTable::rowCount() const {
    return m_.RowCount();
}

QStringList MeasurementTable::header() const {
    QStringList names{tr("Zeit [s]")};
    for (int c = 0; c < m_.ChannelCount(); ++c)
        names << m_.GetChannel(c)->Name;
    if (hasBand()) names << tr("Referenz oben [°C]") << tr("Referenz unten [°C]");
    return names;
}

std::optional<MeasurementTable::Edges> MeasurementTable::bandAt(quint32 timeMs) const {
    const auto edges = band_.At(timeMs);
    if (!edges) return std::nullopt;
    // Band edges are kept in tenths of a degree, so 853 becomes 85.3 °C.
    return Edges{edges->upper / 10.0, edges->lower / 10.0};
}

// ---------------------------------------------------------------- names and filters

std::optional<SheetFormat> SpreadsheetExport::FormatOf(const QString& path) {
    // Only the last suffix counts, in any case: "run.tar.XLSX" is Xlsx and "run.xlsx.bak" is no
    // format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls")) return SheetFormat::Xls;
    if (suffix == QLatin1String("xlsx")) return SheetFormat::Xlsx;
    if (suffix == QLatin1String("csv")) return SheetFormat::Csv;
    return std::nullopt;
}

QString SpreadsheetExport::Extension(SheetFormat format) {
    switch (format) {
    case SheetFormat::Xls:
        return QStringLiteral(".xls");
    case SheetFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case SheetFormat::Csv:
        // Csv breaks out to the shared return, which also covers any value outside the enum.
        break;
    }
    return QStringLiteral(".csv");
}

QString SpreadsheetExport::Filter(SheetFormat format) {
    switch (format) {
    case SheetFormat::Xls:
        return tr("Excel-Dateien (*.xls)|*.xls");
    case SheetFormat::Xlsx:
        return tr("Excel 2007-Arbeitsmappen (*.xlsx)|*.xlsx");
    case SheetFormat::Csv:
        break;
    }
    return tr("CSV-Dateien (*.csv)|*.csv");
}

QString SpreadsheetExport::WithExtension(const QString& path, SheetFormat format) {
    // Another extension stays part of the name: "probe.txt" would otherwise hold a worksheet
    // that nothing opens as one.
    return path.endsWith(Extension(format), Qt::CaseInsensitive) ? path : path + Extension(format);
}

QString SpreadsheetExport::FailureText(const QString& path, const QString& reason) {
    return tr("Die Datei \"%1\" kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString SpreadsheetExport::XlsxTooLargeText(const MeasurementTable& table) {
    // Exactly kMaxXlsxDataRows rows still fit, because the header takes the one remaining sheet
    // row.
    if (table.rowCount() <= kMaxXlsxDataRows) return QString();
    // The default locale groups the digits of both counts the way the user reads numbers.
    const QLocale locale;
    return tr("Die Messung hat %1 Zeilen; ein Excel 2007-Arbeitsblatt fasst höchstens %2 "
              "Datenzeilen.")
        .arg(locale.toString(table.rowCount()), locale.toString(kMaxXlsxDataRows));
}

// ---------------------------------------------------------------- writing files

namespace {
QString reasonOf(const QFileDevice& file, int error) {
    // Qt's own error text is preferred. Otherwise the errno text is used, with EIO standing in
    // when no errno was recorded.
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty())
        return file.errorString();
    return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
}

// A new file gets the permissions any program's new file would get.
void setDefaultPermissions(const QString& path) {
    // umask can only be read by setting it, so it is set to 0 and restored right away. For
    // example, a mask of 022 gives the file mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}
} // namespace

ExportResult SpreadsheetExport::WriteAtomically(const QString& path,
                                                const std::function<bool(QIODevice&)>& fill) {
    QSaveFile file(path);
    // Unbuffered makes fill's writes reach the file at once, so errno right after fill still
    // belongs to the failing write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, FailureText(path, file.errorString())};
    // Cleared so that an errno left over from earlier calls is not reported as the write's error.
    errno = 0;
    const bool written = fill(file);
    const int writeError = errno;
    // fill's result goes into the commit, so a failed fill also ends in a failure result. The
    // write error is preferred over any errno the commit sets.
    if (!CommitSaveFile(file, written))
        return {false, FailureText(path, reasonOf(file, writeError ? writeError : errno))};
    return {};
}

ExportResult SpreadsheetExport::WriteXls(const QString& path, const BiffWorksheet& sheet) {
    // Checked before anything is opened, so an oversized sheet leaves the disk untouched.
    if (!sheet.fits()) return {false, FailureText(path, sheet.tooLargeText())};
    return WriteAtomically(path, [&](QIODevice& d) { return sheet.write(d); });
}

ExportResult SpreadsheetExport::WriteCsv(const QString& path, const MeasurementTable& table) {
    return WriteAtomically(path, [&](QIODevice& d) { return WriteCsv(d, table); });
}

// ---------------------------------------------------------------- CSV

namespace {
// Numbers as the shortest text that reads back as the same double: the exports write the
// time in ms / 1000 and temperatures in tenths / 10, so both are done in integers.
char* putMilliseconds(char* p, quint32 ms) {
    // The whole seconds come first. For example, 12340 ms writes "12", then the fraction 340 loses
    // its trailing zero and writes ".34".
    p = std::to_chars(p, p + 16, ms / 1000).ptr;
    unsigned frac = ms % 1000;
    if (frac == 0) return p;
    *p++ = '.';
    int digits = 3;
    // Trailing zeros are dropped while leading ones are kept. For example, 7 ms keeps 3 digits and
    // writes "0.007", and 5000 ms stops after "5".
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    // Digits are filled from the right, so the lowest digit of frac lands in the last place.
    for (int i = digits - 1; i >= 0; --i, frac /= 10)
        p[i] = static_cast<char>('0' + frac % 10);
    return p + digits;
}

char* putTenths(char* p, qint32 tenths) {
    // Widening before negation lets the most negative qint32 be negated without overflow. For
    // example, -5 writes "-0.5" and 250 writes "25".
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

QByteArray csvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // A field is quoted only when it holds a comma, a quote, CR or LF.
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r'))
        return bytes;
    // Inner quotes are doubled, so a"b becomes "a""b".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}
} // namespace

bool SpreadsheetExport::WriteCsv(QIODevice& device, const MeasurementTable& table) {
    OutputStream out(device);
    const QStringList names = table.header();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) out.write(",", 1);
        out.write(csvField(names[i]));
    }
    out.write("\r\n", 2);

    const TMessungInfo& m = table.measurement();
    const int channels = m.ChannelCount();
    const bool band = table.hasBand();
    // One row never exceeds this: 11 characters a temperature, 12 the time, 2 × 25 the band.
    std::vector<char> line(static_cast<std::size_t>(channels) * 12 + 80);
    for (int r = 0; r < m.RowCount(); ++r) {
        const quint32* row = m.RowData(r);
        // row[0] holds the time in ms and row[1..channels] hold the channel cells.
        char* p = putMilliseconds(line.data(), row[0]);
        for (int c = 0; c < channels; ++c) {
            *p++ = ',';
            p = putTenths(p, CellValue(row[c + 1]));
        }
        if (band) {
            // Outside the reference's time range both band cells stay empty, but their commas are
            // still written, so every line has the header's column count.
            const auto edges = table.bandAt(row[0]);
            *p++ = ',';
            if (edges) p = std::to_chars(p, p + 32, edges->upper).ptr;
            *p++ = ',';
            if (edges) p = std::to_chars(p, p + 32, edges->lower).ptr;
        }
        *p++ = '\r';
        *p++ = '\n';
        out.write(line.data(), p - line.data());
    }
    // The flush result covers every buffered write, so a device failure anywhere in the table
    // makes this false.
    return out.flush();
}

// ---------------------------------------------------------------- XLSX

namespace {
void writeText(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& text,
               lxw_format* format = nullptr) {
    // Empty texts are not written, so their cells stay blank instead of holding an empty string.
    if (text.isEmpty()) return;
    worksheet_write_string(ws, row, col, text.toUtf8().constData(), format);
}

void writeValues(lxw_workbook* wb, const MeasurementTable& table) {
    // The library is in constant-memory mode (see WriteXlsx), so this sheet writes its rows
    // strictly in ascending order and fills each row left to right.
    lxw_worksheet* ws = workbook_add_worksheet(wb, SpreadsheetExport::tr("Messwerte").toUtf8());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* seconds = workbook_add_format(wb);
    // "0.0##" always shows one decimal and up to three, matching the ms resolution of the time.
    format_set_num_format(seconds, "0.0##");
    lxw_format* degrees = workbook_add_format(wb);
    format_set_num_format(degrees, "0.0");
    lxw_format* bandDegrees = workbook_add_format(wb);
    format_set_num_format(bandDegrees, "0.0#");

    const QStringList names = table.header();
    worksheet_set_column(ws, 0, 0, 10, nullptr);
    worksheet_set_column(ws, 1, static_cast<lxw_col_t>(names.size() - 1), 14, nullptr);
    // Freezing the first row keeps the header visible while the rows scroll.
    worksheet_freeze_panes(ws, 1, 0);
    for (int i = 0; i < names.size(); ++i)
        writeText(ws, 0, static_cast<lxw_col_t>(i), names[i], bold);

    const TMessungInfo& m = table.measurement();
    const int channels = m.ChannelCount();
    const bool band = table.hasBand();
    for (int r = 0; r < m.RowCount(); ++r) {
        const quint32* row = m.RowData(r);
        // Sheet row 0 is the header, so data row r goes to sheet row r + 1.
        const auto sheetRow = static_cast<lxw_row_t>(r + 1);
        worksheet_write_number(ws, sheetRow, 0, row[0] / 1000.0, seconds);
        for (int c = 0; c < channels; ++c)
            worksheet_write_number(ws, sheetRow, static_cast<lxw_col_t>(c + 1),
                                   CellValue(row[c + 1]) / 10.0, degrees);
        if (band) {
            // Outside the reference's time range both band cells are left blank.
            if (const auto edges = table.bandAt(row[0])) {
                worksheet_write_number(ws, sheetRow, static_cast<lxw_col_t>(channels + 1),
                                       edges->upper, bandDegrees);
                worksheet_write_number(ws, sheetRow, static_cast<lxw_col_t>(channels + 2),
                                       edges->lower, bandDegrees);
            }
        }
    }
}

void writeDetails(lxw_workbook* wb, const MeasurementTable& table) {
    const TMessungInfo& m = table.measurement();
    lxw_worksheet* ws = workbook_add_worksheet(wb, SpreadsheetExport::tr("Angaben").toUtf8());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    format_set_align(dateTime, LXW_ALIGN_LEFT);
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* seconds = workbook_add_format(wb);
    format_set_num_format(seconds, "0.0##");
    worksheet_set_column(ws, 0, 0, 16, nullptr);
    worksheet_set_column(ws, 1, 1, 50, nullptr);

    lxw_row_t row = 0;
    auto field = [&](const QString& label, const QString& value, lxw_format* format = nullptr) {
        writeText(ws, row, 0, label, bold);
        writeText(ws, row, 1, value, format);
        ++row;
    };
    field(SpreadsheetExport::tr("Titel"), m.Title);
    field(SpreadsheetExport::tr("Benutzer"), m.User);
    field(SpreadsheetExport::tr("Beschreibung"), m.Description, wrap);
    writeText(ws, row, 0, SpreadsheetExport::tr("Beginn"), bold);
    // The start is an OLE date: the same day count the sheet's dates use.
    if (m.StartTime != 0) worksheet_write_number(ws, row, 1, m.StartTime, dateTime);
    ++row;
    field(SpreadsheetExport::tr("Datei"),
          m.FileName.isEmpty() ? QString() : QDir::toNativeSeparators(m.FileName));
    // Leaves a blank row between the details and the marker list.
    ++row;
    writeText(ws, row, 0, SpreadsheetExport::tr("Marker [s]"), bold);
    writeText(ws, row, 1, SpreadsheetExport::tr("Text"), bold);
    ++row;
    for (int i = 0; i < m.MarkerCount(); ++i, ++row) {
        const TMarkerInfo* marker = m.GetMarker(i);
        worksheet_write_number(ws, row, 0, marker->Time / 1000.0, seconds);
        writeText(ws, row, 1, marker->Text);
    }

    // Each channel's statistics, as numbers a sheet can compute with.
    const auto stats = ComputeStatistics(m, table.band());
    // Without statistics the sheet ends after the markers.
    if (stats.empty()) return;
    ++row;
    QStringList captions = {SpreadsheetExport::tr("Statistik"),
                            SpreadsheetExport::tr("Minimum [°C]"),
                            SpreadsheetExport::tr("bei [s]"),
                            SpreadsheetExport::tr("Maximum [°C]"),
                            SpreadsheetExport::tr("bei [s]"),
                            SpreadsheetExport::tr("Mittelwert [°C]"),
                            SpreadsheetExport::tr("Standardabweichung [K]"),
                            SpreadsheetExport::tr("MKT [°C]")};
    // All channels are judged against the same band, so the first entry's insideMs decides whether
    // the band columns appear for every channel.
    const bool band = stats.front().insideMs.has_value();
    if (band)
        captions << SpreadsheetExport::tr("im Band [s]") << SpreadsheetExport::tr("darüber [s]")
                 << SpreadsheetExport::tr("darunter [s]") << SpreadsheetExport::tr("Abweichungen")
                 << SpreadsheetExport::tr("Abweichungen [s]");
    worksheet_set_column(ws, 2, static_cast<lxw_col_t>(captions.size() - 1), 14, nullptr);
    for (int c = 0; c < captions.size(); ++c)
        writeText(ws, row, static_cast<lxw_col_t>(c), captions[c], bold);
    ++row;
    // Column 0 holds the channel name and the numbers start at column 1, under the captions that
    // follow "Statistik".
    for (const ChannelStatistics& st : stats) {
        writeText(ws, row, 0, m.GetChannel(st.channel)->Name);
        std::vector<double> numbers = {
            st.min,  st.minMs / 1000.0,    st.max,        st.maxMs / 1000.0,
            st.mean, st.standardDeviation, st.meanKinetic};
        if (band)
            numbers.insert(numbers.end(),
                           {*st.insideMs / 1000.0, *st.aboveMs / 1000.0, *st.belowMs / 1000.0,
                            static_cast<double>(st.excursions), st.excursionMs / 1000.0});
        for (std::size_t i = 0; i < numbers.size(); ++i)
            worksheet_write_number(ws, row, static_cast<lxw_col_t>(i + 1), numbers[i], nullptr);
        ++row;
    }
}
} // namespace

ExportResult SpreadsheetExport::WriteXlsx(const QString& path, const MeasurementTable& table) {
    // Checked before the temporary file is created, so an oversized table leaves the disk
    // untouched.
    if (const QString tooLarge = XlsxTooLargeText(table); !tooLarge.isEmpty())
        return {false, FailureText(path, tooLarge)};
    // The library writes to a name of its own choosing only: a temporary name beside the
    // target, renamed over it once complete and on the disk.
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    // The file is opened only to reserve a unique name and then closed so that the library can
    // write to that name. QTemporaryFile still deletes it on every early return below.
    if (!temp.open()) return {false, FailureText(path, temp.errorString())};
    const QByteArray tempName = QFile::encodeName(temp.fileName());
    temp.close();

    lxw_workbook_options options{};
    // Constant-memory mode flushes each row to disk as the next one starts, so memory stays flat
    // up to a full sheet of rows. It requires the row-by-row order that writeValues keeps.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) return {false, FailureText(path, tr("Kein Speicher für die Arbeitsmappe."))};
    writeValues(wb, table);
    writeDetails(wb, table);
    // Cleared so that any errno text attached to the library's error belongs to the close.
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        const int error = errno;
        QString reason = QString::fromUtf8(lxw_strerror(closed));
        if (error)
            reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
        return {false, FailureText(path, reason)};
    }

    QFile written(temp.fileName());
    // The data is synced to disk before the rename, so the target name never points at a file
    // whose data is not yet on disk.
    if (!written.open(QIODevice::ReadWrite) || ::fdatasync(written.handle()) != 0)
        return {false, FailureText(path, reasonOf(written, errno))};
    written.close();
    // A replaced file keeps its old permissions, while a new one gets the umask default instead of
    // the temporary file's owner-only mode.
    if (target.exists())
        QFile::setPermissions(temp.fileName(), target.permissions());
    else
        setDefaultPermissions(temp.fileName());
    // The rename replaces an existing target in one step, so readers see either the old file or
    // the complete new one.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return {false, FailureText(path, QString::fromLocal8Bit(std::strerror(errno)))};
    // Removal is turned off only after the rename succeeds. Every earlier return leaves the
    // temporary file to be deleted.
    temp.setAutoRemove(false);
    return {};
}
