/*
 * Tests TAnalyseInfo against small measurements built by hand: its ordered list of ranges, the
 * bands each range marks on one channel, the result tree and its texts, and the peak temperature
 * and steepest slopes. Each case builds a fresh TMessungInfo with fill, appends ranges through
 * AddRange(-1) and Range, sets Channel, and then calls ComputeBands, AnalyseRanges, MaxTemperature
 * or MaxSlope. Samples go in as milliseconds and tenths of a degree, and results come back in
 * seconds and degrees. For example, the pair (1000, 600) is expected back as 1.0 s and 60.0 °C.
 */
#include "analysis/analyse_info.h"

#include "model/messung_info.h"
#include "support/qt_printers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
using Samples = std::vector<std::pair<quint32, quint32>>; // (time ms, value tenths)

// Channel 1 holds the samples; channel 0 a constant that no range in these tests picks
// up, so reading the wrong entry of a row shows.
void fill(TMessungInfo& m, const Samples& samples) {
    // ASSERT_TRUE inside a void helper returns only from fill, so the test goes on with a short
    // measurement and fails later on its expectations.
    m.SetChannelCount(2);
    for (const auto& [t, v] : samples)
        ASSERT_TRUE(m.AddRow({t, 5000, v, 1}));
}

// Fields not named here keep the initial values of a default TAnalyseBereich, so colour and
// transparency are those that RangeListOperations checks.
TAnalyseBereich range(quint8 condition, quint32 threshold, quint32 limit = 0, quint8 border = 0) {
    TAnalyseBereich r;
    r.Condition = condition;
    r.Threshold = threshold;
    r.Limit = limit;
    r.Border = border;
    return r;
}

// Keeps only start and end, in seconds, so band cases can be written as plain pairs without
// colour, transparency or range index.
std::vector<std::pair<double, double>> spans(const std::vector<AnalysisBand>& bands) {
    std::vector<std::pair<double, double>> out;
    for (const AnalysisBand& b : bands)
        out.emplace_back(b.Start, b.End);
    return out;
}
} // namespace

// gtest uses this overload to print AnalysisPoint values in failure messages as time and value,
// instead of raw bytes.
void PrintTo(const AnalysisPoint& p, std::ostream* os) {
    *os << "(time " << p.Time << " s, value " << p.Value << ")";
}

// Walks the range list through insert, move, delete, clear and reset, using the names A, B and C
// to see the order after each step.
TEST(AnalyseInfo, RangeListOperations) {
    TAnalyseInfo a;
    EXPECT_EQ(a.RangeCount(), 0);
    EXPECT_EQ(a.Channel, 0);
    EXPECT_EQ(a.Range(0), nullptr);

    // An index of -1 appends, and the return value is the index the new range got.
    EXPECT_EQ(a.AddRange(-1), 0);
    EXPECT_EQ(*a.Range(0), TAnalyseBereich()) << "a new range has the initial values";
    // 16777215 is 0xFFFFFF, the colour that BandsAndTreeOfSeveralRanges expects on a band of a
    // range left at its initial values.
    EXPECT_EQ(a.Range(0)->Color, 16777215u);
    EXPECT_EQ(a.Range(0)->Transparency, 80);
    a.Range(0)->Name = "B";
    EXPECT_EQ(a.AddRange(7), 1) << "past the end appends";
    a.Range(1)->Name = "C";
    // The pointer is taken before the insertion at index 0, so the check two lines down shows that
    // inserting does not move existing ranges in memory.
    TAnalyseBereich* b = a.Range(0);
    EXPECT_EQ(a.AddRange(0), 0) << "inside the list inserts";
    a.Range(0)->Name = "A";
    EXPECT_EQ(a.Range(1), b) << "ranges keep their place in memory when others come and go";

    // Rebuilds the comma-joined names from Range(i) on each call, so it always shows the current
    // order.
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < a.RangeCount(); ++i)
            out << a.Range(i)->Name;
        return out.join(',');
    };
    EXPECT_EQ(names(), "A,B,C");
    // The second argument is a direction: 0 moves towards index 0, 1 moves towards the end, and
    // any other value is refused.
    EXPECT_FALSE(a.MoveRange(0, 0)) << "the first cannot move up";
    EXPECT_FALSE(a.MoveRange(2, 1)) << "the last cannot move down";
    EXPECT_FALSE(a.MoveRange(1, 2)) << "no such direction";
    EXPECT_FALSE(a.MoveRange(3, 0));
    EXPECT_EQ(names(), "A,B,C");
    // Moving index 2 up swaps C with B; the next call moves A from index 0 down past C.
    EXPECT_TRUE(a.MoveRange(2, 0));
    EXPECT_EQ(names(), "A,C,B");
    EXPECT_TRUE(a.MoveRange(0, 1));
    EXPECT_EQ(names(), "C,A,B");

    // Both an index past the end and a negative index are refused, and the list stays as it was.
    EXPECT_FALSE(a.DeleteRange(3));
    EXPECT_FALSE(a.DeleteRange(-1));
    EXPECT_TRUE(a.DeleteRange(1));
    EXPECT_EQ(names(), "C,B");
    a.ClearRanges();
    EXPECT_EQ(a.RangeCount(), 0);

    // ResetAnalysis clears the ranges and also resets Channel and DefinitionFile, unlike
    // ClearRanges above.
    a.AddRange(-1);
    a.Channel = 3;
    a.DefinitionFile = "x.adef";
    a.ResetAnalysis();
    EXPECT_EQ(a.RangeCount(), 0);
    EXPECT_EQ(a.Channel, 0);
    EXPECT_TRUE(a.DefinitionFile.isEmpty());
}

