/*
 * Renders a measurement into an image without widgets. It first scans every row and channel for
 * the time and value ranges, picks round tick steps for both axes, then derives the plot rectangle
 * from the font's metrics and the widest labels. The title, the grid, the channel curves and
 * finally the axes with their ticks, labels and captions are painted in that order, so each layer
 * covers the one before. Layout is done in `size` units under a scaled painter; the curves alone
 * are computed in device pixels and thinned to a few points per pixel column.
 */
#include "render/chart_picture.h"

#include "model/messung_info.h"
#include "platform/colors.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {
struct ChartPictureTexts {
    // Gives the free function tr() under the ChartPicture context for its captions.
    Q_DECLARE_TR_FUNCTIONS(ChartPicture)
};

struct Range {
    // These defaults are the 0 to 10 axes used when there are no rows.
    double lower = 0, upper = 10;
    double size() const { return upper - lower; }
};

// A range of no size gets room around it, as the page's chart gives it.
Range Widened(double lower, double upper) {
    if (upper > lower) return {lower, upper};
    // Equal ends of 20 become 17.5 to 22.5.
    return {lower - 2.5, upper + 2.5};
}

struct Ticks {
    std::vector<double> major, minor;
    int decimals = 0;
};

// About five ticks a step of 1, 2, 2.5 or 5 times a power of ten apart, with sub ticks
// between them, so the labels read as round numbers.
Ticks NiceTicks(const Range& r) {
    Ticks t;
    // Example for 0 to 37: exact 7.4 and magnitude 1; 5 is the nearest mantissa, so the step is 5,
    // with 4 sub ticks 1 apart, no decimals, and majors at 0, 5, …, 35.
    const double exact = r.size() / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(exact)));
    double mantissa = 10;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(exact / magnitude - m) < std::abs(exact / magnitude - mantissa)) mantissa = m;
    const double step = mantissa * magnitude;
    // A step of 2 is split into quarters (0.5 apart for a step of 2); the other steps are split
    // into fifths.
    const int subTicks = mantissa == 2.0 ? 3 : 4;
    // A 2.5 mantissa needs one extra decimal: a step of 0.25 gives floor(log10 0.25) = -1, so 1 +
    // 1 = 2 decimals.
    t.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)) +
                                 (mantissa == 2.5 ? 1 : 0));
    // The tolerance lets ends that land on a tick count despite rounding.
    const double eps = step * 1e-9;
    // Starting one step below the range emits the sub ticks between the range's lower end and its
    // first major tick.
    const auto first = static_cast<long long>(std::ceil((r.lower - eps) / step)) - 1;
    for (long long k = first;; ++k) {
        const double tick = k * step;
        if (tick > r.upper + eps) break;
        if (tick >= r.lower - eps) t.major.push_back(tick);
        for (int s = 1; s <= subTicks; ++s) {
            const double sub = tick + s * step / (subTicks + 1);
            if (sub >= r.lower - eps && sub <= r.upper + eps) t.minor.push_back(sub);
        }
    }
    return t;
}

// Rows in time order: the table's own order unless a time falls somewhere.
std::vector<int> TimeOrder(const TMessungInfo& m) {
    std::vector<int> order(m.RowCount());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps rows with equal times in table order; sorting is skipped when the table
    // already is in order.
    if (!m.TimesInOrder())
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return m.GetTime(a) < m.GetTime(b); });
    return order;
}

