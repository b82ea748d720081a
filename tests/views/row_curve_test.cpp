#include "views/row_curve.h"

#include "model/messung_info.h"

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
// A one-channel measurement with rows 10 ms apart: a slow wave with a spike every 997 rows
// and a dip right after it, so the extremes rarely sit on block edges.
qint32 sampleValue(int r) {
    if (r % 997 == 500) return 9000;
    if (r % 997 == 501) return -500;
    return 200 + static_cast<qint32>(150 * std::sin(r / 300.0)) + (r * 7919) % 13;
}

void addRows(TMessungInfo& m, int from, int to, quint32 (*time)(int) = nullptr) {
    for (int r = from; r < to; ++r)
        m.AddRow({time ? time(r) : static_cast<quint32>(r) * 10, ValueCell(sampleValue(r)), 1});
}

// A chart of a given plot width, laid out so that pixel positions hold.
struct Plot {
    QCustomPlot plot;
    explicit Plot(int width) {
        plot.resize(width, 200);
        plot.xAxis->setRange(0, 1);
        plot.yAxis->setRange(-100, 1000);
        plot.replot();
    }
    void show(double from, double to) {
        plot.xAxis->setRange(from, to);
        plot.replot();
    }
};

// What each pixel column must show, found the slow way: every row of the measurement in
// time order, put into the column its key falls into.
std::vector<TRowCurve::Column> expectedColumns(const TMessungInfo& m, const QCPAxis* axis,
                                               double offset = 0) {
    std::vector<std::pair<double, qint32>> points;
    for (int r = 0; r < m.RowCount(); ++r)
        points.emplace_back(m.GetTime(r) / 1000.0 + offset, m.GetValue(r, 0));
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const QRect rect = axis->axisRect()->rect();
    std::map<int, TRowCurve::Column> byPixel;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int pixel = static_cast<int>(std::floor(axis->coordToPixel(points[i].first)));
        if (pixel < rect.left() || pixel > rect.right()) continue;
        const qint32 v = points[i].second;
        auto [it, fresh] = byPixel.try_emplace(pixel);
        TRowCurve::Column& c = it->second;
        if (fresh) {
            c.pixel = pixel;
            c.firstIndex = static_cast<int>(i);
            c.first = c.low = c.high = v;
        }
        ++c.rows;
        c.last = v;
        c.low = std::min(c.low, v);
        c.high = std::max(c.high, v);
    }
    std::vector<TRowCurve::Column> out;
    for (const auto& entry : byPixel)
        out.push_back(entry.second);
    return out;
}

void expectColumns(const std::vector<TRowCurve::Column>& got,
                   const std::vector<TRowCurve::Column>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << what << ", column " << want[i].pixel);
        EXPECT_EQ(got[i].pixel, want[i].pixel);
        EXPECT_EQ(got[i].rows, want[i].rows);
        EXPECT_EQ(got[i].firstIndex, want[i].firstIndex);
        EXPECT_EQ(got[i].first, want[i].first);
        EXPECT_EQ(got[i].last, want[i].last);
        EXPECT_EQ(got[i].low, want[i].low);
        EXPECT_EQ(got[i].high, want[i].high);
    }
}

// Each pixel column holds the first, last, lowest and highest value of exactly the rows
// whose keys fall into it, from the whole curve down to a window where rows are sparse.
TEST(RowCurveTest, PixelColumnsHoldTheExtremesOfTheirRows) {
    TMessungInfo m;
    m.SetChannelCount(1);
    addRows(m, 0, 100003); // not a whole number of blocks
    const struct {
        double from, to;
        int width;
        const char* what;
    } cases[] = {
        {0, 1000.03, 300, "whole curve, hundreds of rows per column"},
        {-50, 1100, 777, "curve inside a wider window"},
        {123.457, 131.9, 300, "a few rows per column, window off block edges"},
        {500, 502, 600, "fewer rows than columns"},
        {999.9, 1200, 400, "only the last rows"},
        {2000, 3000, 400, "right of every row"},
    };
    for (const auto& c : cases) {
        Plot p(c.width);
        // The chart owns its plottables.
        TRowCurve& curve = *new TRowCurve(p.plot.xAxis, p.plot.yAxis, &m, 0);
        p.show(c.from, c.to);
        expectColumns(curve.columns(), expectedColumns(m, p.plot.xAxis), c.what);
    }
}

