#pragma once

#include "report/sheet_series.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class QIODevice;

// The binary worksheet (.xls) of the chart's curves: one X and one Y column per curve, or
// only Y columns when the first curve's times are just its point numbers; empty cells below
// a curve that ends early. Row and column indices are 16-bit, and the readers of this old
// worksheet kind stop at 16,384 rows, so a larger sheet is never written (see fits()).
class BiffWorksheet {
    Q_DECLARE_TR_FUNCTIONS(BiffWorksheet)

public:
    static constexpr qsizetype kMaxDataRows = 16383;
    static constexpr qsizetype kMaxColumns = 256;
    // How many of the first curve's points must equal their index for Y columns only.
    static constexpr qsizetype kIndexCheckPoints = 10001;

    // The curves must outlive the sheet.
    explicit BiffWorksheet(std::vector<const SheetSeries*> series);

    bool timeColumns() const { return timeColumns_; }
    // The longest curve's point count; the sheet has one more row for the header.
    qsizetype dataRows() const { return dataRows_; }
    qsizetype columns() const;
    bool fits() const;
    // Why the sheet cannot be written, for a message; empty when it fits.
    QString tooLargeText() const;

    // Writes the record stream; false when the device fails or the sheet does not fit
    // (then nothing is written).
    bool write(QIODevice& device) const;

    // Whether a curve's times are its point numbers 0, 1, 2, ... (checked up to
    // kIndexCheckPoints points and at the last one).
    static bool IndexOnly(const SheetSeries& series);

private:
    std::vector<const SheetSeries*> series_;
    bool timeColumns_ = true;
    qsizetype dataRows_ = 0;
};
