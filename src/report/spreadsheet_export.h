#pragma once

#include "model/excursions.h"
#include "report/biff_worksheet.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;
class TMessungInfo;
class TReferenzInfo;

enum class SheetFormat { Xls, Xlsx, Csv };

// The outcome of writing an export file: on failure the message names the file and why.
// An existing file of that name is never touched by a failed write.
struct ExportResult {
    bool ok = true;
    QString message;
};

// The measurement as one table: a time column, one column per channel and, with a reference,
// the band's upper and lower edge at each row's time, as the excursion list judges them
// (ToleranceBand: between two reference points the straight line the chart draws, where
// reference rows share a time all of them together; empty outside the reference's time
// range).
class MeasurementTable {
    Q_DECLARE_TR_FUNCTIONS(MeasurementTable)

public:
    // The documents must outlive the table; `reference` may be null.
    MeasurementTable(const TMessungInfo& measurement, const TReferenzInfo* reference);

    const TMessungInfo& measurement() const { return m_; }
    bool hasBand() const { return !band_.IsEmpty(); }
    // The band, or nullptr without one.
    const ToleranceBand* band() const { return hasBand() ? &band_ : nullptr; }
    int columnCount() const;
    qsizetype rowCount() const;
    // "Zeit [s]", the channel names, and the band columns when there is a band.
    QStringList header() const;
    // The band's edges in °C at a time in ms; nothing outside the reference's time range.
    struct Edges {
        double upper, lower;
    };
    std::optional<Edges> bandAt(quint32 timeMs) const;

private:
    const TMessungInfo& m_;
    ToleranceBand band_;
};

class SpreadsheetExport {
    Q_DECLARE_TR_FUNCTIONS(SpreadsheetExport)

public:
    // Excel 2007 sheets end at 1,048,576 rows, one of them the header.
    static constexpr qsizetype kMaxXlsxDataRows = 1048575;

    // The format a file name's extension (any case) names; nothing for any other.
    static std::optional<SheetFormat> FormatOf(const QString& path);
    static QString Extension(SheetFormat format); // ".xls"
    // The save dialog's filter, in the "Text|*.ext" form.
    static QString Filter(SheetFormat format);
    // `path` with the format's extension appended unless it ends with it (in any case).
    static QString WithExtension(const QString& path, SheetFormat format);

    // The table as CSV (RFC 4180: UTF-8, comma, CRLF, full stop as decimal mark, fields
    // quoted where needed); false when the device fails.
    static bool WriteCsv(QIODevice& device, const MeasurementTable& table);

    // The writers of whole files: into a temporary file beside `path`, renamed over it
    // once complete.
    static ExportResult WriteXls(const QString& path, const BiffWorksheet& sheet);
    static ExportResult WriteCsv(const QString& path, const MeasurementTable& table);
    // Two sheets: the table with a frozen header row, and the measurement's details and
    // markers. Written in constant-memory mode.
    static ExportResult WriteXlsx(const QString& path, const MeasurementTable& table);
    // Why the table does not fit an Excel 2007 sheet; empty when it does.
    static QString XlsxTooLargeText(const MeasurementTable& table);

    // Writes a file through `fill` into a temporary file that replaces `path` only when
    // everything was written and synced.
    static ExportResult WriteAtomically(const QString& path,
                                        const std::function<bool(QIODevice&)>& fill);
    static QString FailureText(const QString& path, const QString& reason);
};
