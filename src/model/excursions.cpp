/*
 * Builds the tolerance band from a reference and finds where measurement channels leave it.
 * ToleranceBand keeps each reference row's lower and upper limit sorted by time, and At
 * interpolates linearly between neighbouring rows. ExcursionWatcher is fed rows in turn; per
 * channel it opens an excursion at the first row outside, moves its end and peak on while rows
 * stay outside, and closes it at the next row inside or without band. FindExcursions replays a
 * whole measurement through a watcher, and ExcursionTexts formats the results.
 */
#include "model/excursions.h"

#include "model/referenz_info.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

ToleranceBand::ToleranceBand(const TReferenzInfo& reference) {
    // A reference with fewer than three channels gives an empty band, for which At answers nothing
    // everywhere.
    if (reference.ChannelCount() < 3) return;
    points_.reserve(reference.RowCount());
    for (int r = 0; r < reference.RowCount(); ++r) {
        // A negative deviation read from a file would turn the band over; it is drawn
        // between the same two lines either way.
        const qint64 a = reference.LowerLimit(r);
        const qint64 b = reference.UpperLimit(r);
        points_.push_back({reference.GetTime(r), static_cast<double>(std::min(a, b)),
                           static_cast<double>(std::max(a, b))});
    }
    // At finds times by binary search, which needs this order; stable keeps rows of one time in
    // their stored order.
    std::stable_sort(points_.begin(), points_.end(),
                     [](const Point& a, const Point& b) { return a.ms < b.ms; });
}

std::optional<ToleranceBand::Edges> ToleranceBand::At(quint32 ms) const {
    const auto byTime = [](const Point& p, quint32 t) { return p.ms < t; };
    const auto first = std::lower_bound(points_.begin(), points_.end(), ms, byTime);
    // An exact hit spans every reference row at that time.
    if (first != points_.end() && first->ms == ms) {
        Edges e{first->lower, first->upper};
        for (auto p = first + 1; p != points_.end() && p->ms == ms; ++p) {
            e.lower = std::min(e.lower, p->lower);
            e.upper = std::max(e.upper, p->upper);
        }
        return e;
    }
    // Before the first or after the last reference time there is no band.
    if (first == points_.begin() || first == points_.end()) return std::nullopt;
    const Point& a = *(first - 1);
    const Point& b = *first;
    // a.ms < ms < b.ms here, so the divisor is never zero; e.g. lower 200 at 0 ms and 220 at 1000
    // ms give 205 at 250 ms.
    const double f = static_cast<double>(ms - a.ms) / static_cast<double>(b.ms - a.ms);
    return Edges{a.lower + (b.lower - a.lower) * f, a.upper + (b.upper - a.upper) * f};
}

ExcursionWatcher::ExcursionWatcher(ToleranceBand band, int channels)
    : band_(std::move(band)), current_(static_cast<std::size_t>(std::max(channels, 0)), -1) {}

const Excursion* ExcursionWatcher::Current(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(current_.size())) return nullptr;
    const int i = current_[channel];
    return i < 0 ? nullptr : &excursions_[i];
}

void ExcursionWatcher::Feed(const quint32* row) {
    // These lists describe only the newest row.
    justLeft_.clear();
    justReturned_.clear();
    ++rowsFed_;
    const quint32 ms = row[0];
    const auto edges = band_.At(ms);
    for (int c = 0; c < static_cast<int>(current_.size()); ++c) {
        // Positive above the band, negative below, zero inside or where the band does not reach,
        // so a row without band closes an excursion.
        double beyond = 0;
        if (edges) {
            const double v = CellValue(row[c + 1]);
            if (v > edges->upper)
                beyond = v - edges->upper;
            else if (v < edges->lower)
                beyond = v - edges->lower;
        }
        int& open = current_[c];
        if (beyond == 0) {
            if (open >= 0) {
                excursions_[open].open = false;
                open = -1;
                justReturned_.push_back(c);
            }
            continue;
        }
        if (open < 0) {
            // The index is taken before push_back, so it names the new entry; start, end and peak
            // time all begin at this row.
            open = static_cast<int>(excursions_.size());
            excursions_.push_back({c, ms, ms, true, beyond, ms});
            justLeft_.push_back(c);
            continue;
        }
        Excursion& e = excursions_[open];
        e.endMs = ms;
        // Strictly farther only, so the first row reaching the peak keeps it.
        if (std::abs(beyond) > std::abs(e.peak)) {
            e.peak = beyond;
            e.peakMs = ms;
        }
    }
}

std::vector<Excursion> FindExcursions(const TMessungInfo& m, const ToleranceBand& band) {
    if (band.IsEmpty()) return {};
    ExcursionWatcher watcher(band, m.ChannelCount());
    for (int r = 0; r < m.RowCount(); ++r)
        watcher.Feed(m.RowData(r));
    return std::move(watcher).TakeExcursions();
}

QString ExcursionTexts::Elapsed(quint32 ms) {
    const quint32 s = ms / 1000;
    // Hours are not wrapped at 24: 3723000 ms → "01:02:03", 360000000 ms → "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString ExcursionTexts::Deviation(double peakTenths) {
    // The sign goes into the wording, the number shows the distance in degrees to two places.
    const QString degrees = QLocale().toString(std::abs(peakTenths) / 10.0, 'f', 2);
    return peakTenths > 0 ? tr("%1 °C über dem Band").arg(degrees)
                          : tr("%1 °C unter dem Band").arg(degrees);
}

QString ExcursionTexts::Line(const Excursion& e, const QString& channelName) {
    const QString end = e.open ? tr("%1 (noch außerhalb)").arg(Elapsed(e.endMs)) : Elapsed(e.endMs);
    return tr("%1: %2 bis %3, %4").arg(channelName, Elapsed(e.startMs), end, Deviation(e.peak));
}

qint64 ExcursionTexts::WholeTenths(double peakTenths) {
    // Rounded away from zero: 14.2 → 15, −0.3 → −1.
    const qint64 whole = static_cast<qint64>(std::ceil(std::abs(peakTenths)));
    return peakTenths < 0 ? -whole : whole;
}
