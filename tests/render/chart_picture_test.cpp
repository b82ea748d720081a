#include "render/chart_picture.h"

#include "model/messung_info.h"
#include "platform/colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {
constexpr QSize kSize(900, 480);
constexpr double kScale = 2.5;

bool Near(QRgb px, const QColor& c) {
    return std::abs(qRed(px) - c.red()) + std::abs(qGreen(px) - c.green()) +
               std::abs(qBlue(px) - c.blue()) <=
           24;
}
bool Dark(QRgb px) {
    return qRed(px) < 80 && qGreen(px) < 80 && qBlue(px) < 80;
}

// Where pixels of one kind lie in a picture, counted per row and per column.
struct Pixels {
    std::vector<int> perRow, perColumn;
    int top = -1, bottom = -1, topColumn = -1, bottomColumn = -1;
    Pixels(const QImage& image, auto matches) : perRow(image.height()), perColumn(image.width()) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!matches(image.pixel(x, y))) continue;
                ++perRow[y];
                ++perColumn[x];
                if (top < 0) top = y, topColumn = x;
                bottom = y, bottomColumn = x;
            }
    }
    // The middle of the rows (or columns) holding nearly as many as the fullest.
    static double Fullest(const std::vector<int>& counts) {
        const int most = *std::max_element(counts.begin(), counts.end());
        double sum = 0;
        int n = 0;
        for (int i = 0; i < static_cast<int>(counts.size()); ++i)
            if (counts[i] >= most * 9 / 10) sum += i, ++n;
        return sum / n;
    }
};
} // namespace

// A flat line with one spike and one dip among 100,000 rows: the line lies halfway between
// the two, the time axis' line is where the lowest value is drawn, and each single row
// stands out at its time.
TEST(ChartPicture, DrawsAFlatLineWithItsSpikeAndDip) {
    struct Case {
        const char* what;
        qint32 flat, spike, dip; // tenths, spike and dip as far from the line
    };
    const Case cases[] = {
        {"above zero", 200, 300, 100},
        {"around and below zero", -60, 40, -160},
    };
    constexpr int kRows = 100000, kSpikeRow = 37000, kDipRow = 71000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessungInfo m;
        m.Title = QStringLiteral("Ofen");
        m.SetChannelCount(1);
        m.ReserveRows(kRows);
        for (int r = 0; r < kRows; ++r) {
            const qint32 v = r == kSpikeRow ? c.spike : r == kDipRow ? c.dip : c.flat;
            ASSERT_TRUE(m.AddRow({static_cast<quint32>(r) * 100, ValueCell(v), 1}));
        }
        const QImage image = MeasurementChartPicture(m, kSize, kScale);
        ASSERT_EQ(image.size(), kSize * kScale);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

        const QColor colour = ChannelColor(0);
        const Pixels curve(image, [&](QRgb px) { return Near(px, colour); });
        ASSERT_GE(curve.top, 0) << "no curve";
        const Pixels dark(image, Dark);
        const double axisY = Pixels::Fullest(dark.perRow);
        const double axisX = Pixels::Fullest(dark.perColumn);
        const double lineY = Pixels::Fullest(curve.perRow);
        // The line runs over the whole time axis.
        int lineLeft = image.width(), lineRight = -1;
        for (int x = 0; x < image.width(); ++x)
            if (Near(image.pixel(x, qRound(lineY)), colour))
                lineLeft = std::min(lineLeft, x), lineRight = std::max(lineRight, x);
        EXPECT_NEAR(lineLeft, axisX, 6);
        EXPECT_GT(lineRight - lineLeft, image.width() * 3 / 4);

        EXPECT_NEAR(curve.bottom, axisY, 6) << "the dip reaches the time axis";
        EXPECT_GT(curve.bottom - curve.top, image.height() / 2) << "spike and dip stand out";
        EXPECT_NEAR(lineY, (curve.top + curve.bottom) / 2.0, 3);
        const auto at = [&](int row) {
            return lineLeft + (lineRight - lineLeft) * static_cast<double>(row) / (kRows - 1);
        };
        EXPECT_NEAR(curve.topColumn, at(kSpikeRow), 6);
        EXPECT_NEAR(curve.bottomColumn, at(kDipRow), 6);
        // Elsewhere nothing but the line itself.
        for (int x = qRound(at(kRows / 10)); x < qRound(at(kRows / 4)); ++x)
            for (int y = 0; y < image.height(); ++y) {
                if (!Near(image.pixel(x, y), colour)) continue;
                ASSERT_NEAR(y, lineY, 4) << "column " << x;
            }
    }
}

TEST(ChartPicture, AnEmptyMeasurementHasAxesAndNoCurve) {
    TMessungInfo m;
    m.SetChannelCount(2);
    const QImage image = MeasurementChartPicture(m, kSize, kScale);
    ASSERT_EQ(image.size(), kSize * kScale);
    const Pixels dark(image, Dark);
    EXPECT_GT(*std::max_element(dark.perRow.begin(), dark.perRow.end()), image.width() / 2);
    EXPECT_GT(*std::max_element(dark.perColumn.begin(), dark.perColumn.end()), image.height() / 2);
    for (int c = 0; c < 2; ++c) {
        const Pixels curve(image, [&](QRgb px) { return Near(px, ChannelColor(c)); });
        EXPECT_EQ(curve.top, -1) << "channel " << c;
    }
}