// A curve that follows a running measurement block by block draws what a curve built over
// the finished rows draws.
TEST(RowCurveTest, AppendedRowsExtendTheCurveAsAFreshBuildWould) {
    TMessungInfo m;
    m.SetChannelCount(1);
    Plot p(350);
    p.show(0, 700);
    TRowCurve& growing = *new TRowCurve(p.plot.xAxis, p.plot.yAxis, &m, 0);
    int rows = 0;
    for (int step : {1, 15, 16, 17, 63, 1000, 4096, 3, 60000}) {
        addRows(m, rows, rows + step);
        rows += step;
        growing.sync();
    }
    TRowCurve& fresh = *new TRowCurve(p.plot.xAxis, p.plot.yAxis, &m, 0);
    ASSERT_EQ(growing.data()->size(), rows);
    expectColumns(growing.columns(), fresh.columns(), "grown against fresh");
    expectColumns(growing.columns(), expectedColumns(m, p.plot.xAxis), "grown");

    // Rows taken away (interpolation switched off, a cleared measurement) are noticed.
    m.ClearRows();
    addRows(m, 0, 20);
    EXPECT_EQ(growing.data()->size(), 20);
    EXPECT_DOUBLE_EQ((growing.data()->constEnd() - 1)->value, sampleValue(19) / 10.0);
}

// Rows whose times go back (a clock set back, rows joined from two read-outs) are drawn in
// time order, whether they come that way from the start or turn up while measuring.
TEST(RowCurveTest, RowsOutOfTimeOrderAreDrawnInTimeOrder) {
    const auto zigzag = [](int r) { return static_cast<quint32>((r % 2 ? 5000 - r : r) * 10); };
    const auto late = [](int r) { return static_cast<quint32>(r == 3000 ? 50 : r * 10); };
    const struct {
        quint32 (*time)(int);
        const char* what;
    } cases[] = {{+zigzag, "out of order from the start"},
                 {+late, "one row back in time while measuring"}};
    for (const auto& c : cases) {
        TMessungInfo m;
        m.SetChannelCount(1);
        Plot p(300);
        p.show(0, 50);
        TRowCurve& curve = *new TRowCurve(p.plot.xAxis, p.plot.yAxis, &m, 0);
        addRows(m, 0, 2000, c.time);
        curve.sync();
        addRows(m, 2000, 4001, c.time);
        ASSERT_EQ(curve.data()->size(), 4001) << c.what;
        std::vector<double> keys;
        for (auto it = curve.data()->constBegin(); it != curve.data()->constEnd(); ++it)
            keys.push_back(it->key);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << c.what;
        std::vector<double> times;
        for (int r = 0; r < 4001; ++r)
            times.push_back(c.time(r) / 1000.0);
        std::sort(times.begin(), times.end());
        EXPECT_EQ(keys, times) << c.what;
        expectColumns(curve.columns(), expectedColumns(m, p.plot.xAxis), c.what);
    }
}

// On screen: a single spike among a hundred thousand rows still reaches its height, and the
// key offset moves the curve along the time axis.
TEST(RowCurveTest, ASingleSpikeIsDrawnAtItsPlace) {
    TMessungInfo m;
    m.SetChannelCount(1);
    for (int r = 0; r < 100000; ++r)
        m.AddRow({static_cast<quint32>(r) * 10, ValueCell(r == 61234 ? 800 : 200), 1});
    for (double offset : {0.0, -300.0}) {
        QCustomPlot plot;
        plot.resize(400, 300);
        plot.setBackground(Qt::white);
        plot.setNotAntialiasedElements(QCP::aeAll);
        plot.xAxis->setRange(0, 1000);
        plot.yAxis->setRange(0, 100);
        auto* curve = new TRowCurve(plot.xAxis, plot.yAxis, &m, 0);
        curve->setPen(QPen(Qt::red, 1));
        curve->setKeyOffset(offset);
        plot.replot();
        const QImage image = plot.toPixmap(400, 300).toImage();
        const auto redAt = [&](double key, double value) {
            const int x = static_cast<int>(std::floor(plot.xAxis->coordToPixel(key)));
            const int y = static_cast<int>(std::lround(plot.yAxis->coordToPixel(value)));
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixelColor(x + dx, y) == QColor(Qt::red)) return true;
            return false;
        };
        const double spike = 612.34 + offset;
        EXPECT_TRUE(redAt(spike, 70)) << "spike reaches up, offset " << offset;
        EXPECT_FALSE(redAt(spike + 100, 70)) << "nothing beside it, offset " << offset;
        EXPECT_TRUE(redAt(spike + 100, 20)) << "the flat line, offset " << offset;
    }
}
} // namespace
