#include "model/messung_info.h"
#include "model/spline.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

namespace {
// The row-by-row rendition of the interpolation: walks the table and inserts as it goes,
// scanning for the support points every time. Quadratic, but plainly right; the fast
// version must give exactly its rows.
struct LiteralTable {
    std::vector<std::vector<quint32>> rows;
    int flag() const { return static_cast<int>(rows[0].size()) - 1; }

    std::array<double, 5> supportX(int b, std::array<int, 5>& idx) const {
        const auto& first = rows.front();
        const auto& last = rows.back();
        std::array<double, 5> x = {double(first[0]) - 20, double(first[0]) - 10, double(rows[b][0]),
                                   double(last[0]) + 10, double(last[0]) + 20};
        idx = {-1, -1, b, -2, -2};
        int found = 0;
        for (int r = b - 1; r >= 0 && found < 2; --r)
            if (rows[r][flag()]) {
                idx[1 - found] = r;
                x[1 - found] = rows[r][0];
                ++found;
            }
        found = 0;
        for (int r = b + 1; r < int(rows.size()) && found < 2; ++r)
            if (rows[r][flag()]) {
                idx[3 + found] = r;
                x[3 + found] = rows[r][0];
                ++found;
            }
        return x;
    }
    double value(int idx, int c) const {
        const auto& r = idx == -1 ? rows.front() : idx == -2 ? rows.back() : rows[idx];
        return static_cast<qint32>(r[c]);
    }

    void interpolate(int N) {
        if (N < 1 || int(rows.size()) < N + 1) return;
        const int channels = flag() - 1;
        qint64 lastTime = rows[0][0];
        int lastIndex = 0;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const qint64 diff = qint64(rows[r][0]) - lastTime;
            if (diff > 2 * N) {
                std::array<int, 5> idx;
                const SplineBasis basis(supportX(lastIndex, idx));
                if (basis.valid()) {
                    const qint64 step = diff / (N + 1);
                    for (int k = 1; k <= N; ++k) {
                        const qint64 t = lastTime + k * step;
                        std::vector<quint32> ins(channels + 2, 0);
                        ins[0] = quint32(t);
                        std::array<int, 5> idx2;
                        const SplineBasis b2(supportX(lastIndex, idx2));
                        for (int c = 1; c <= channels; ++c) {
                            std::array<double, 5> y;
                            for (int j = 0; j < 5; ++j)
                                y[j] = value(idx2[j], c);
                            ins[c] = quint32(SplineBasis::evaluate(b2.weightsAt(double(t)), y));
                        }
                        rows.insert(rows.begin() + r, ins);
                        ++r;
                    }
                }
            }
            lastTime = rows[r][0];
            lastIndex = int(r);
        }
    }
};

std::vector<quint32> flatten(const std::vector<std::vector<quint32>>& rows) {
    std::vector<quint32> out;
    for (const auto& r : rows)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}
} // namespace

