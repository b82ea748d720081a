/*
 * Checks the search for stretches where a measured channel leaves the tolerance band made from
 * reference rows. A table of cases runs FindExcursions over one channel with a row each second;
 * ExcursionWatcher is fed the same rows one at a time and must match the whole-measurement search
 * after every row; the text helpers are checked under a German locale. Excursions are written in
 * aggregate order: channel, startMs, endMs, open, peak, peakMs. peak is the distance past the
 * nearer edge, negative below.
 */
#include "model/excursions.h"
#include "model/referenz_info.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print an Excursion in failure messages instead of raw bytes.
void PrintTo(const Excursion& e, std::ostream* os) {
    *os << "{channel " << e.channel << ", " << e.startMs << ".." << e.endMs
        << (e.open ? " open" : "") << ", peak " << e.peak << " at " << e.peakMs << "}";
}

namespace {
struct RefRow {
    quint32 ms;
    qint32 value, above, below;
};

// Each reference row gives a centre value with room above and below it, in tenths: kFlat's 200
// with 10 and 10 spans 190 to 210.
ToleranceBand band(std::initializer_list<RefRow> rows) {
    TReferenzInfo r;
    for (const RefRow& row : rows)
        r.AddRow({row.ms, ValueCell(row.value), ValueCell(row.above), ValueCell(row.below), 1});
    return ToleranceBand(r);
}

// One channel, one row a second from 0 s on.
void fill(TMessungInfo& m, const std::vector<qint32>& values) {
    // ASSERT_TRUE in a void helper returns from fill only, not from the calling test.
    m.SetChannelCount(1);
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(m.AddRow({static_cast<quint32>(i * 1000), ValueCell(values[i]), 1}));
}

// 19.0 to 21.0 °C over the first ten seconds.
const std::initializer_list<RefRow> kFlat = {{0, 200, 10, 10}, {10000, 200, 10, 10}};
} // namespace

// Example "above": 215, 225 and 212 at 3 to 5 s lie over 210; the peak is 225 − 210 = 15 at 4000.
// In the jump case 212 is 2 above and 176 is 14 below, so the peak is −14. In the sloped band the
// centre at 5 s is 250, so 261 is 1 above, and at 6 s 270 sits on the edge and counts as inside.
TEST(Excursions, FoundWithFirstAndLastRowOutsideAndTheirPeak) {
    struct Case {
        const char* what;
        std::initializer_list<RefRow> reference;
        std::vector<qint32> values;
        std::vector<Excursion> expected;
    };
    const Case cases[] = {
        {"above", kFlat, {200, 200, 200, 215, 225, 212, 200}, {{0, 3000, 5000, false, 15, 4000}}},
        {"below", kFlat, {200, 200, 185, 180, 190}, {{0, 2000, 3000, false, -10, 3000}}},
        {"touching either edge is inside", kFlat, {210, 190, 210}, {}},
        {"starting outside", kFlat, {220, 211, 200}, {{0, 0, 1000, false, 10, 0}}},
        {"still outside at the end", kFlat, {200, 215, 216}, {{0, 1000, 2000, true, 6, 2000}}},
        {"the larger of a jump from above to below",
         kFlat,
         {200, 212, 176, 200},
         {{0, 1000, 2000, false, -14, 2000}}},
        {"two stretches",
         kFlat,
         {211, 200, 189, 200},
         {{0, 0, 0, false, 1, 0}, {0, 2000, 2000, false, -1, 2000}}},
        // 20.0 °C at 0 s to 30.0 °C at 10 s: at 5 s the band is 24.0 to 26.0 °C.
        {"the band runs straight between reference rows",
         {{0, 200, 10, 10}, {10000, 300, 10, 10}},
         {200, 210, 220, 230, 240, 261, 270},
         {{0, 5000, 5000, false, 1, 5000}}},
        // No band before 2 s or after 8 s: those rows are not judged and end an excursion.
        {"where the band does not reach",
         {{2000, 200, 10, 10}, {8000, 200, 10, 10}},
         {250, 250, 250, 250, 200, 200, 200, 200, 250, 250, 250},
         {{0, 2000, 3000, false, 40, 2000}, {0, 8000, 8000, false, 40, 8000}}},
        {"a reference without rows judges nothing", {}, {250, 250}, {}},
    };
    for (const Case& c : cases) {
        TMessungInfo m;
        fill(m, c.values);
        EXPECT_EQ(FindExcursions(m, band(c.reference)), c.expected) << c.what;
    }
}

