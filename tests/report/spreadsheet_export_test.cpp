// The worksheet exports: the .xls record stream, the CSV text, file names and safe writing.

#include "model/excursions.h"
#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "report/biff_worksheet.h"
#include "report/sheet_series.h"
#include "report/spreadsheet_export.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <variant>

namespace {
// A fixed list of points, always named s, that feeds BiffWorksheet exact coordinates.
class PointSeries : public SheetSeries {
public:
    explicit PointSeries(std::vector<QPointF> points) : points_(std::move(points)) {}
    QString name() const override { return QStringLiteral("s"); }
    qsizetype pointCount() const override { return static_cast<qsizetype>(points_.size()); }
    QPointF point(qsizetype i) const override { return points_[static_cast<std::size_t>(i)]; }

private:
    std::vector<QPointF> points_;
};

// Writes the sheet into memory and returns the bytes; a failed write is flagged by EXPECT_TRUE,
// but the bytes are still returned.
QByteArray streamOf(const BiffWorksheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sheet.write(buffer));
    return buffer.data();
}

// What a reader makes of the stream: every cell by (row, column), the dimensions, and
// whether the records were whole and in the order the format demands.
struct Empty {
    // The defaulted equality lets Cell variants be compared with EXPECT_EQ, because std::variant
    // compares only when every alternative does.
    bool operator==(const Empty&) const = default;
};
using Cell = std::variant<Empty, double, QByteArray>;
// rows and columns stay -1 when no dimensions record is read; wellFormed is set only at the end of
// parse.
struct Parsed {
    int rows = -1, columns = -1;
    std::map<std::pair<int, int>, Cell> cells;
    bool wellFormed = false;
};

// Reads a little-endian 16-bit value: the bytes 0x34 then 0x12 give 0x1234.
quint16 u16(const QByteArray& b, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8);
}

// Reads 4-byte record headers, type then length, until the end record. A record cut short returns
// with wellFormed false, and so does a first record not of type 0x0809 or a second that is not the
// dimensions record. When a position repeats, the last cell record wins.
Parsed parse(const QByteArray& b) {
    Parsed p;
    qsizetype at = 0;
    int index = 0;
    bool ended = false;
    while (at + 4 <= b.size() && !ended) {
        const quint16 type = u16(b, at), length = u16(b, at + 2);
        const QByteArray data = b.mid(at + 4, length);
        if (data.size() != length) return p;
        at += 4 + length;
        if (index == 0 && type != 0x0809) return p;
        if (index == 1 && type != 0x0200) return p;
        if (type == 0x0200) {
            // The row count sits at offset 2 and the column count at offset 6; the tests expect
            // rows to equal the data rows plus the header row.
            p.rows = u16(data, 2);
            p.columns = u16(data, 6);
        } else if (type == 0x0001 || type == 0x0003 || type == 0x0004) {
            // Every cell record starts with its row, then its column.
            const std::pair<int, int> rc{u16(data, 0), u16(data, 2)};
            if (type == 0x0001) p.cells[rc] = Empty{};
            if (type == 0x0003) {
                double v;
                // The number's eight bytes start at offset 7 and are copied as they lie into a
                // host double.
                std::memcpy(&v, data.constData() + 7, 8);
                p.cells[rc] = v;
            }
            // A label's length is the byte at offset 7, and its text follows from offset 8.
            if (type == 0x0004) p.cells[rc] = data.mid(8, static_cast<quint8>(data[7]));
        } else if (type == 0x000A) {
            ended = true;
        }
        ++index;
    }
    // Bytes left after the end record, or a stream with no end record, make the result not
    // well-formed.
    p.wellFormed = ended && at == b.size();
    return p;
}
} // namespace