// One channel as line segments in device pixels: where several rows fall into one pixel
// column it draws their first, lowest, highest and last value, so a million rows cost a
// few thousand segments and a single spike keeps its stroke.
QVector<QLineF> CurveSegments(const TMessungInfo& m, const std::vector<int>& order, int channel,
                              const Range& x, const Range& y, const QRectF& plot) {
    QVector<QLineF> lines;
    const double xFactor = plot.width() / x.size();
    const double yFactor = plot.height() / y.size();
    // Values are in tenths and are turned into axis units before scaling.
    const auto yOf = [&](qint32 tenths) {
        return plot.bottom() - (tenths / 10.0 - y.lower) * yFactor;
    };
    bool open = false;
    QPointF previous;
    // Joins each new point to the previous one, so the segments form one continuous polyline.
    const auto to = [&](QPointF p) {
        if (open) lines.append(QLineF(previous, p));
        previous = p;
        open = true;
    };
    long long column = 0;
    int rows = 0;
    double firstX = 0;
    qint32 first = 0, last = 0, low = 0, high = 0;
    // A lone row keeps its exact x; several rows share the column centre. Rows at px 10.2, 10.7
    // and 10.9 with values 5, 9 and 1 become points at x 10.5 for 5, 1, 9, 1 (first, low, high,
    // last).
    const auto flush = [&] {
        if (rows == 1) {
            to({firstX, yOf(first)});
        } else if (rows > 1) {
            const double cx = column + 0.5;
            to({cx, yOf(first)});
            to({cx, yOf(low)});
            to({cx, yOf(high)});
            to({cx, yOf(last)});
        }
        rows = 0;
    };
    for (int row : order) {
        const double px = plot.left() + (m.GetTime(row) / 1000.0 - x.lower) * xFactor;
        const auto c = static_cast<long long>(std::floor(px));
        const qint32 v = m.GetValue(row, channel);
        // Rows in time order give rising columns, so the rows of one column arrive one after
        // another.
        if (rows > 0 && c == column) {
            low = std::min(low, v);
            high = std::max(high, v);
            last = v;
            ++rows;
            continue;
        }
        flush();
        column = c;
        firstX = px;
        first = last = low = high = v;
        rows = 1;
    }
    flush();
    return lines;
}
} // namespace

