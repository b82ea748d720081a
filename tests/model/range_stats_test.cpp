#include "model/messung_info.h"
#include "model/range_stats.h"

#include <gtest/gtest.h>

#include <random>

namespace {
void addRow(TMessungInfo& m, quint32 ms, std::initializer_list<qint32> values) {
    TDataRow r{ms};
    for (qint32 v : values)
        r.push_back(static_cast<quint32>(v));
    r.push_back(1);
    ASSERT_TRUE(m.AddRow(r));
}

void expectSame(const ChannelSpan& fast, const ChannelSpan& walked) {
    EXPECT_EQ(fast.Start, walked.Start);
    EXPECT_EQ(fast.End, walked.End);
    EXPECT_EQ(fast.HasValues, walked.HasValues);
    if (!fast.HasValues) return;
    EXPECT_EQ(fast.Min, walked.Min);
    EXPECT_EQ(fast.Max, walked.Max);
    EXPECT_NEAR(fast.Mean, walked.Mean, 1e-6 * std::max(1.0, std::abs(walked.Mean)));
}
} // namespace

// A curve small enough to work out by hand: 20,0 °C at 0 s, 30,0 at 10 s, 10,0 at 20 s,
// 10,0 at 30 s.
TEST(RangeStats, FiguresOfAHandMadeCurve) {
    TMessungInfo m;
    m.SetChannelCount(1);
    addRow(m, 0, {200});
    addRow(m, 10000, {300});
    addRow(m, 20000, {100});
    addRow(m, 30000, {100});
    const TRangeStats stats(m);

    struct Case {
        qint64 from, to;
        std::optional<qint32> start, end;
        qint32 min, max;
        double mean;
    } cases[] = {
        // 5 s → 25,0; 25 s → 10,0; rows 30 and 10 between. Area 5·(25+30)/2 + 10·(30+10)/2
        // + 5·10 = 137,5 + 200 + 50 over 20 s.
        {5000, 25000, 250, 100, 100, 300, 387.5 / 20 * 10},
        // The instants in either order give the same figures.
        {25000, 5000, 250, 100, 100, 300, 387.5 / 20 * 10},
        // Both inside one segment: a straight piece from 22,0 to 26,0.
        {2000, 6000, 220, 260, 220, 260, 240},
        // Exactly on rows.
        {10000, 20000, 300, 100, 100, 300, 200},
        // One cursor before the first row: figures over the measured part only.
        {-5000, 10000, std::nullopt, 300, 200, 300, 250},
        // One cursor after the last row.
        {20000, 40000, 100, std::nullopt, 100, 100, 100},
        // Both cursors at one instant.
        {15000, 15000, 200, 200, 200, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to);
        const ChannelSpan s = stats.Between(0, c.from, c.to);
        EXPECT_TRUE(s.HasValues);
        EXPECT_EQ(s.Start, c.start);
        EXPECT_EQ(s.End, c.end);
        EXPECT_EQ(s.Min, c.min);
        EXPECT_EQ(s.Max, c.max);
        EXPECT_DOUBLE_EQ(s.Mean, c.mean);
    }
    // Entirely outside the rows there is nothing to tell.
    const ChannelSpan after = stats.Between(0, 31000, 40000);
    EXPECT_FALSE(after.HasValues);
    EXPECT_FALSE(after.Start);
    EXPECT_EQ(stats.ValueAt(0, 30001), std::nullopt);
    EXPECT_EQ(stats.ValueAt(0, -1), std::nullopt);
    EXPECT_EQ(stats.ValueAt(0, 30000), 100);
}

