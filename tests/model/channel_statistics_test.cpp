#include "model/channel_statistics.h"

#include "model/messung_info.h"
#include "model/referenz_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// The curve between the rows as the chart draws it, sampled densely: what the statistics
// must come to, computed without them.
struct Sampled {
    double mean, sd, mkt;
};
Sampled sampled(std::vector<std::pair<quint32, double>> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const double step = 0.05;
    std::vector<double> v;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double d = points[i + 1].first - points[i].first;
        for (double t = step / 2; t < d; t += step)
            v.push_back(points[i].second + (points[i + 1].second - points[i].second) * t / d);
    }
    double sum = 0, squares = 0, arrhenius = 0;
    const double ea = 83144.0 / 8.314462618;
    for (const double x : v)
        sum += x;
    const double mean = sum / v.size();
    for (const double x : v) {
        squares += (x - mean) * (x - mean);
        arrhenius += std::exp(-ea / (x + 273.15));
    }
    return {mean, std::sqrt(squares / v.size()), ea / -std::log(arrhenius / v.size()) - 273.15};
}

} // namespace

// Random rows, some out of order and below zero, against the densely sampled curve.
TEST(ChannelStatistics, AgreeWithTheCurveSampledDensely) {
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        TMessungInfo m;
        m.SetChannelCount(2);
        std::vector<std::pair<quint32, double>> points[2];
        quint32 t = 0;
        std::vector<TDataRow> rows;
        for (int i = 0; i < 150; ++i) {
            t += 1 + random() % 40;
            const qint32 a = static_cast<qint32>(random() % 600) - 300; // −30 … +30 °C
            const qint32 b = static_cast<qint32>(random() % 2000) - 500;
            rows.push_back({t, ValueCell(a), ValueCell(b), 1});
            points[0].emplace_back(t, a / 10.0);
            points[1].emplace_back(t, b / 10.0);
        }
        // A few rows stored out of their order.
        for (int i = 0; i < 10; ++i)
            std::swap(rows[random() % rows.size()], rows[random() % rows.size()]);
        for (const TDataRow& row : rows)
            ASSERT_TRUE(m.AddRow(row));
        const auto stats = ComputeStatistics(m);
        ASSERT_EQ(stats.size(), 2u);
        for (int c = 0; c < 2; ++c) {
            const Sampled expected = sampled(points[c]);
            EXPECT_NEAR(stats[c].mean, expected.mean, 0.01);
            EXPECT_NEAR(stats[c].standardDeviation, expected.sd, 0.01);
            EXPECT_NEAR(stats[c].meanKinetic, expected.mkt, 0.01);
            const auto [lo, hi] = std::minmax_element(
                points[c].begin(), points[c].end(),
                [](const auto& x, const auto& y) { return x.second < y.second; });
            EXPECT_DOUBLE_EQ(stats[c].min, lo->second);
            EXPECT_DOUBLE_EQ(stats[c].max, hi->second);
            EXPECT_EQ(stats[c].durationMs,
                      t - std::min_element(points[c].begin(), points[c].end())->first);
        }
    }
}

TEST(ChannelStatistics, TimeAroundTheBandAndTheExcursions) {
    TMessungInfo m;
    m.SetChannelCount(1);
    // Inside, above, below, inside again: a second each.
    for (const auto& [t, v] :
         {std::pair{0u, 200}, {1000u, 300}, {2000u, 100}, {3000u, 200}, {4000u, 200}})
        ASSERT_TRUE(m.AddRow({t, ValueCell(v), 1}));
    TReferenzInfo reference; // 20 °C ± 5 over the whole run
    ASSERT_TRUE(reference.AddRow({0, 200, 50, 50, 1}));
    ASSERT_TRUE(reference.AddRow({10000, 200, 50, 50, 1}));
    const ToleranceBand band(reference);
    const auto stats = ComputeStatistics(m, &band);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].insideMs, 2000u);
    EXPECT_EQ(stats[0].aboveMs, 1000u);
    EXPECT_EQ(stats[0].belowMs, 1000u);
    // Above, then at once below: one stretch outside, as the excursion list counts it.
    EXPECT_EQ(stats[0].excursions, 1);
    EXPECT_EQ(stats[0].excursionMs, 1000u);
    EXPECT_EQ(stats[0].minMs, 2000u);
    EXPECT_EQ(stats[0].maxMs, 1000u);
    // Without a band there is nothing to say about one.
    EXPECT_FALSE(ComputeStatistics(m)[0].insideMs.has_value());
    // One row alone: its value, no spread.
    TMessungInfo one;
    one.SetChannelCount(1);
    ASSERT_TRUE(one.AddRow({500, ValueCell(-185), 1}));
    const auto single = ComputeStatistics(one);
    EXPECT_DOUBLE_EQ(single[0].mean, -18.5);
    EXPECT_DOUBLE_EQ(single[0].meanKinetic, -18.5);
    EXPECT_DOUBLE_EQ(single[0].standardDeviation, 0);
}