TEST(Interpolation, InsertsFivePointsIntoEveryWideGap) {
    struct Case {
        quint32 gap;
        std::vector<quint32> inserted;
    } cases[] = {
        {600, {100, 200, 300, 400, 500}},
        {10, {}},
        {11, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        TMessungInfo m;
        m.SetChannelCount(1);
        // The gap under test first, then five more rows 5 ms apart (too close for points).
        m.AddRow({0, 200, 1});
        for (quint32 i = 0; i < 5; ++i)
            m.AddRow({c.gap + 5 * i, 200, 1});
        m.SetInterpolation(true);
        EXPECT_TRUE(m.Interpolated);
        std::vector<quint32> got;
        for (int r = 0; r < m.RowCount(); ++r)
            if (m.GetRow(r).back() == 0) {
                got.push_back(m.GetTime(r));
                EXPECT_EQ(m.GetValue(r, 0), 200u) << "flat neighbours give the same value";
            }
        EXPECT_EQ(got, c.inserted) << "gap " << c.gap;
        m.SetInterpolation(false);
        EXPECT_EQ(m.RowCount(), 6);
    }
}

TEST(Interpolation, FewRowsInsertNothingButSwitchOn) {
    TMessungInfo m;
    m.SetChannelCount(1);
    for (quint32 t = 0; t < 5; ++t)
        m.AddRow({t * 1000, 100, 1});
    m.SetInterpolation(true);
    EXPECT_TRUE(m.Interpolated);
    EXPECT_EQ(m.RowCount(), 5);
}

TEST(Interpolation, SplineStaysWithinItsSupportValues) {
    // A sharp step: a cubic through it overshoots, the limit cuts that off.
    TMessungInfo m;
    m.SetChannelCount(1);
    const quint32 values[] = {0, 0, 0, 1000, 1000, 1000, 0, 0};
    for (quint32 i = 0; i < 8; ++i)
        m.AddRow({i * 600, values[i], 1});
    m.SetInterpolation(true);
    ASSERT_EQ(m.RowCount(), 8 + 7 * 5);
    for (int r = 0; r < m.RowCount(); ++r)
        EXPECT_LE(m.GetValue(r, 0), 1000u);
    // Rises monotonically between 0 and 1000 in the step's own gap (rows 2..3).
    for (int r = 2 * 6; r < 3 * 6; ++r)
        EXPECT_LE(m.GetValue(r, 0), m.GetValue(r + 1, 0));
}

// Where the spline solve would divide by zero, the gap after the row `base` stays as it is.
TEST(Interpolation, SupportTimesWithoutSplineLeaveTheGapEmpty) {
    const struct {
        const char* what;
        std::vector<std::pair<quint32, qint32>> rows;
        int base;
    } cases[] = {
        {"two support points at one time",
         {{0, 10}, {100, 20}, {100, 30}, {700, 40}, {1300, 50}, {1900, 60}},
         2},
        // Falling times where the first and third support point meet: the first pivot is 0.
        {"falling back to the first support time",
         {{0, 10}, {1000, 20}, {0, 30}, {600, 40}, {1200, 50}, {1800, 60}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        m.SetChannelCount(1);
        for (const auto& [t, v] : c.rows)
            m.AddRow({t, static_cast<quint32>(v), 1});
        m.SetInterpolation(true);
        EXPECT_GT(m.RowCount(), 6) << "other gaps still get points";
        std::vector<quint32> measured;
        int at = -1;
        for (int r = 0; r < m.RowCount(); ++r)
            if (m.GetRow(r).back() == 1) {
                if (static_cast<int>(measured.size()) == c.base) at = r;
                measured.push_back(m.GetTime(r));
            }
        ASSERT_EQ(measured.size(), c.rows.size());
        EXPECT_EQ(m.GetRow(at + 1).back(), 1u) << "no point after the base row";
    }
}

// Rows out of time order (a confirmed edit, a file): gaps whose support times fall are
// filled by the same spline system. The expected rows were computed apart from this code,
// in Python: each gap's support points chosen as documented, the natural spline's
// tridiagonal system solved densely with numpy.linalg.solve, the value rounded (halves to
// even) and limited to the support values.
TEST(Interpolation, FallingSupportTimesStillFillTheGap) {
    TMessungInfo m;
    m.SetChannelCount(1);
    for (const auto& [t, v] : std::vector<std::pair<quint32, qint32>>{
             {0, -50}, {1000, 0}, {500, -20}, {2000, 40}, {3000, 45}, {3600, 45}})
        m.AddRow({t, static_cast<quint32>(v), 1});
    m.SetInterpolation(true);
    const std::vector<std::pair<quint32, qint32>> expected = {
        {0, -50},   {166, -46}, {332, -35}, {498, -21}, {664, -9},  {830, 0},   {1000, 0},
        {500, -20}, {750, -9},  {1000, 2},  {1250, 13}, {1500, 24}, {1750, 33}, {2000, 40},
        {2166, 43}, {2332, 45}, {2498, 45}, {2664, 45}, {2830, 45}, {3000, 45}, {3100, 45},
        {3200, 45}, {3300, 45}, {3400, 45}, {3500, 45}, {3600, 45},
    };
    std::vector<std::pair<quint32, qint32>> got;
    for (int r = 0; r < m.RowCount(); ++r)
        got.emplace_back(m.GetTime(r), static_cast<qint32>(m.GetValue(r, 0)));
    EXPECT_EQ(got, expected);
}

// A straight line from -40.0 to +5.0 degrees: where all five support points lie on it, the
// spline is the line. The gap from -13.0 to -4.0 has support values on both sides of
// zero, which read as unsigned would be nowhere near a line.
TEST(Interpolation, ValuesBelowZeroFollowTheCurve) {
    TMessungInfo m;
    m.SetChannelCount(1);
    for (qint32 i = 0; i < 6; ++i)
        m.AddRow({static_cast<quint32>(i * 600), static_cast<quint32>(-400 + 90 * i), 1});
    m.SetInterpolation(true);
    ASSERT_EQ(m.RowCount(), 6 + 5 * 5);
    for (int gap : {2, 3})
        for (int k = 1; k <= 5; ++k) {
            const int r = gap * 6 + k;
            EXPECT_EQ(m.GetTime(r), static_cast<quint32>(gap * 600 + k * 100));
            EXPECT_EQ(static_cast<qint32>(m.GetValue(r, 0)), -400 + 90 * gap + 15 * k)
                << "row " << r;
        }
    EXPECT_EQ(m.SplineValue(1, 18, 2000), -100) << "signed, from the stored rows";
}

TEST(Interpolation, ChannelCountChangeKeepsInterpolationOn) {
    TMessungInfo m;
    m.SetChannelCount(2);
    for (quint32 i = 0; i < 6; ++i)
        m.AddRow({i * 600, 100 + i, 200, 1});
    m.SetInterpolation(true);
    ASSERT_EQ(m.RowCount(), 31);
    m.SetChannelCount(3);
    EXPECT_TRUE(m.Interpolated);
    EXPECT_EQ(m.RowCount(), 31);
    EXPECT_EQ(m.GetRow(1), (TDataRow{100, 100, 200, 0, 0}));
}

// The fast interpolation against the literal rendition on random measurements: random
// channel counts, values below zero, gaps wide and narrow, repeated and falling times,
// stray interpolated flags.
TEST(Interpolation, OnePassEqualsRowByRowOnRandomMeasurements) {
    std::mt19937 rng(20261211);
    for (int trial = 0; trial < 400; ++trial) {
        const int channels = std::uniform_int_distribution<int>(1, 8)(rng);
        const int rows = std::uniform_int_distribution<int>(0, 120)(rng);
        const int N = trial % 7 == 0 ? std::uniform_int_distribution<int>(0, 9)(rng) : 5;
        std::vector<std::vector<quint32>> table;
        quint32 t = std::uniform_int_distribution<quint32>(0, 50)(rng);
        for (int r = 0; r < rows; ++r) {
            std::vector<quint32> row(channels + 2);
            row[0] = t;
            for (int c = 1; c <= channels; ++c)
                row[c] = static_cast<quint32>(std::uniform_int_distribution<int>(-400, 3000)(rng));
            row[channels + 1] = std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 0 : 1;
            table.push_back(row);
            switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
            case 0:
                break; // repeated time
            case 6:
                t -= std::min(t, std::uniform_int_distribution<quint32>(1, 3000)(rng));
                break; // falling time
            case 1:
                t += std::uniform_int_distribution<quint32>(1, 12)(rng);
                break;
            case 2:
                t += std::uniform_int_distribution<quint32>(1000, 100000)(rng);
                break;
            default:
                t += 500;
                break;
            }
        }
        TMessungInfo fast;
        fast.InterpolationPoints = static_cast<quint16>(N);
        fast.SetChannelCount(channels);
        for (const auto& row : table)
            ASSERT_TRUE(fast.AddRow(row));
        fast.Interpolate();

        LiteralTable literal{table};
        if (!table.empty()) literal.interpolate(N);
        ASSERT_EQ(fast.RowTable(), flatten(literal.rows))
            << "trial " << trial << ", " << rows << " rows, " << channels << " channels";
    }
}

TEST(Interpolation, SplineValueScansTheStoredRows) {
    // Straight line: the spline reproduces it inside the measurement.
    TMessungInfo m;
    m.SetChannelCount(1);
    for (quint32 i = 0; i < 6; ++i)
        m.AddRow({i * 1000, i * 100, 1});
    EXPECT_EQ(m.SplineValue(1, 2, 2500), 250u);
    EXPECT_EQ(m.SplineValue(1, 2, 2000), 200u);
}

// The spline against values computed apart from this code: scipy.interpolate.CubicSpline
// with bc_type="natural" on the same five points (scipy 1.10), evaluated at t. The last
// block has falling times, which scipy refuses; there the natural spline's system was
// solved densely with numpy.linalg.solve (and agrees with scipy on all rising cases).
TEST(Spline, MatchesAnIndependentNaturalCubicSpline) {
    const struct {
        std::array<double, 5> x, y;
        double t, expected;
    } cases[] = {
        {{0, 500, 1000, 1500, 2000}, {-400, -300, -150, 20, 50}, 1100, -112.19428571428571},
        {{0, 500, 1000, 1500, 2000}, {-400, -300, -150, 20, 50}, 1250, -55.29017857142856},
        {{0, 500, 1000, 1500, 2000}, {-400, -300, -150, 20, 50}, 1400, -5.377142857142843},
        {{0, 300, 1000, 1200, 3000}, {100, 350, 200, -180, -400}, 1050, 112.36679380490062},
        {{0, 300, 1000, 1200, 3000}, {100, 350, 200, -180, -400}, 1100, 16.319155493912785},
        {{0, 300, 1000, 1200, 3000}, {100, 350, 200, -180, -400}, 1170, -122.27854137771612},
        {{0, 1000, 2000, 3000, 4000}, {0, 1000, 0, 1000, 0}, 2250, 136.16071428571428},
        {{0, 1000, 2000, 3000, 4000}, {0, 1000, 0, 1000, 0}, 2500, 446.42857142857144},
        {{0, 1000, 2000, 3000, 4000}, {0, 1000, 0, 1000, 0}, 2750, 783.4821428571429},
        {{-20, -10, 0, 600, 1200}, {-185, -185, -185, -170, -120}, 100, -184.6700033610894},
        {{-20, -10, 0, 600, 1200}, {-185, -185, -185, -170, -120}, 300, -181.76924765807962},
        {{-20, -10, 0, 600, 1200}, {-185, -185, -185, -170, -120}, 500, -175.07360514788795},
        {{10000, 70000, 130000, 250000, 260000},
         {32767, 20000, -400, -180, 5},
         150000,
         -3785.1914563966357},
        {{10000, 70000, 130000, 250000, 260000},
         {32767, 20000, -400, -180, 5},
         190000,
         -4310.185258964144},
        {{10000, 70000, 130000, 250000, 260000},
         {32767, 20000, -400, -180, 5},
         240000,
         -609.6832392651631},
        // Falling times (numpy).
        {{0, 1000, 500, 2000, 3000}, {-50, 0, -20, 40, 45}, 700, -11.616666666666665},
        {{0, 1000, 500, 2000, 3000}, {-50, 0, -20, 40, 45}, 1200, 11.158974358974364},
        {{0, 1000, 500, 2000, 3000}, {-50, 0, -20, 40, 45}, 1800, 34.76666666666667},
        {{0, 500, 1000, 2000, 1500}, {10, 20, 40, 80, 60}, 1200, 48.256},
        {{0, 500, 1000, 2000, 1500}, {10, 20, 40, 80, 60}, 1800, 71.744},
    };
    for (const auto& c : cases) {
        const SplineBasis basis(c.x);
        ASSERT_TRUE(basis.valid());
        const SplineBasis::Weights w = basis.weightsAt(c.t);
        double sum = 0;
        for (int j = 0; j < 5; ++j)
            sum += w.w[j] * c.y[j];
        EXPECT_NEAR(sum, c.expected, 1e-6) << "x0 " << c.x[0] << ", t " << c.t;
        // Rounded, then limited to the support values (the wide case overshoots below -40.0).
        const auto [lo, hi] = std::minmax_element(c.y.begin(), c.y.end());
        EXPECT_EQ(SplineBasis::evaluate(w, c.y),
                  static_cast<qint32>(std::clamp(std::nearbyint(c.expected), *lo, *hi)))
            << "x0 " << c.x[0] << ", t " << c.t;
    }
}

// Rounding and the limit at their edges: halves go to even, sums far beyond a cell's range
// (or no number at all) end at the support values' edge, one column at a time or many.
TEST(Spline, RoundsHalvesToEvenAndLimitsFarSums) {
    const double sums[] = {0.5,
                           1.5,
                           2.5,
                           -0.5,
                           -1.5,
                           -2.5,
                           0.49999999999999994,
                           1999999999.5,
                           -1999999999.5,
                           2251799813685248.5, // 2^51 + 0.5
                           4503599627370497.0, // 2^52 + 1
                           -6755399441055744.0,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
    // The last weight alone counts and meets a support value of 1: the sum is the weight.
    const std::array<double, 5> y = {-2e9, 2e9, 0, 0, 1};
    const int count = static_cast<int>(std::size(sums));
    std::vector<double> columns(5 * count), lo(count, -2e9), hi(count, 2e9);
    std::vector<quint32> out(count);
    for (int c = 0; c < count; ++c)
        for (int j = 0; j < 5; ++j)
            columns[j * count + c] = y[j];
    for (int c = 0; c < count; ++c) {
        const SplineBasis::Weights w{{0, 0, 0, 0, sums[c]}};
        const auto expected =
            static_cast<qint32>(std::max(-2e9, std::min(2e9, std::nearbyint(sums[c]))));
        EXPECT_EQ(SplineBasis::evaluate(w, y), expected) << "sum " << sums[c];
        SplineBasis::evaluateColumns(w, columns.data(), lo.data(), hi.data(), count, out.data());
        EXPECT_EQ(static_cast<qint32>(out[c]), expected) << "sum " << sums[c] << ", columns";
    }
}

// SplineValue picks its support points from the stored rows: measured neighbours, the
// first and last row shifted by 10 and 20 ms where there are none, inserted rows skipped.
// Expected values: the same choice made in Python, then scipy's natural CubicSpline,
// rounded and limited as the program does.
TEST(Spline, SplineValueTakesItsSupportFromTheRows) {
    TMessungInfo m;
    m.SetChannelCount(1);
    const std::vector<TDataRow> rows = {
        {0, quint32(-400), 1},
        {400, quint32(-385), 1},
        {1000, quint32(-300), 1},
        {1300, quint32(-180), 1},
        {1600, 999, 0},
        {2100, 20, 1},
        {2600, 50, 1},
    };
    for (const TDataRow& r : rows)
        ASSERT_TRUE(m.AddRow(r));
    const struct {
        int base;
        qint64 t;
        qint32 expected;
    } cases[] = {
        {0, 150, -398},  {0, 333, -390},                 // both rows before from the first row
        {1, 500, -379},  {1, 900, -327},                 // one of them
        {2, 1111, -258}, {2, 1250, -200},                // all five measured
        {3, 1400, -142}, {3, 1555, -90},  {3, 1900, -9}, // the inserted row is skipped
        {5, 2200, 31},   {5, 2450, 47},                  // one row after from the last row
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.SplineValue(1, c.base, c.t), c.expected) << "base " << c.base << ", t " << c.t;
}