QImage MeasurementChartPicture(const TMessungInfo& m, QSize size, double scale) {
    // Without channels no value can be read, so the rows are ignored and the default axes are
    // used.
    const int rows = m.ChannelCount() > 0 ? m.RowCount() : 0;
    // The axes span every row; without rows both run from 0 to 10.
    Range x, y;
    if (rows > 0) {
        quint32 tLow = m.GetTime(0), tHigh = tLow;
        qint32 vLow = m.GetValue(0, 0), vHigh = vLow;
        for (int r = 0; r < rows; ++r) {
            tLow = std::min(tLow, m.GetTime(r));
            tHigh = std::max(tHigh, m.GetTime(r));
            for (int c = 0; c < m.ChannelCount(); ++c) {
                vLow = std::min(vLow, m.GetValue(r, c));
                vHigh = std::max(vHigh, m.GetValue(r, c));
            }
        }
        // Times are converted from milliseconds to seconds and values from tenths to whole units.
        x = Widened(tLow / 1000.0, tHigh / 1000.0);
        y = Widened(vLow / 10.0, vHigh / 10.0);
    }
    const Ticks xTicks = NiceTicks(x);
    const Ticks yTicks = NiceTicks(y);
    // The user's decimal point, without group separators, as the page's axes write them.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const auto label = [&](double v, int decimals) { return locale.toString(v, 'f', decimals); };

    // The pixel size is `size` times `scale`: 900 by 480 at 2.5 gives 2250 by 1200; the painter's
    // scale keeps the layout in `size` units.
    QImage picture(QSize(qRound(size.width() * scale), qRound(size.height() * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(scale, scale);

    // Layout in the picture's own units: title on top, the value axis' labels and caption
    // on the left, the time axis' below.
    const QFont font;
    const QFontMetricsF fm(font);
    const QString xCaption = ChartPictureTexts::tr("Zeit [s]");
    const QString yCaption = ChartPictureTexts::tr("Temperatur [°C]");
    constexpr double kPadding = 5, kTickIn = 5, kSubTickIn = 2;
    double yLabelWidth = 0;
    for (double v : yTicks.major)
        yLabelWidth = std::max(yLabelWidth, fm.horizontalAdvance(label(v, yTicks.decimals)));
    const double lastXLabel =
        xTicks.major.empty() ? 0
                             : fm.horizontalAdvance(label(xTicks.major.back(), xTicks.decimals));
    // Room for the title line with extra space below it.
    const double top = kPadding + fm.height() + 3 * kPadding;
    // Room for the rotated value caption, then the widest value label.
    const double left = kPadding + fm.height() + kPadding + yLabelWidth + kPadding;
    const double bottom =
        size.height() - (kPadding + fm.height() + kPadding + fm.height() + kPadding);
    // At least 15 on the right, or half the last time label plus padding, so the label centred on
    // the last tick is not cut off.
    const double right = size.width() - std::max(15.0, lastXLabel / 2 + kPadding);
    const QRectF plot(QPointF(left, top), QPointF(right, bottom));
    const auto xOf = [&](double v) {
        return plot.left() + (v - x.lower) / x.size() * plot.width();
    };
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - y.lower) / y.size() * plot.height();
    };

    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, kPadding, size.width(), fm.height()), Qt::AlignCenter, m.Title);

    // Grid first (zero drawn solid), the curves over it, the axes over both.
    const QColor gridColour(200, 200, 200);
    const auto gridPen = [&](double v) {
        // The exact comparison works because ticks are k times the step, and k = 0 gives exactly
        // 0.
        return QPen(gridColour, 1, v == 0 ? Qt::SolidLine : Qt::DotLine);
    };
    for (double v : xTicks.major) {
        p.setPen(gridPen(v));
        p.drawLine(QLineF(xOf(v), plot.top(), xOf(v), plot.bottom()));
    }
    for (double v : yTicks.major) {
        p.setPen(gridPen(v));
        p.drawLine(QLineF(plot.left(), yOf(v), plot.right(), yOf(v)));
    }

    if (rows > 0) {
        p.save();
        // Curves in device pixels, so each pixel column of the picture gets its extremes.
        p.resetTransform();
        const QRectF devicePlot(plot.topLeft() * scale, plot.bottomRight() * scale);
        // The clip is widened by `scale` on every side, so curves lying on the plot's edge keep
        // their full stroke.
        p.setClipRect(devicePlot.adjusted(-scale, -scale, scale, scale));
        const std::vector<int> order = TimeOrder(m);
        for (int c = 0; c < m.ChannelCount(); ++c) {
            p.setPen(QPen(ChannelColor(c), 2 * scale));
            p.drawLines(CurveSegments(m, order, c, x, y, devicePlot));
        }
        p.restore();
    }

    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QLineF(plot.bottomLeft(), plot.bottomRight()));
    p.drawLine(QLineF(plot.bottomLeft(), plot.topLeft()));
    // Ticks point inward from the axes, sub ticks shorter than major ones.
    for (double v : xTicks.minor)
        p.drawLine(QLineF(xOf(v), plot.bottom(), xOf(v), plot.bottom() - kSubTickIn));
    for (double v : yTicks.minor)
        p.drawLine(QLineF(plot.left(), yOf(v), plot.left() + kSubTickIn, yOf(v)));
    for (double v : xTicks.major) {
        p.drawLine(QLineF(xOf(v), plot.bottom(), xOf(v), plot.bottom() - kTickIn));
        // A 200 wide box centred on the tick centres the label under it.
        p.drawText(QRectF(xOf(v) - 100, plot.bottom() + kPadding, 200, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, label(v, xTicks.decimals));
    }
    for (double v : yTicks.major) {
        p.drawLine(QLineF(plot.left(), yOf(v), plot.left() + kTickIn, yOf(v)));
        p.drawText(QRectF(plot.left() - kPadding - yLabelWidth, yOf(v) - fm.height() / 2,
                          yLabelWidth, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label(v, yTicks.decimals));
    }
    p.drawText(
        QRectF(plot.left(), plot.bottom() + 2 * kPadding + fm.height(), plot.width(), fm.height()),
        Qt::AlignHCenter | Qt::AlignTop, xCaption);
    p.save();
    // After rotating about the plot's bottom left corner the caption runs upward along the plot's
    // height.
    p.translate(kPadding, plot.bottom());
    p.rotate(-90);
    p.drawText(QRectF(0, 0, plot.height(), fm.height()), Qt::AlignHCenter | Qt::AlignTop, yCaption);
    p.restore();
    return picture;
}