// Each case puts one range on channel 1 and compares the bands with start and end times in
// seconds. In a passage, the band starts at the first qualifying row and ends at the row that
// leaves, not at the last row inside.
TEST(AnalyseInfo, BandsOfOneRange) {
    using R = TAnalyseBereich;
    // Trace for größer 500: the 600 at 1 s starts the band, 700 keeps it, and 300 at 3 s ends it,
    // giving (1, 3).
    const Samples climb = {{0, 400}, {1000, 600}, {2000, 700}, {3000, 300}};
    struct Case {
        const char* what;
        Samples samples;
        TAnalyseBereich range;
        std::vector<std::pair<double, double>> bands;
    };
    // In the several passages case, 600 at 0 s starts and 400 at 1 s ends (0, 1); then 600 at 2 s
    // starts and 100 at 4 s ends (2, 4). In the begrenzt cases, a passage whose leaving row is the
    // last row gives no band.
    const Case cases[] = {
        {"größer: the band ends at the first row below the threshold",
         climb,
         range(R::Greater, 500),
         {{1, 3}}},
        {"größer: the threshold itself counts",
         {{0, 400}, {1000, 500}, {2000, 499}},
         range(R::Greater, 500),
         {{1, 2}}},
        {"größer: still above at the last row closes at the last row",
         {{0, 400}, {1000, 600}, {2000, 700}},
         range(R::Greater, 500),
         {{1, 2}}},
        {"größer: a single qualifying last row is no band",
         {{0, 400}, {1000, 300}, {2000, 600}},
         range(R::Greater, 500),
         {}},
        {"größer: several passages",
         {{0, 600}, {1000, 400}, {2000, 600}, {3000, 650}, {4000, 100}},
         range(R::Greater, 500),
         {{0, 1}, {2, 4}}},
        {"kleiner: at or below the threshold",
         {{0, 600}, {1000, 400}, {2000, 500}, {3000, 700}},
         range(R::Less, 500),
         {{1, 3}}},
        {"begrenzt: still inside at the second-to-last row is dropped",
         {{0, 300}, {1000, 600}, {2000, 650}, {3000, 900}},
         range(R::Bounded, 500, 700, R::Rising | R::Falling | R::Minimum | R::Maximum),
         {}},
        {"begrenzt: Steigend marks below to above",
         {{0, 300}, {1000, 600}, {2000, 800}, {3000, 800}},
         range(R::Bounded, 500, 700, R::Rising),
         {{1, 2}}},
        {"begrenzt: Steigend ignores below back to below",
         {{0, 300}, {1000, 600}, {2000, 400}, {3000, 400}},
         range(R::Bounded, 500, 700, R::Rising),
         {}},
        {"begrenzt: Maximum marks below back to below",
         {{0, 300}, {1000, 600}, {2000, 400}, {3000, 400}},
         range(R::Bounded, 500, 700, R::Maximum),
         {{1, 2}}},
        {"begrenzt: Fallend marks above to below",
         {{0, 900}, {1000, 600}, {2000, 650}, {3000, 400}, {4000, 400}},
         range(R::Bounded, 500, 700, R::Falling),
         {{1, 3}}},
        {"begrenzt: Minimum marks above back to above",
         {{0, 900}, {1000, 700}, {2000, 800}, {3000, 800}},
         range(R::Bounded, 500, 700, R::Minimum),
         {{1, 2}}},
        {"begrenzt: Fallend ignores above back to above",
         {{0, 900}, {1000, 700}, {2000, 800}, {3000, 800}},
         range(R::Bounded, 500, 700, R::Falling),
         {}},
        {"begrenzt: the first row is never examined",
         {{0, 600}, {1000, 800}, {2000, 800}},
         range(R::Bounded, 500, 700, 15),
         {}},
        {"begrenzt: a limit below the threshold is taken the other way about",
         {{0, 300}, {1000, 600}, {2000, 800}, {3000, 800}},
         range(R::Bounded, 700, 500, R::Rising),
         {{1, 2}}},
        {"an unknown condition marks nothing", climb, range(7, 500), {}},
    };
    // Each case gets a fresh measurement and a fresh TAnalyseInfo, so no range, channel or
    // exchanged bound carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        fill(m, c.samples);
        TAnalyseInfo a;
        // Channel 1 holds the samples; channel 0 holds the constant 5000 that fill writes into
        // every row.
        a.Channel = 1;
        *a.Range(a.AddRange(-1)) = c.range;
        // The new range is written into the slot that AddRange(-1) just appended, so it is the
        // only range.
        EXPECT_EQ(spans(a.ComputeBands(m)), c.bands);
    }
}