// Rows that share a time make the curve jump there. At the ends of the span the curve counts
// as it is just inside (after the first cursor, before the second); a jump between the
// cursors counts with both its values. The fast path and the walk must both say so.
TEST(RangeStats, RowsSharingATime) {
    struct Row {
        quint32 ms;
        qint32 value;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        qint64 from, to;
        qint32 min, max;
        double mean;
    } cases[] = {
        // 0 ms 0,0 °C, 100 ms 10,0 °C, 100 ms 0,0 °C: the curve rises to 10,0 and drops at
        // its end.
        {"drop at the second cursor", {{0, 0}, {100, 100}, {100, 0}}, 50, 150, 50, 100, 75},
        {"drop at the last row", {{0, 0}, {100, 100}, {100, 0}}, 0, 100, 0, 100, 50},
        {"rise at the first cursor", {{0, 0}, {0, 100}, {100, 100}}, 0, 100, 100, 100, 100},
        {"rise at the first cursor, later",
         {{0, 0}, {50, 0}, {50, 100}, {150, 0}},
         50,
         150,
         0,
         100,
         50},
        {"drop at the second cursor, rows after it",
         {{0, 0}, {100, 100}, {100, 0}, {200, 0}},
         50,
         100,
         50,
         100,
         75},
        // A jump between the cursors: through 50,0 and down to -10,0 at 50 ms.
        {"jump inside",
         {{0, 0}, {50, 100}, {50, 500}, {50, -100}, {100, -100}},
         0,
         100,
         -100,
         500,
         (25 * 100 - 100 * 50) / 100.0},
        {"all rows at one time", {{100, 10}, {100, 20}, {100, 30}}, 0, 200, 30, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMessungInfo m;
        m.SetChannelCount(1);
        for (const Row& r : c.rows)
            addRow(m, r.ms, {r.value});
        const TRangeStats stats(m);
        const ChannelSpan fast = stats.Between(0, c.from, c.to);
        const ChannelSpan walked = TRangeStats::BetweenByWalking(m, 0, c.from, c.to);
        for (const ChannelSpan& s : {fast, walked}) {
            EXPECT_TRUE(s.HasValues);
            EXPECT_EQ(s.Min, c.min);
            EXPECT_EQ(s.Max, c.max);
            EXPECT_DOUBLE_EQ(s.Mean, c.mean);
        }
        expectSame(fast, walked);
    }
}

// The block pyramid against the plain walk on random curves, random spans and rows added
// between the questions (as during a measurement). The later rounds let rows share their
// time now and then and put the cursors on row times.
TEST(RangeStats, PyramidAgreesWithWalkingTheRows) {
    std::mt19937 rng(15);
    for (int round = 0; round < 7; ++round) {
        const bool sharedTimes = round >= 4;
        TMessungInfo m;
        const int channels = 1 + round % 3;
        m.SetChannelCount(channels);
        TRangeStats stats(m);
        quint32 t = static_cast<quint32>(rng() % 1000);
        qint32 v = 200;
        for (int batch = 0; batch < 6; ++batch) {
            const int rows = static_cast<int>(rng() % 9000) + 1;
            for (int r = 0; r < rows; ++r) {
                TDataRow row{t};
                for (int c = 0; c < channels; ++c)
                    row.push_back(static_cast<quint32>(v + c * 7 - static_cast<int>(rng() % 15)));
                row.push_back(1);
                ASSERT_TRUE(m.AddRow(row));
                t += sharedTimes && rng() % 4 == 0 ? 0 : 1 + rng() % 700;
                v += static_cast<int>(rng() % 21) - 10;
            }
            const qint64 last = m.GetTime(m.RowCount() - 1);
            for (int q = 0; q < 40; ++q) {
                qint64 a = static_cast<qint64>(rng() % (last + 2000)) - 1000;
                qint64 b = q % 5 == 0 ? a + static_cast<qint64>(rng() % 3000)
                                      : static_cast<qint64>(rng() % (last + 2000)) - 1000;
                if (sharedTimes && q % 2 == 1) {
                    const auto rowTime = [&] {
                        return static_cast<qint64>(m.GetTime(
                            static_cast<int>(rng() % static_cast<unsigned>(m.RowCount()))));
                    };
                    a = rowTime();
                    b = q % 4 == 1 ? rowTime() : b;
                }
                const int c = static_cast<int>(rng() % channels);
                SCOPED_TRACE(testing::Message() << "rows " << m.RowCount() << " span " << a
                                                << " .. " << b << " channel " << c);
                expectSame(stats.Between(c, a, b), TRangeStats::BetweenByWalking(m, c, a, b));
            }
        }
        // After an edit of the rows the owner says so, and the figures follow.
        TDataRow first = m.GetRow(10);
        first[1] = static_cast<quint32>(-30000);
        ASSERT_TRUE(m.SetRow(10, first, false));
        stats.Invalidate();
        const qint64 end = m.GetTime(m.RowCount() - 1);
        EXPECT_EQ(stats.Between(0, 0, end).Min, -30000);
        expectSame(stats.Between(0, 0, end), TRangeStats::BetweenByWalking(m, 0, 0, end));
    }
}
