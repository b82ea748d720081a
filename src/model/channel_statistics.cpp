/*
 * Computes per-channel statistics of a measurement and prints them as text or JSON.
 * ComputeStatistics sorts the row indices by time once, then walks them in that order for each
 * channel, tracking the extremes and integrating the straight-line curve between rows: by the
 * trapezoid rule for the mean, exactly for the variance, and by Gauss–Legendre quadrature for the
 * Arrhenius term of the mean kinetic temperature. With a non-empty band it also totals the time
 * inside, above and below the band, and replays the sorted rows through an ExcursionWatcher to
 * count excursions. StatisticsText and StatisticsJson format a vector from ComputeStatistics and
 * look up each entry's channel name in the same measurement.
 */
#include "model/channel_statistics.h"

#include "model/messung_info.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kGasConstant = 8.314462618; // J/(mol K)

// exp(−Ea/RT) averaged along the straight line from a to b °C (5-point Gauss–Legendre: the
// curve of a segment is smooth, and its integral has no closed form).
double arrheniusMean(double a, double b, double ea) {
    // A flat segment has one temperature, so the mean is that single term; the quadrature below
    // would give the same up to rounding.
    if (a == b) return std::exp(-ea / (a + 273.15));
    static constexpr double x[] = {0.0, 0.5384693101056831, 0.9061798459386640};
    static constexpr double w[] = {0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
    const double mid = (a + b) / 2, half = (b - a) / 2;
    double sum = w[0] * std::exp(-ea / (mid + 273.15));
    // The nodes are symmetric, so each non-zero node is used at mid + half·x and at mid − half·x
    // with the same weight.
    for (int i = 1; i < 3; ++i)
        sum += w[i] * (std::exp(-ea / (mid + half * x[i] + 273.15)) +
                       std::exp(-ea / (mid - half * x[i] + 273.15)));
    // The five weights add up to 2, the length of the interval [−1, 1], so halving turns the
    // weighted sum into the segment's mean.
    return sum / 2;
}

double rounded(double v) {
    // Two decimal places, e.g. 21.456 → round(2145.6) = 2146 → 21.46.
    return std::round(v * 100.0) / 100.0;
}

} // namespace

std::vector<ChannelStatistics> ComputeStatistics(const TMessungInfo& m, const ToleranceBand* band,
                                                 double activationEnergy) {
    std::vector<ChannelStatistics> result;
    const int n = m.RowCount();
    // No rows, no entries: this also keeps order[0] below in range.
    if (n == 0) return result;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so rows with the same time keep their stored order.
    std::stable_sort(order.begin(), order.end(),
                     [&m](int a, int b) { return m.GetTime(a) < m.GetTime(b); });
    // Ea/R in kelvin; the default 83144 J/mol gives about 10000 K.
    const double ea = activationEnergy / kGasConstant; // in kelvin
    for (int c = 0; c < m.ChannelCount(); ++c) {
        ChannelStatistics s;
        s.channel = c;
        s.rows = n;
        // Cells are signed tenths, e.g. 215 → 21.5 °C and −50 → −5.0 °C.
        const auto value = [&](int row) { return CellValue(m.RowData(row)[1 + c]) / 10.0; };
        const auto time = [&](int row) { return m.RowData(row)[0]; };
        // Seeded from the earliest row; the strict comparisons below keep the first row that
        // reaches each extreme.
        s.min = s.max = value(order[0]);
        s.minMs = s.maxMs = time(order[0]);
        double integral = 0, arrhenius = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const double v = value(order[i]);
            if (v < s.min) {
                s.min = v;
                s.minMs = time(order[i]);
            }
            if (v > s.max) {
                s.max = v;
                s.maxMs = time(order[i]);
            }
            // The last row starts no segment.
            if (i + 1 == order.size()) break;
            const double w = value(order[i + 1]);
            const double d = static_cast<double>(time(order[i + 1]) - time(order[i]));
            // Trapezoid: 1000 ms rising from 20 to 22 °C adds 1000·21 = 21000, later divided by
            // the total duration.
            integral += d * (v + w) / 2;
            arrhenius += d * arrheniusMean(v, w, ea);
        }
        s.durationMs = time(order.back()) - time(order.front());
        // All rows at one time (a single row included) leave no duration to divide by, so plain
        // averages over the rows are used instead.
        if (s.durationMs == 0) {
            // One instant: its value is all there is.
            double sum = 0;
            for (const int r : order)
                sum += value(r);
            s.mean = s.meanKinetic = sum / n;
            double squares = 0;
            for (const int r : order)
                squares += (value(r) - s.mean) * (value(r) - s.mean);
            s.standardDeviation = std::sqrt(squares / n);
        } else {
            const double T = static_cast<double>(s.durationMs);
            s.mean = integral / T;
            double variance = 0;
            for (std::size_t i = 0; i + 1 < order.size(); ++i) {
                // The square of a straight line from a to b, integrated.
                const double a = value(order[i]) - s.mean, b = value(order[i + 1]) - s.mean;
                const double d = static_cast<double>(time(order[i + 1]) - time(order[i]));
                // The integral over a segment of the squared straight line from a to b is d·(a² +
                // ab + b²)/3; e.g. a = 1, b = −1 over 3000 ms adds 1000.
                variance += d * (a * a + a * b + b * b) / 3;
            }
            s.standardDeviation = std::sqrt(std::max(0.0, variance / T));
            // arrhenius/T is the time mean of exp(−Ea/RT); at a constant 25 °C it is
            // exp(−ea/298.15), whose negative logarithm is ea/298.15, so the result is 298.15 −
            // 273.15 = 25.
            s.meanKinetic = ea / -std::log(arrhenius / T) - 273.15;
        }
        // Each row's state holds until the next row, so the last row adds no time; rows where the
        // band does not reach count in none of the three totals, which can then add up to less
        // than durationMs.
        if (band && !band->IsEmpty()) {
            quint64 inside = 0, above = 0, below = 0;
            for (std::size_t i = 0; i + 1 < order.size(); ++i) {
                const quint32 t = time(order[i]);
                const auto edges = band->At(t);
                if (!edges) continue;
                const quint64 d = time(order[i + 1]) - t;
                // Compared in tenths, the unit of the band's edges.
                const double tenths = CellValue(m.RowData(order[i])[1 + c]);
                if (tenths > edges->upper)
                    above += d;
                else if (tenths < edges->lower)
                    below += d;
                else
                    inside += d;
            }
            s.insideMs = inside;
            s.aboveMs = above;
            s.belowMs = below;
        }
        result.push_back(s);
    }
    // The watcher sees the rows in time order; result holds one entry per channel in channel
    // order, so e.channel indexes it directly.
    if (band && !band->IsEmpty()) {
        ExcursionWatcher watcher(*band, m.ChannelCount());
        for (const int r : order)
            watcher.Feed(m.RowData(r));
        for (const Excursion& e : watcher.Excursions()) {
            ChannelStatistics& s = result[static_cast<std::size_t>(e.channel)];
            ++s.excursions;
            // The length runs from the first to the last row outside, so an excursion of one row
            // adds 0 ms.
            s.excursionMs += e.endMs - e.startMs;
        }
    }
    return result;
}

