/*
 * Writes series as one worksheet of binary spreadsheet records: a start record, the sheet's
 * dimensions, a header row of X and Y labels, one row per point index, then an end record. Each
 * series takes an X and a Y column, or only a Y column when the first series' x values are just
 * its indices. Series shorter than the longest are padded with blank cells. write refuses sheets
 * that fits() rejects, and tooLargeText explains why.
 */
#include "report/biff_worksheet.h"

#include "model/file_io.h"
#include "platform/win1252.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {
enum Record : quint16 {
    kBlank = 0x0001,
    kNumber = 0x0003,
    kLabel = 0x0004,
    kEof = 0x000A,
    kDimensions = 0x0200,
    kBof = 0x0809,
};

// Each record starts with its type and then its body length, both little-endian.
void header(OutputStream& out, quint16 type, quint16 length) {
    out.writeLE<quint16>(type);
    out.writeLE<quint16>(length);
}

// Row, column and the three attribute bytes every cell record starts with.
void cellStart(OutputStream& out, quint16 type, quint16 length, quint16 row, quint16 column) {
    header(out, type, length);
    out.writeLE<quint16>(row);
    out.writeLE<quint16>(column);
    // The cell header is 7 bytes, which the lengths count: a label adds a length byte and its
    // text, a number its 8 bytes.
    const char attributes[3] = {0, 0, 0};
    out.write(attributes, 3);
}

void textCell(OutputStream& out, quint16 row, quint16 column, const QString& text) {
    // Converted first, so the 255 limit counts bytes, the most a one-byte length can state.
    const QByteArray bytes = toWin1252(text).left(255);
    cellStart(out, kLabel, static_cast<quint16>(8 + bytes.size()), row, column);
    out.writeLE<quint8>(static_cast<quint8>(bytes.size()));
    out.write(bytes);
}

void numberCell(OutputStream& out, quint16 row, quint16 column, double value) {
    cellStart(out, kNumber, 15, row, column);
    // The double's bit pattern is written as a little-endian 64-bit value.
    out.writeLE<quint64>(std::bit_cast<quint64>(value));
}

void emptyCell(OutputStream& out, quint16 row, quint16 column) {
    cellStart(out, kBlank, 7, row, column);
}
} // namespace

BiffWorksheet::BiffWorksheet(std::vector<const SheetSeries*> series) : series_(std::move(series)) {
    // Only the first series decides. With no series the X columns stay on, but columns() is 0
    // anyway.
    timeColumns_ = series_.empty() || !IndexOnly(*series_.front());
    for (const SheetSeries* s : series_)
        dataRows_ = std::max(dataRows_, s->pointCount());
}

bool BiffWorksheet::IndexOnly(const SheetSeries& series) {
    const qsizetype n = series.pointCount();
    // A curve without points says nothing about its times; its sheet keeps the X columns.
    if (n == 0) return false;
    // Both ends and the first kIndexCheckPoints points must hold x equal to their index for the
    // series to count as index only.
    if (series.point(0).x() != 0 || series.point(n - 1).x() != static_cast<double>(n - 1))
        return false;
    for (qsizetype i = 0; i < std::min(n, kIndexCheckPoints); ++i)
        if (series.point(i).x() != static_cast<double>(i)) return false;
    return true;
}

qsizetype BiffWorksheet::columns() const {
    // Three series with times take 6 columns.
    return static_cast<qsizetype>(series_.size()) * (timeColumns_ ? 2 : 1);
}

bool BiffWorksheet::fits() const {
    return dataRows_ <= kMaxDataRows && columns() <= kMaxColumns;
}

QString BiffWorksheet::tooLargeText() const {
    const QLocale locale;
    // Rows are checked first, so only one reason is reported.
    if (dataRows_ > kMaxDataRows)
        return tr("Die Messung hat %1 Zeilen; ein .xls-Arbeitsblatt fasst höchstens %2 "
                  "Datenzeilen.")
            .arg(locale.toString(dataRows_), locale.toString(kMaxDataRows));
    if (columns() > kMaxColumns)
        return tr("Die Messung braucht %1 Spalten; ein .xls-Arbeitsblatt fasst höchstens %2.")
            .arg(locale.toString(columns()), locale.toString(kMaxColumns));
    return QString();
}

bool BiffWorksheet::write(QIODevice& device) const {
    if (!fits()) return false;
    OutputStream out(device);
    header(out, kBof, 8);
    for (quint16 v : {0x0000, 0x0010, 0x0000, 0x0000})
        out.writeLE<quint16>(v);

    header(out, kDimensions, 10);
    // The bounds count the header row on top of the data rows; the casts to 16 bits come after
    // fits() has limited both counts.
    for (qsizetype v : {qsizetype(0), dataRows_ + 1, qsizetype(0), columns(), qsizetype(0)})
        out.writeLE<quint16>(static_cast<quint16>(v));

    quint16 column = 0;
    for (std::size_t s = 0; s < series_.size(); ++s) {
        if (timeColumns_) textCell(out, 0, column++, QStringLiteral("X"));
        textCell(out, 0, column++, QStringLiteral("Y"));
    }
    for (qsizetype k = 0; k < dataRows_; ++k) {
        // Row 0 holds the header, so point k goes to row k + 1.
        const auto row = static_cast<quint16>(k + 1);
        column = 0;
        for (const SheetSeries* s : series_) {
            if (k < s->pointCount()) {
                const QPointF p = s->point(k);
                if (timeColumns_) numberCell(out, row, column++, p.x());
                numberCell(out, row, column++, p.y());
            } else {
                if (timeColumns_) emptyCell(out, row, column++);
                emptyCell(out, row, column++);
            }
        }
    }
    header(out, kEof, 0);
    // Returns whatever flush reports, so write errors surface as false.
    return out.flush();
}