TEST(Excursions, WatcherFedRowByRowAgreesWithTheWholeMeasurement) {
    // Two channels leaving and returning at different rows, one of them twice.
    const qint32 values[][2] = {{200, 200}, {215, 200}, {220, 185}, {200, 180},
                                {200, 200}, {230, 200}, {200, 205}, {180, 215}};
    const ToleranceBand flat = band(kFlat);
    TMessungInfo m;
    m.SetChannelCount(2);
    ExcursionWatcher watcher(flat, 2);
    for (std::size_t i = 0; i < std::size(values); ++i) {
        ASSERT_TRUE(m.AddRow(
            {static_cast<quint32>(i * 1000), ValueCell(values[i][0]), ValueCell(values[i][1]), 1}));
        watcher.Feed(m.RowData(m.RowCount() - 1));
        EXPECT_EQ(watcher.Excursions(), FindExcursions(m, flat)) << "after row " << i;
        for (int c = 0; c < 2; ++c) {
            // Strict comparisons with kFlat's limits, matching the rule that a value on either
            // edge is inside.
            const bool outside = values[i][c] > 210 || values[i][c] < 190;
            const bool was = i > 0 && (values[i - 1][c] > 210 || values[i - 1][c] < 190);
            // Current must be non-null exactly while the channel is outside, and JustLeft and
            // JustReturned must name it only on the row where it changes side.
            EXPECT_EQ(watcher.Current(c) != nullptr, outside) << "row " << i << " channel " << c;
            const auto& left = watcher.JustLeft();
            const auto& back = watcher.JustReturned();
            EXPECT_EQ(std::count(left.begin(), left.end(), c), outside && !was ? 1 : 0)
                << "row " << i << " channel " << c;
            EXPECT_EQ(std::count(back.begin(), back.end(), c), was && !outside ? 1 : 0)
                << "row " << i << " channel " << c;
        }
    }
    // In the order they began; the one still running is open.
    const std::vector<Excursion> expected = {{0, 1000, 2000, false, 10, 2000},
                                             {1, 2000, 3000, false, -10, 3000},
                                             {0, 5000, 5000, false, 20, 5000},
                                             {0, 7000, 7000, true, -10, 7000},
                                             {1, 7000, 7000, true, 5, 7000}};
    EXPECT_EQ(watcher.Excursions(), expected);
}

TEST(Excursions, TextsSayWhereAndHowFar) {
    LocaleScope german(germanLocale());
    // Hours do not wrap at 24: 360000000 ms shows as 100:00:00.
    EXPECT_EQ(ExcursionTexts::Elapsed(750000), QStringLiteral("00:12:30"));
    EXPECT_EQ(ExcursionTexts::Elapsed(360000000), QStringLiteral("100:00:00"));
    const Excursion closed{1, 750000, 785000, false, 15, 760000};
    // peak is in tenths: 15 appears as 1,50 °C, with the German decimal comma.
    EXPECT_EQ(ExcursionTexts::Line(closed, QStringLiteral("Kanal 2")),
              QStringLiteral("Kanal 2: 00:12:30 bis 00:13:05, 1,50 °C über dem Band"));
    Excursion open{0, 0, 1000, true, -2.5, 0};
    EXPECT_EQ(
        ExcursionTexts::Line(open, QStringLiteral("K%1")),
        QStringLiteral("K%1: 00:00:00 bis 00:00:01 (noch außerhalb), 0,25 °C unter dem Band"));
    // Files take whole tenths, never rounding an excursion away.
    EXPECT_EQ(ExcursionTexts::WholeTenths(0.2), 1);
    EXPECT_EQ(ExcursionTexts::WholeTenths(-2.5), -3);
    EXPECT_EQ(ExcursionTexts::WholeTenths(15), 15);
}