// A freezer curve against ranges at -18 °C: thresholds, limits and readings compare as
// signed tenths.
TEST(AnalyseInfo, BandsBelowZero) {
    using R = TAnalyseBereich;
    // ValueCell turns signed tenths into the cell form that AddRow and the range bounds take; the
    // analysis has to compare these as signed values.
    const auto t = [](qint32 tenths) { return ValueCell(tenths); };
    // In degrees: 5.0, -10.0, -18.5, -20.0, -18.0, -15.0 and -21.0 °C, one second apart.
    const Samples freezer = {{0, t(50)},      {1000, t(-100)}, {2000, t(-185)}, {3000, t(-200)},
                             {4000, t(-180)}, {5000, t(-150)}, {6000, t(-210)}};
    struct Case {
        const char* what;
        TAnalyseBereich range;
        std::vector<std::pair<double, double>> bands;
    };
    // For kleiner -18 °C: -18.5 at 2 s starts, -20.0 and -18.0 stay, and -15.0 at 5 s ends, giving
    // (2, 5); the lone -21.0 in the last row gives nothing. For größer 0 °C, only 5.0 qualifies,
    // so negative readings must not compare as large unsigned numbers. In the begrenzt case given
    // the wrong way round, the bounds are exchanged only because -19.0 compares below 6.0.
    const Case cases[] = {
        {"kleiner -18 °C: at or below, the threshold itself counts",
         range(R::Less, t(-180)),
         {{2, 5}}},
        {"größer -18 °C", range(R::Greater, t(-180)), {{0, 2}, {4, 6}}},
        {"größer 0 °C", range(R::Greater, 0), {{0, 1}}},
        {"begrenzt across zero, given the wrong way round",
         range(R::Bounded, 60, t(-190), R::Falling),
         {{1, 3}}},
        {"begrenzt -20 to -18 °C, back out above",
         range(R::Bounded, t(-200), t(-180), R::Minimum),
         {{2, 5}}},
    };
    for (const Case& c : cases) {
        TMessungInfo m;
        fill(m, freezer);
        TAnalyseInfo a;
        a.Channel = 1;
        *a.Range(a.AddRange(-1)) = c.range;
        EXPECT_EQ(spans(a.ComputeBands(m)), c.bands) << c.what;
    }
}

// ComputeBands writes the exchanged bounds back into the stored range, so later reads of Threshold
// and Limit see the ordered pair.
TEST(AnalyseInfo, BoundedRangeKeepsItsExchangedValues) {
    TMessungInfo m;
    fill(m, {{0, 300}, {1000, 600}, {2000, 800}});
    TAnalyseInfo a;
    a.Channel = 1;
    *a.Range(a.AddRange(-1)) = range(TAnalyseBereich::Bounded, 700, 500);
    // The bands returned are not needed; only the side effect on the range is checked.
    a.ComputeBands(m);
    EXPECT_EQ(a.Range(0)->Threshold, 500u);
    EXPECT_EQ(a.Range(0)->Limit, 700u);
}