QString StatisticsText(const TMessungInfo& m, const std::vector<ChannelStatistics>& stats) {
    // The default QLocale is the user's, which sets decimal separators.
    const QLocale locale;
    const auto degrees = [&](double v) { return locale.toString(v, 'f', 1); };
    const auto seconds = [&](quint64 ms) {
        return locale.toString(static_cast<double>(ms) / 1000.0, 'f', 1);
    };
    QStringList lines;
    for (const ChannelStatistics& s : stats) {
        QString line =
            QCoreApplication::translate("ChannelStatistics",
                                        "%1: min. %2 °C (%3 s), max. %4 °C (%5 s), Mittel %6 °C, "
                                        "Standardabw. %7 K, MKT %8 °C")
                .arg(m.GetChannel(s.channel)->Name, degrees(s.min), seconds(s.minMs),
                     degrees(s.max), seconds(s.maxMs), degrees(s.mean),
                     locale.toString(s.standardDeviation, 'f', 2), degrees(s.meanKinetic));
        // Tests whether the optional holds a value, not whether it is non-zero: with a band, zero
        // time inside is still printed.
        if (s.insideMs)
            line += QCoreApplication::translate(
                        "ChannelStatistics",
                        "; im Band %1 s, darüber %2 s, darunter %3 s, %4 Abweichungen (%5 s)")
                        .arg(seconds(*s.insideMs), seconds(*s.aboveMs), seconds(*s.belowMs))
                        .arg(s.excursions)
                        .arg(seconds(s.excursionMs));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QJsonArray StatisticsJson(const TMessungInfo& m, const std::vector<ChannelStatistics>& stats) {
    QJsonArray array;
    for (const ChannelStatistics& s : stats) {
        QJsonObject o;
        o[QLatin1String("Channel")] = s.channel;
        o[QLatin1String("Name")] = m.GetChannel(s.channel)->Name;
        o[QLatin1String("Min")] = rounded(s.min);
        // Times go out as qint64, a type QJsonValue accepts, rather than as unsigned integers.
        o[QLatin1String("MinTime")] = static_cast<qint64>(s.minMs);
        o[QLatin1String("Max")] = rounded(s.max);
        o[QLatin1String("MaxTime")] = static_cast<qint64>(s.maxMs);
        o[QLatin1String("Mean")] = rounded(s.mean);
        o[QLatin1String("StandardDeviation")] = rounded(s.standardDeviation);
        o[QLatin1String("MeanKineticTemperature")] = rounded(s.meanKinetic);
        o[QLatin1String("Duration")] = static_cast<qint64>(s.durationMs);
        // The band keys appear only when ComputeStatistics had a non-empty band.
        if (s.insideMs) {
            o[QLatin1String("InsideBand")] = static_cast<qint64>(*s.insideMs);
            o[QLatin1String("AboveBand")] = static_cast<qint64>(*s.aboveMs);
            o[QLatin1String("BelowBand")] = static_cast<qint64>(*s.belowMs);
            o[QLatin1String("Excursions")] = s.excursions;
            o[QLatin1String("ExcursionTime")] = static_cast<qint64>(s.excursionMs);
        }
        array.append(o);
    }
    return array;
}