TEST(BiffWorksheet, WritesTheRecordStreamByteForByte) {
    // A curve from 0.5 s and a shorter one: X and Y columns, an empty pair below the short one.
    const PointSeries a({{0.5, 21.7}, {1.0, 20.0}});
    const PointSeries b({{2.5, 1.0}});
    const BiffWorksheet sheet({&a, &b});
    const QByteArray expected = QByteArray::fromHex(
        // beginning of file, worksheet
        "0908 0800 0000 1000 0000 0000"
        // dimensions: rows 0..3, columns 0..4
        "0002 0a00 0000 0300 0000 0400 0000"
        // header: X Y X Y
        "0400 0900 0000 0000 000000 01 58"
        "0400 0900 0000 0100 000000 01 59"
        "0400 0900 0000 0200 000000 01 58"
        "0400 0900 0000 0300 000000 01 59"
        // row 1: 0.5 21.7 2.5 1.0
        "0300 0f00 0100 0000 000000 000000000000e03f"
        "0300 0f00 0100 0100 000000 3333333333b33540"
        "0300 0f00 0100 0200 000000 0000000000000440"
        "0300 0f00 0100 0300 000000 000000000000f03f"
        // row 2: 1.0 20.0, then two empty cells
        "0300 0f00 0200 0000 000000 000000000000f03f"
        "0300 0f00 0200 0100 000000 0000000000003440"
        "0100 0700 0200 0200 000000"
        "0100 0700 0200 0300 000000"
        // end of file
        "0a00 0000");
    // Comparing hex strings puts the differing bytes into the failure message instead of two
    // opaque arrays.
    EXPECT_EQ(streamOf(sheet).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

TEST(BiffWorksheet, SheetFromAMeasurementAndItsBand) {
    // Two channels sampled every 500 ms from 2.5 s; a reference of `refRows` rows.
    struct Case {
        const char* what;
        int refRows; // -1: no reference loaded
        int dataRows;
    };
    const Case cases[] = {
        {"no reference: 8 columns, empty band cells", -1, 3},
        {"short band: empty band cells below it", 1, 3},
        {"long band: the sheet is as long as the band", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        m.SetChannelCount(2);
        for (quint32 r = 0; r < 3; ++r)
            ASSERT_TRUE(m.AddRow({2500 + 500 * r, 217 + r, ValueCell(-15), 1}));
        TReferenzInfo ref;
        for (int r = 0; r < c.refRows; ++r)
            ASSERT_TRUE(ref.AddRow({quint32(1000 * r), 200, 15, 10, 1}));
        const auto series = DocumentSeries(m, c.refRows < 0 ? nullptr : &ref);
        std::vector<const SheetSeries*> view;
        for (const auto& s : series)
            view.push_back(s.get());
        const Parsed p = parse(streamOf(BiffWorksheet(view)));
        ASSERT_TRUE(p.wellFormed);
        // Even with a null reference there are 8 columns, so the band columns exist and hold only
        // empty cells.
        EXPECT_EQ(p.columns, 8);
        EXPECT_EQ(p.rows, c.dataRows + 1);
        // Every position gets a record, so empty cells are written as records rather than left
        // out.
        EXPECT_EQ(p.cells.size(), std::size_t(8 * (c.dataRows + 1)));
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(p.cells.at({0, col}), Cell(QByteArray(col % 2 ? "Y" : "X")));
        // 2,5 s and 21,7 °C are numbers; below zero stays below zero.
        EXPECT_EQ(p.cells.at({1, 0}), Cell(2.5));
        EXPECT_EQ(p.cells.at({1, 1}), Cell(21.7));
        // Channel 2's value of -15 tenths must come back as -1.5, not as a huge unsigned number.
        EXPECT_EQ(p.cells.at({1, 3}), Cell(-1.5));
        const int bandRows = std::max(c.refRows, 0);
        for (int row = 1; row <= c.dataRows; ++row) {
            // Column 2 is the second channel's X and is empty below row 3; columns 4 and 7 belong
            // to the band and are empty below the band's rows.
            const bool channelPoint = row <= 3, bandPoint = row <= bandRows;
            EXPECT_EQ(std::holds_alternative<Empty>(p.cells.at({row, 2})), !channelPoint) << row;
            EXPECT_EQ(std::holds_alternative<Empty>(p.cells.at({row, 4})), !bandPoint) << row;
            EXPECT_EQ(std::holds_alternative<Empty>(p.cells.at({row, 7})), !bandPoint) << row;
        }
        if (bandRows > 0) {
            // From value 200 with deviations 15 and 10: the upper edge is 20.0 + 1.5 = 21.5 and
            // the lower edge is 20.0 - 1.0 = 19.0.
            EXPECT_EQ(p.cells.at({1, 5}), Cell(21.5));
            EXPECT_EQ(p.cells.at({1, 7}), Cell(19.0));
        }
    }
}

TEST(BiffWorksheet, TimeColumnsOnlyWhenTheFirstCurveIsNotCountedInSeconds) {
    // n points whose x equals their index, one a second from 0.
    auto counted = [](qsizetype n) {
        std::vector<QPointF> points;
        for (qsizetype i = 0; i < n; ++i)
            points.emplace_back(double(i), 20.0);
        return points;
    };
    struct Case {
        const char* what;
        std::vector<QPointF> first;
        bool timeColumns;
    };
    std::vector<QPointF> lateStart = counted(4);
    lateStart[0].setX(0.5);
    std::vector<QPointF> gap = counted(4);
    gap[2].setX(2.5);
    // Only the first 10001 points are compared one by one; the last one always.
    std::vector<QPointF> offPastTheCheck = counted(10005);
    // Of 10005 points, index 10002 lies past the first 10001 and before the last, so the change
    // goes unseen; index 10000 is the last point checked one by one, so that change is seen.
    offPastTheCheck[10002].setX(10002.5);
    std::vector<QPointF> offAtTheCheck = counted(10005);
    offAtTheCheck[10000].setX(10000.5);
    std::vector<QPointF> longerLast = counted(4);
    // The last point's x becomes 4 while its index is 3.
    longerLast[3].setX(4);
    const Case cases[] = {
        {"one point a second from 0", counted(4), false},
        {"starts later", lateStart, true},
        {"a gap inside", gap, true},
        {"last does not match the count", longerLast, true},
        {"differs only past the checked points", offPastTheCheck, false},
        {"differs at the last checked point", offAtTheCheck, true},
        {"no points", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second curve starts at 0.25 s, which shows that only the first curve decides.
        const PointSeries first(c.first), other({{0.25, 1}});
        const BiffWorksheet sheet({&first, &other});
        EXPECT_EQ(sheet.timeColumns(), c.timeColumns);
        // Time columns pair an X with each curve's Y, so two curves take 4 columns, or 2 without
        // them.
        EXPECT_EQ(sheet.columns(), c.timeColumns ? 4 : 2);
    }
    // Without time columns each curve has only a Y column, and the second curve's x values are not
    // written. Its third point lands in row 3 as 3.0, while the shorter first curve leaves row 3,
    // column 0 empty.
    const PointSeries first(counted(2)), other({{0.25, 1}, {7, 2}, {9, 3}});
    const Parsed p = parse(streamOf(BiffWorksheet({&first, &other})));
    ASSERT_TRUE(p.wellFormed);
    EXPECT_EQ(p.columns, 2);
    EXPECT_EQ(p.cells.at({0, 1}), Cell(QByteArray("Y")));
    EXPECT_EQ(p.cells.at({3, 0}), Cell(Empty{}));
    EXPECT_EQ(p.cells.at({3, 1}), Cell(3.0));
}

TEST(BiffWorksheet, NeverWritesMoreRowsThanTheFormatHolds) {
    // Every point is at 0.5 s, so the sheet has time columns; kMaxDataRows data rows plus the
    // header give the 16384 rows parsed below.
    std::vector<QPointF> points(BiffWorksheet::kMaxDataRows, QPointF(0.5, 1));
    const PointSeries fits(points);
    points.emplace_back(0.5, 1);
    const PointSeries tooLong(points);
    EXPECT_TRUE(BiffWorksheet({&fits}).fits());
    EXPECT_EQ(parse(streamOf(BiffWorksheet({&fits}))).rows, 16384);

    LocaleScope german(germanLocale());
    // One curve that is too long makes the whole sheet fail; the German locale groups 16384 as
    // 16.384 in the message.
    const BiffWorksheet sheet({&fits, &tooLong});
    EXPECT_FALSE(sheet.fits());
    EXPECT_EQ(sheet.tooLargeText(), QStringLiteral("Die Messung hat 16.384 Zeilen; ein "
                                                   ".xls-Arbeitsblatt fasst höchstens 16.383 "
                                                   "Datenzeilen."));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A sheet that does not fit writes nothing at all, not a partial stream.
    EXPECT_FALSE(sheet.write(buffer));
    EXPECT_TRUE(buffer.data().isEmpty());

    // 129 curves need 258 columns.
    std::vector<PointSeries> wide(129, PointSeries({{0.5, 1}}));
    std::vector<const SheetSeries*> view;
    for (const PointSeries& s : wide)
        view.push_back(&s);
    EXPECT_FALSE(BiffWorksheet(view).fits());
    // Without the last curve, 128 curves take 256 columns, which fit.
    view.pop_back();
    EXPECT_TRUE(BiffWorksheet(view).fits());
}

TEST(SpreadsheetExport, NamesGetTheExtensionOfTheirFormat) {
    struct Case {
        QString chosen;
        SheetFormat format;
        QString written;
    };
    const Case cases[] = {
        {"/d/probe", SheetFormat::Xls, "/d/probe.xls"},
        {"/d/probe.xls", SheetFormat::Xls, "/d/probe.xls"},
        {"/d/probe.txt", SheetFormat::Xls, "/d/probe.txt.xls"},
        {"/d/probe.XLS", SheetFormat::Xls, "/d/probe.XLS"},
        {"/d/probe.csv", SheetFormat::Xlsx, "/d/probe.csv.xlsx"},
        {"/d.v2/probe", SheetFormat::Xlsx, "/d.v2/probe.xlsx"},
        {"/d/probe", SheetFormat::Csv, "/d/probe.csv"},
    };
    // An extension of the right format is kept in any letter case, as .XLS shows. Any other
    // extension is kept and the right one appended, and a dot in a directory name is not taken for
    // an extension.
    for (const Case& c : cases)
        EXPECT_EQ(SpreadsheetExport::WithExtension(c.chosen, c.format), c.written)
            << c.chosen.toStdString();
    // FormatOf ignores case and answers nullopt for an extension it does not know, such as .xlsm.
    EXPECT_EQ(SpreadsheetExport::FormatOf("a.XLSX"), SheetFormat::Xlsx);
    EXPECT_EQ(SpreadsheetExport::FormatOf("a.Csv"), SheetFormat::Csv);
    EXPECT_EQ(SpreadsheetExport::FormatOf("a.xlsm"), std::nullopt);
}

TEST(SpreadsheetExport, CsvHasOneHeaderRowAndPlainNumbers) {
    LocaleScope german(germanLocale());
    TMessungInfo m;
    m.SetChannelCount(2);
    m.GetChannel(0)->Name = QStringLiteral("Kern, innen");
    m.GetChannel(1)->Name = QStringLiteral("Rand \"B\"");
    ASSERT_TRUE(m.AddRow({0, 217, ValueCell(-5), 1}));
    ASSERT_TRUE(m.AddRow({2500, 200, ValueCell(-123), 1}));
    // -2147483647 - 1 writes the lowest int so that the expression stays an int; the row holds the
    // extremes, which the CSV shows as 4294967.295 s and -214748364.8 °C.
    ASSERT_TRUE(m.AddRow({4294967295u, ValueCell(-2147483647 - 1), 2147483647, 1}));
    TReferenzInfo ref;
    ASSERT_TRUE(ref.AddRow({1000, 200, 15, 10, 1}));
    ASSERT_TRUE(ref.AddRow({3000, 220, 15, 10, 1}));

    QBuffer plain, banded;
    plain.open(QIODevice::WriteOnly);
    banded.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SpreadsheetExport::WriteCsv(plain, MeasurementTable(m, nullptr)));
    ASSERT_TRUE(SpreadsheetExport::WriteCsv(banded, MeasurementTable(m, &ref)));
    // Names with a comma or a quote are quoted, with inner quotes doubled; numbers use a point
    // despite the German locale, and lines end in CR LF.
    EXPECT_EQ(plain.data().toStdString(), "Zeit [s],\"Kern, innen\",\"Rand \"\"B\"\"\"\r\n"
                                          "0,21.7,-0.5\r\n"
                                          "2.5,20,-12.3\r\n"
                                          "4294967.295,-214748364.8,214748364.7\r\n");
    // The band as the chart draws it: the straight line between two reference points,
    // nothing before the first or after the last.
    EXPECT_EQ(banded.data().toStdString(),
              "Zeit [s],\"Kern, innen\",\"Rand \"\"B\"\"\",Referenz oben [°C],"
              "Referenz unten [°C]\r\n"
              "0,21.7,-0.5,,\r\n"
              "2.5,20,-12.3,23,20.5\r\n"
              "4294967.295,-214748364.8,214748364.7,,\r\n");
}

TEST(SpreadsheetExport, BandColumnsJudgeAsTheExcursionList) {
    // 20.0 ± 1.0 °C up to 1 s, where a second row at that time starts 25.0 ± 1.0 °C; at the
    // shared time the band is as wide as both rows together. The last row has its deviations
    // the wrong way round: the band lies between the same two lines.
    TReferenzInfo ref;
    ASSERT_TRUE(ref.AddRow({0, 200, 10, 10, 1}));
    ASSERT_TRUE(ref.AddRow({1000, 200, 10, 10, 1}));
    ASSERT_TRUE(ref.AddRow({1000, 250, 10, 10, 1}));
    ASSERT_TRUE(ref.AddRow({3000, 250, ValueCell(-10), ValueCell(-10), 1}));
    struct Case {
        quint32 ms;
        qint32 value;                                  // tenths
        std::optional<std::pair<double, double>> band; // upper, lower in °C
    };
    // At 3000 ms the value 26.0 equals the upper edge and counts as inside, so the excursion list
    // must not cover that time either.
    const Case cases[] = {
        {500, 205, {{21.0, 19.0}}},  {1000, 195, {{26.0, 19.0}}}, {2000, 245, {{26.0, 24.0}}},
        {3000, 260, {{26.0, 24.0}}}, {3001, 200, std::nullopt},
    };
    TMessungInfo m;
    m.SetChannelCount(1);
    for (const Case& c : cases)
        ASSERT_TRUE(m.AddRow({c.ms, ValueCell(c.value), 1}));
    const MeasurementTable table(m, &ref);
    const std::vector<Excursion> excursions = FindExcursions(m, ToleranceBand(ref));
    for (const Case& c : cases) {
        const auto edges = table.bandAt(c.ms);
        ASSERT_EQ(edges.has_value(), c.band.has_value()) << c.ms;
        if (!edges) continue;
        EXPECT_DOUBLE_EQ(edges->upper, c.band->first) << c.ms;
        EXPECT_DOUBLE_EQ(edges->lower, c.band->second) << c.ms;
        const bool insideSheet = c.value / 10.0 <= edges->upper && c.value / 10.0 >= edges->lower;
        // A time counts as listed when it lies within some excursion, ends included; the sheet and
        // the list must agree in every case.
        const bool listed =
            std::any_of(excursions.begin(), excursions.end(),
                        [&c](const Excursion& e) { return e.startMs <= c.ms && c.ms <= e.endMs; });
        EXPECT_EQ(insideSheet, !listed) << c.ms;
    }
}

TEST(SpreadsheetExport, AFailedWriteLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("probe.xls");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // The writer puts data out and then reports failure, so the target must keep its old contents.
    const ExportResult failed = SpreadsheetExport::WriteAtomically(path, [](QIODevice& d) {
        d.write("new");
        return false;
    });
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.contains(path)) << failed.message.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();

    TMessungInfo m;
    m.SetChannelCount(1);
    ASSERT_TRUE(m.AddRow({0, 217, 1}));
    // A path in a missing directory makes the workbook fail, with that path in the message.
    const QString missing = dir.filePath("no/such/dir/probe.xlsx");
    const ExportResult xlsx = SpreadsheetExport::WriteXlsx(missing, MeasurementTable(m, nullptr));
    EXPECT_FALSE(xlsx.ok);
    EXPECT_TRUE(xlsx.message.contains(missing)) << xlsx.message.toStdString();

    // A workbook replaces the old file only once it is complete, and leaves nothing beside it.
    const QString book = dir.filePath("probe.xlsx");
    ASSERT_TRUE(SpreadsheetExport::WriteXlsx(book, MeasurementTable(m, nullptr)).ok);
    QFile written(book);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A workbook is a zip archive, so it starts with the zip local file header signature.
    EXPECT_TRUE(written.readAll().startsWith("PK\x03\x04"));
    // Only probe.xls and probe.xlsx remain, hidden files included, so no temporary file is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