// AnalyseRanges returns something only with at least one range, at least three rows, and a channel
// that the measurement has.
TEST(AnalyseInfo, RunsOnlyWithRangesAndThreeRows) {
    TMessungInfo m;
    fill(m, {{0, 400}, {1000, 600}});
    TAnalyseInfo a;
    a.Channel = 1;
    // With no ranges, the two-row measurement is not even looked at.
    EXPECT_FALSE(a.AnalyseRanges(m)) << "no ranges";
    *a.Range(a.AddRange(-1)) = range(TAnalyseBereich::Bounded, 700, 500);
    EXPECT_FALSE(a.AnalyseRanges(m)) << "two rows";
    // Since the too-short measurement stops the run before ComputeBands, the reversed bounds stay
    // as they were given.
    EXPECT_EQ(a.Range(0)->Threshold, 700u) << "nothing ran, nothing exchanged";
    ASSERT_TRUE(m.AddRow({2000, 0, 0, 1}));
    EXPECT_TRUE(a.AnalyseRanges(m));
    a.Channel = 2;
    // Channel 2 does not exist in a two-channel measurement; MaxTemperature and MaxSlope then give
    // a default point instead of reading outside the row.
    EXPECT_FALSE(a.AnalyseRanges(m)) << "a channel the measurement lacks";
    EXPECT_EQ(a.MaxTemperature(m), AnalysisPoint{});
    EXPECT_EQ(a.MaxSlope(m, 0), AnalysisPoint{});
}

// Three ranges over one measurement: bands come out grouped by range in list order, each with its
// range's colour, transparency and index, and the tree has one entry per range with the band
// children.
TEST(AnalyseInfo, BandsAndTreeOfSeveralRanges) {
    // The German locale makes the tree texts use a decimal comma.
    LocaleScope german(germanLocale());
    TMessungInfo m;
    // The last row, at 1234.5 s, stretches the second hot band so that its duration has four
    // digits before the comma.
    fill(m, {{0, 400}, {1500, 600}, {2000, 300}, {3250, 700}, {4000, 650}, {1234500, 200}});
    TAnalyseInfo a;
    a.Channel = 1;
    TAnalyseBereich hot = range(TAnalyseBereich::Greater, 500);
    hot.Name = "Heiß 100%";
    hot.Color = 0x0000FF;
    hot.Transparency = 30;
    // Above 100.0 °C no sample qualifies, so this range checks the entry for a range without
    // bands.
    TAnalyseBereich none = range(TAnalyseBereich::Greater, 1000);
    none.Name = "%1 leer";
    none.Color = 0x00FF00;
    TAnalyseBereich cold = range(TAnalyseBereich::Less, 300);
    cold.Name = "Kalt";
    *a.Range(a.AddRange(-1)) = hot;
    *a.Range(a.AddRange(-1)) = none;
    *a.Range(a.AddRange(-1)) = cold;

    // Result fields are read through the returned optional, which must hold a value here.
    const auto result = a.AnalyseRanges(m);
    ASSERT_TRUE(result);
    // The last row alone qualifies for "Kalt": no band there.
    const std::vector<AnalysisBand> expected = {
        {1.5, 2.0, 0x0000FF, 30, 0},
        {3.25, 1234.5, 0x0000FF, 30, 0},
        {2.0, 3.25, 0xFFFFFF, 80, 2},
    };
    // Kalt (at or below 30.0) starts at the 300 at 2.0 s and ends at the 700 at 3.25 s; it has the
    // initial colour 0xFFFFFF and transparency 80, and range index 2.
    EXPECT_EQ(result->Bands, expected);

    ASSERT_EQ(result->Tree.size(), 3u);
    const AnalysisTreeEntry& t0 = result->Tree[0];
    // The total is the sum of the band durations: 0.5 s for 1.5 to 2.0 plus 1231.25 s for 3.25 to
    // 1234.5, which gives 1231.75.
    EXPECT_EQ(t0.Text, "Heiß 100% [1231,75 s]") << "no group separator, the name as it is";
    EXPECT_EQ(t0.Color, 0x0000FFu);
    ASSERT_EQ(t0.Children.size(), 2u);
    EXPECT_EQ(t0.Children[0].Text, "0,50 s [1,50 .. 2,00]");
    EXPECT_EQ(t0.Children[1].Text, "1231,25 s [3,25 .. 1234,50]");
    EXPECT_EQ(t0.Children[1].Color, 0x0000FFu);
    // The name keeps its %1 as literal text, and a range with no bands reports a total of 0,00 s.
    EXPECT_EQ(result->Tree[1].Text, "%1 leer [0,00 s]") << "a range without bands";
    EXPECT_EQ(result->Tree[1].Color, 0x00FF00u);
    EXPECT_TRUE(result->Tree[1].Children.empty());
    EXPECT_EQ(result->Tree[2].Text, "Kalt [1,25 s]");
    EXPECT_EQ(result->Tree[2].Range, 2);
}

// MaxTemperature returns the time in seconds and the value in degrees of the highest sample on the
// channel.
TEST(AnalyseInfo, MaxTemperature) {
    struct Case {
        const char* what;
        Samples samples;
        AnalysisPoint expected;
    };
    // With all readings below zero the result is -2.0 °C at 2.0 s, not 0. The search therefore
    // does not start from a zero value, and a later equal maximum does not replace the first one.
    const Case cases[] = {
        {"no rows", {}, {0, 0}},
        {"only zeros", {{0, 0}, {1000, 0}}, {0, 0}},
        {"the first of equal maxima",
         {{0, 100}, {1500, 705}, {2000, 705}, {3000, 20}},
         {1.5, 70.5}},
        {"everything below zero",
         {{0, ValueCell(-50)},
          {1000, ValueCell(-185)},
          {2000, ValueCell(-20)},
          {3000, ValueCell(-20)}},
         {2.0, -2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        fill(m, c.samples);
        TAnalyseInfo a;
        a.Channel = 1;
        EXPECT_EQ(a.MaxTemperature(m), c.expected);
    }
}

// MaxSlope compares neighbouring rows. It reports the slope in °C/s at the midpoint of the
// interval that has the steepest rise, or the steepest fall, and gives (0, 0) when there is none.
TEST(AnalyseInfo, MaxSlope) {
    struct Case {
        const char* what;
        Samples samples;
        AnalysisPoint rise, fall;
    };
    // Worked example: 20.0 to 26.0 °C over 0 to 2 s gives 3.0 °C/s at 1.0 s, and 26.0 to 25.0 °C
    // over 2 to 3 s gives -1.0 °C/s at 2.5 s. Across the full device word, -3276.8 to 3276.7 °C in
    // one second must give 6553.5 without overflow. Two rows at 1000 ms form no interval, and the
    // fall is taken from the later of them: 90.0 to 40.0 °C gives -50.0 at 1.5 s.
    const Case cases[] = {
        {"the worked example", {{0, 200}, {2000, 260}, {3000, 250}}, {1.0, 3.0}, {2.5, -1.0}},
        {"one row", {{0, 200}}, {0, 0}, {0, 0}},
        {"never rising, never falling", {{0, 200}, {1000, 200}, {2000, 200}}, {0, 0}, {0, 0}},
        {"equal slopes keep the earlier interval",
         {{0, 100}, {1000, 200}, {2000, 300}},
         {0.5, 10.0},
         {0, 0}},
        {"below zero",
         {{0, ValueCell(-200)}, {1000, ValueCell(-100)}, {2000, ValueCell(-300)}},
         {0.5, 10.0},
         {1.5, -20.0}},
        {"from the bottom of the device word to its top",
         {{0, ValueCell(-32768)}, {1000, 32767}, {2000, ValueCell(-32768)}},
         {0.5, 6553.5},
         {1.5, -6553.5}},
        {"rows at the same instant are skipped",
         {{0, 200}, {1000, 300}, {1000, 900}, {2000, 400}},
         {0.5, 10.0},
         {1.5, -50.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        fill(m, c.samples);
        TAnalyseInfo a;
        a.Channel = 1;
        // Rise and Fall pick the largest positive and the most negative slope from the same
        // measurement.
        EXPECT_EQ(a.MaxSlope(m, TAnalyseInfo::Rise), c.rise);
        EXPECT_EQ(a.MaxSlope(m, TAnalyseInfo::Fall), c.fall);
    }
}

// The texts take two decimals in the current locale's number format, while the surrounding words
// stay German whatever the locale.
TEST(AnalyseInfo, ResultTexts) {
    {
        LocaleScope german(germanLocale());
        EXPECT_EQ(TAnalyseInfo::SlopeText({1.0, 3.0}), "3,00 °C/s bei 1,00 s");
        EXPECT_EQ(TAnalyseInfo::SlopeText({2.5, -1.0}), "-1,00 °C/s bei 2,50 s");
        EXPECT_EQ(TAnalyseInfo::MaxTemperatureText({1500.25, 1070.5}), "1070,50 °C bei 1500,25 s");
        EXPECT_EQ(TAnalyseInfo::UnknownText(), "Unbekannt");
    }
    // Under an English locale only the decimal point changes; "bei" and "°C" stay as they are.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TAnalyseInfo::MaxTemperatureText({2.0, 70.0}), "70.00 °C bei 2.00 s");
}
