/*
 * Draws one channel of a measurement straight from its row table as a QCustomPlot plottable,
 * without copying the points. TRowCurve::sync takes in rows appended since the last call: it
 * widens the running value and time extremes, extends the RowPyramid of block minima and maxima,
 * and switches to an index order once a time runs backwards. Every read path (pointCount, point,
 * getKeyRange, getValueRange) calls sync first. columns() groups the visible rows by pixel column
 * with firstAtColumn and gets each column's extremes from the pyramid or by walking the order.
 * linePoints turns the columns into one stroke each and cuts the lines to neighbours outside the
 * view; draw and selectTest both work from it.
 */
#include "views/row_curve.h"

#include "model/messung_info.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

// ---------------------------------------------------------------- pyramid

namespace {
// Rows covered by one block at a level: kBaseRows times kFanout to the power of the level, so 16,
// 64, 256 and so on up to 16 * 4^5 = 16384 at level 5.
constexpr int blockRows(int level) {
    int rows = RowPyramid::kBaseRows;
    for (int i = 0; i < level; ++i)
        rows *= RowPyramid::kFanout;
    return rows;
}
} // namespace

// Releases the memory as well, so bytes() drops with it; the next extend() builds again from row
// 0.
void RowPyramid::clear() {
    rows_ = 0;
    for (auto& level : levels_) {
        level.clear();
        level.shrink_to_fit();
    }
}

void RowPyramid::extend(const TMessungInfo& m, int channel) {
    const int rows = m.RowCount();
    // Nothing to add when no rows arrived; fewer rows than before are not handled here,
    // TRowCurve::sync rebuilds instead.
    if (rows <= rows_) return;
    const std::size_t stride = static_cast<std::size_t>(m.RowStride());
    // Column 0 of each row holds the time, so channel c sits at c + 1, and row r of the channel at
    // table + r * stride.
    const quint32* table = m.RowTable().data() + channel + 1;
    if (rows_ == 0) {
        // Built whole (a file opened): exactly the blocks there are, no room to grow into.
        for (int level = 0; level < kLevels; ++level)
            levels_[level].reserve(2 * static_cast<std::size_t>(rows / blockRows(level)));
    }
    // Finest level straight from the rows, each coarser one from the level below.
    std::vector<qint32>& base = levels_[0];
    // Resumes at the first block not yet stored (two entries per block) and stops before a partial
    // block: with 40 rows, blocks 0 and 1 are built and rows 32..39 wait for a later call.
    for (int b = static_cast<int>(base.size() / 2); (b + 1) * kBaseRows <= rows; ++b) {
        const quint32* cell = table + static_cast<std::size_t>(b) * kBaseRows * stride;
        qint32 low = CellValue(*cell), high = low;
        for (int r = 1; r < kBaseRows; ++r) {
            const qint32 v = CellValue(cell[r * stride]);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        base.push_back(low);
        base.push_back(high);
    }
    for (int level = 1; level < kLevels; ++level) {
        const std::vector<qint32>& below = levels_[level - 1];
        std::vector<qint32>& here = levels_[level];
        // A coarser block needs all kFanout blocks below it: 9 level-0 blocks give 2 level-1
        // blocks, and the ninth waits.
        for (std::size_t b = here.size() / 2; (b + 1) * kFanout * 2 <= below.size(); ++b) {
            const qint32* part = below.data() + b * kFanout * 2;
            // Lows and highs are kept apart: a coarse low is the least of the finer lows, a coarse
            // high the greatest of the finer highs.
            qint32 low = part[0], high = part[1];
            for (int i = 1; i < kFanout; ++i) {
                low = std::min(low, part[2 * i]);
                high = std::max(high, part[2 * i + 1]);
            }
            here.push_back(low);
            here.push_back(high);
        }
    }
    // Counts every row as covered, although the tail of a partial block sits in no level; range()
    // never reads a block past `last`, so such rows are only read singly.
    rows_ = rows;
}

void RowPyramid::range(const TMessungInfo& m, int channel, int first, int last, qint32& low,
                       qint32& high) const {
    // Min/max identities, so any value replaces them; with first == last they come back unchanged.
    low = std::numeric_limits<qint32>::max();
    high = std::numeric_limits<qint32>::min();
    const std::size_t stride = static_cast<std::size_t>(m.RowStride());
    const quint32* table = m.RowTable().data() + channel + 1;
    // Units of `size` rows at `level` (-1: single rows); the ragged ends are read at the
    // finer level, the middle at the coarser one, as far up as whole blocks fit.
    const auto scan = [&](int level, int from, int to) {
        if (level < 0) {
            for (int r = from; r < to; ++r) {
                const qint32 v = CellValue(table[static_cast<std::size_t>(r) * stride]);
                low = std::min(low, v);
                high = std::max(high, v);
            }
            return;
        }
        const int size = blockRows(level);
        const qint32* blocks = levels_[level].data();
        // `from` and `to` are multiples of `size` here, so each block read lies wholly inside the
        // run.
        for (int b = from / size; b < to / size; ++b) {
            low = std::min(low, blocks[2 * b]);
            high = std::max(high, blocks[2 * b + 1]);
        }
    };
    int level = -1;
    // Climbs a level while whole blocks of the next size fit. For rows [5, 300): rows 5..15 and
    // 288..299 are read singly, level-0 blocks for 16..63 and 256..287, then for size 256 inner ==
    // outer == 256, so rows 64..255 are read as three level-1 blocks.
    while (first < last) {
        // kLevels caps the climb; at the top level the whole remaining middle is scanned there.
        if (level + 1 < kLevels) {
            const int size = blockRows(level + 1);
            // `first` rounded up and `last` rounded down to a multiple of `size`, e.g. 5 and 300
            // give 16 and 288 for size 16.
            const int inner = (first + size - 1) / size * size;
            const int outer = last / size * size;
            if (inner < outer) {
                scan(level, first, inner);
                scan(level, outer, last);
                first = inner;
                last = outer;
                ++level;
                continue;
            }
        }
        scan(level, first, last);
        break;
    }
}

// Counts capacity, not size, since reserved but unused room is held too.
std::size_t RowPyramid::bytes() const {
    std::size_t total = 0;
    for (const auto& level : levels_)
        total += level.capacity() * sizeof(qint32);
    return total;
}

// ---------------------------------------------------------------- data view

int TRowCurveData::size() const {
    return curve_.pointCount();
}

QCPGraphData TRowCurveData::const_iterator::operator*() const {
    // Built anew on each dereference through point(), which syncs the curve, so iterators see rows
    // appended after they were made.
    return curve_->point(index_);
}

// ---------------------------------------------------------------- curve

TRowCurve::TRowCurve(QCPAxis* keyAxis, QCPAxis* valueAxis, const TMessungInfo* measurement,
                     int channel)
    : QCPAbstractPlottable(keyAxis, valueAxis) {
    // setSource rebuilds, so a new curve has synced its rows before it is first drawn.
    setSource(measurement, channel);
}

void TRowCurve::setSource(const TMessungInfo* measurement, int channel) {
    measurement_ = measurement;
    channel_ = channel;
    rebuild();
}

// Only changes keys as they are read; times are kept in raw milliseconds, so nothing needs
// rebuilding.
void TRowCurve::setKeyOffset(double seconds) {
    keyOffset_ = seconds;
}

bool TRowCurve::usable() const {
    return !suspended_ && measurement_ && channel_ >= 0 && channel_ < measurement_->ChannelCount();
}

// Leaves usable() false, so sync() does nothing until rebuild() clears suspended_.
void TRowCurve::suspend() {
    suspended_ = true;
    pyramid_.clear();
    order_.clear();
    synced_ = 0;
}

void TRowCurve::rebuild() {
    suspended_ = false;
    pyramid_.clear();
    order_.clear();
    // Unlike suspend(), also gives back the order's memory, since the rows may now be in order.
    order_.shrink_to_fit();
    synced_ = 0;
    sync();
}

// const with mutable state, so const read paths can bring the derived data up to date.
void TRowCurve::sync() const {
    if (!usable()) {
        // With no usable source the curve reports no points.
        synced_ = 0;
        return;
    }
    const TMessungInfo& m = *measurement_;
    const int rows = m.RowCount();
    if (rows < synced_) {
        // Rows went: nothing derived from them holds any more.
        const_cast<TRowCurve*>(this)->rebuild();
        return;
    }
    if (rows == synced_) return;
    const std::size_t stride = static_cast<std::size_t>(m.RowStride());
    const quint32* table = m.RowTable().data();
    const int from = synced_;
    bool fallen = false;
    for (int r = from; r < rows; ++r) {
        const quint32* row = table + static_cast<std::size_t>(r) * stride;
        const qint32 v = CellValue(row[channel_ + 1]);
        // Row 0 seeds the extremes and the last time; a resumed sync always starts past row 0 and
        // only widens them.
        if (r == 0) {
            low_ = high_ = v;
            timeLow_ = timeHigh_ = lastTime_ = row[0];
            continue;
        }
        low_ = std::min(low_, v);
        high_ = std::max(high_, v);
        timeLow_ = std::min(timeLow_, row[0]);
        timeHigh_ = std::max(timeHigh_, row[0]);
        // Checked only while order_ is empty: once an order exists, new rows are inserted into it
        // below instead. lastTime_ outlives each call, so a drop across two syncs is caught too.
        if (row[0] < lastTime_ && order_.empty()) fallen = true;
        lastTime_ = row[0];
    }
    pyramid_.extend(m, channel_);
    const auto earlier = [table, stride](int a, int b) {
        return table[static_cast<std::size_t>(a) * stride] <
               table[static_cast<std::size_t>(b) * stride];
    };
    // Sorting all indices by time; stable_sort keeps rows of equal time in row order, e.g. times
    // 0, 10, 5 give the order 0, 2, 1.
    if (fallen) {
        // Times out of order: from now on the rows are walked in key order.
        order_.resize(rows);
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(), earlier);
    } else if (!order_.empty()) {
        // upper_bound puts each new row after all rows of equal or earlier time, matching the
        // stable sort; each insert shifts the tail of the vector.
        for (int r = from; r < rows; ++r)
            order_.insert(std::upper_bound(order_.begin(), order_.end(), r, earlier), r);
    }
    synced_ = rows;
}

int TRowCurve::pointCount() const {
    sync();
    return synced_;
}

quint32 TRowCurve::timeAt(int index) const {
    // `index` is in key order; rowOf maps it to the table row.
    return measurement_->RowData(rowOf(index))[0];
}

qint32 TRowCurve::valueAt(int index) const {
    return CellValue(measurement_->RowData(rowOf(index))[channel_ + 1]);
}

QCPGraphData TRowCurve::point(int index) const {
    sync();
    // Key in seconds from milliseconds plus the offset; value from tenths of a degree.
    return {keyOf(index), valueAt(index) / 10.0};
}

bool TRowCurve::valueExtent(qint32& low, qint32& high) const {
    // pointCount syncs, so low_ and high_ cover every row.
    if (pointCount() == 0) return false;
    low = low_;
    high = high_;
    return true;
}

std::size_t TRowCurve::bytes() const {
    return pyramid_.bytes() + order_.capacity() * sizeof(int);
}

void TRowCurve::extremes(int first, int last, qint32& low, qint32& high) const {
    // With no order, key-order indices are rows and the pyramid answers; otherwise a run of
    // indices is scattered over the rows and each is read through order_.
    if (order_.empty()) {
        pyramid_.range(*measurement_, channel_, first, last, low, high);
        return;
    }
    low = std::numeric_limits<qint32>::max();
    high = std::numeric_limits<qint32>::min();
    for (int i = first; i < last; ++i) {
        const qint32 v = valueAt(i);
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

// Relies on `reached` being false and then true along the indices. For from 0, to 100, guess 40
// not reached: from becomes 41, 42 not reached gives 43, 45 not reached gives 46, 50 reached sets
// to = 50, then [46, 50) is halved.
int TRowCurve::firstAtColumn(int from, int to, double pixel, int guess) const {
    // Keys rise with the index, and pixel positions with the keys.
    const auto reached = [&](int index) {
        return std::floor(mKeyAxis->coordToPixel(keyOf(index))) >= pixel;
    };
    // The guess counts only strictly inside the range, so the default -1 goes straight to halving.
    if (guess > from && guess < to) {
        // Widening steps away from the guess until the answer is bracketed.
        int step = 1;
        if (reached(guess)) {
            to = guess;
            while (to - step > from && reached(to - step)) {
                to -= step;
                step *= 2;
            }
            from = std::max(from, to - step);
        } else {
            from = guess + 1;
            while (from + step < to && !reached(from + step)) {
                from += step + 1;
                step *= 2;
            }
            to = std::min(to, from + step);
        }
    }
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (!reached(mid))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

std::vector<TRowCurve::Column> TRowCurve::columns() const {
    std::vector<Column> out;
    const int count = pointCount();
    if (count == 0 || !mKeyAxis || !mValueAxis) return out;
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QRect rect = keyAxis->axisRect()->rect();
    const bool horizontal = keyAxis->orientation() == Qt::Horizontal;
    const double left = horizontal ? rect.left() : rect.top();
    // One past the last pixel column, so the second firstAtColumn below gives the first row beyond
    // the view.
    const double right = horizontal ? rect.right() + 1 : rect.bottom() + 1;
    // Reversed or logarithmic key axes give no columns; linePoints then draws every point.
    if (keyAxis->rangeReversed() || keyAxis->scaleType() != QCPAxis::stLinear) return out;
    const int begin = firstAtColumn(0, count, left);
    const int end = firstAtColumn(begin, count, right);
    for (int i = begin; i < end;) {
        Column c;
        c.pixel = static_cast<int>(std::floor(keyAxis->coordToPixel(keyOf(i))));
        // Neighbouring columns hold about as many rows: the search starts there.
        const int next =
            firstAtColumn(i + 1, end, c.pixel + 1, i + (out.empty() ? 1 : out.back().rows));
        c.rows = next - i;
        c.firstIndex = i;
        c.first = valueAt(i);
        c.last = valueAt(next - 1);
        // With one or two rows, the first and last value are already the extremes.
        if (c.rows > 2)
            extremes(i, next, c.low, c.high);
        else
            std::tie(c.low, c.high) = std::minmax(c.first, c.last);
        out.push_back(c);
        i = next;
    }
    return out;
}

QVector<QPointF> TRowCurve::linePoints() const {
    QVector<QPointF> points;
    const int count = pointCount();
    if (count == 0 || !mKeyAxis || !mValueAxis) return points;
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPAxis* valueAxis = mValueAxis.data();
    // Takes values in tenths, as valueAt and the columns hold them.
    const auto at = [&](double key, double tenths) { return coordsToPixels(key, tenths / 10.0); };
    if (keyAxis->rangeReversed() || keyAxis->scaleType() != QCPAxis::stLinear) {
        // Not how the charts show time: every point, as it is.
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(at(keyOf(i), valueAt(i)));
        return points;
    }
    const std::vector<Column> cols = columns();
    const bool horizontal = keyAxis->orientation() == Qt::Horizontal;
    const auto columnPoint = [&](int pixel, qint32 tenths) {
        const double v = valueAxis->coordToPixel(tenths / 10.0);
        return horizontal ? QPointF(pixel, v) : QPointF(v, pixel);
    };
    points.reserve(static_cast<int>(cols.size()) * 2 + 2);
    // Where the line ended, so the next stroke starts at its nearer end.
    qint32 previous = 0; // value of the last point, tenths
    for (const Column& c : cols) {
        if (c.rows <= 2) {
            // Few rows: the points themselves, where they are.
            for (int i = c.firstIndex; i < c.firstIndex + c.rows; ++i)
                points.append(at(keyOf(i), valueAt(i)));
            previous = c.last;
            continue;
        }
        // One vertical stroke, begun at the end nearer to where the line comes from.
        const qint32 from = points.isEmpty() ? c.first : previous;
        // From 200 into a column spanning 150..300: 50 <= 100, so the stroke runs from 150 up to
        // 300 and the line leaves at 300.
        const bool upward = from - c.low <= c.high - from;
        points.append(columnPoint(c.pixel, upward ? c.low : c.high));
        points.append(columnPoint(c.pixel, upward ? c.high : c.low));
        previous = upward ? c.high : c.low;
    }
    // The lines into and out of the visible range, cut a little outside of it so that a
    // neighbour far away does not become a huge coordinate.
    const QRect rect = keyAxis->axisRect()->rect();
    const double low = (horizontal ? rect.left() : rect.top()) - 2;
    const double high = (horizontal ? rect.right() : rect.bottom()) + 3;
    const auto keyPixel = [horizontal](const QPointF& p) { return horizontal ? p.x() : p.y(); };
    // The point on the segment from outside to inside whose key pixel equals `edge`; f is clamped
    // so it never passes `inside`, and a segment of no key span returns `outside`.
    const auto cut = [&](const QPointF& outside, const QPointF& inside, double edge) {
        const double span = keyPixel(inside) - keyPixel(outside);
        if (span == 0) return outside;
        const double f = (edge - keyPixel(outside)) / span;
        return outside + (inside - outside) * std::clamp(f, 0.0, 1.0);
    };
    // The row just left of the first column; with no columns, the row before the first one at or
    // right of the left edge.
    const int before =
        cols.empty() ? firstAtColumn(0, count, low + 2) - 1 : cols.front().firstIndex - 1;
    const int after = cols.empty() ? before + 1 : cols.back().firstIndex + cols.back().rows;
    // No row in view: the line between the neighbours on both sides, cut at both edges, or nothing
    // when either is missing.
    if (cols.empty()) {
        if (before < 0 || after >= count) return points;
        const QPointF a = at(keyOf(before), valueAt(before));
        const QPointF b = at(keyOf(after), valueAt(after));
        points << cut(a, b, low) << cut(b, a, high);
        return points;
    }
    if (before >= 0) {
        const QPointF a = at(keyOf(before), valueAt(before));
        // A neighbour already within the margin is drawn where it is.
        points.prepend(keyPixel(a) < low ? cut(a, points.front(), low) : a);
    }
    if (after < count) {
        const QPointF b = at(keyOf(after), valueAt(after));
        points.append(keyPixel(b) > high ? cut(b, points.back(), high) : b);
    }
    return points;
}

void TRowCurve::draw(QCPPainter* painter) {
    if (!usable()) return;
    const QVector<QPointF> points = linePoints();
    // A single point makes no line, and an invisible pen draws nothing.
    if (points.size() < 2 || mPen.style() == Qt::NoPen) return;
    applyDefaultAntialiasingHint(painter);
    QPen pen = mPen;
    const bool vector = painter->modes().testFlag(QCPPainter::pmVectorized);
    // On screen a 1 px pen draws alike as a cosmetic one, only far faster.
    if (!vector && qFuzzyCompare(pen.widthF(), 1.0)) pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Loose lines only for solid pens on a cached screen painter; every other case strokes the
    // polyline.
    if (mParentPlot->plottingHints().testFlag(QCP::phFastPolylines) &&
        pen.style() == Qt::SolidLine && !vector &&
        !painter->modes().testFlag(QCPPainter::pmNoCaching)) {
        // Loose segments: stroking the joined line with its many turns costs fifty times as
        // much, and the caps of a wide pen close the corners anyway.
        QVector<QLineF> lines;
        lines.reserve(points.size() - 1);
        for (int i = 1; i < points.size(); ++i)
            lines.append(QLineF(points[i - 1], points[i]));
        painter->drawLines(lines);
    } else {
        painter->drawPolyline(points.constData(), points.size());
    }
}

void TRowCurve::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    // A horizontal line across the icon, one pixel below its middle.
    painter->drawLine(
        QLineF(rect.left(), rect.center().y() + 1, rect.right() + 5, rect.center().y() + 1));
}

double TRowCurve::selectTest(const QPointF& pos, bool onlySelectable, QVariant*) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || !usable() || !mKeyAxis || !mValueAxis)
        return -1;
    // Points outside the axis rect count as misses.
    if (!mKeyAxis->axisRect()->rect().contains(pos.toPoint())) return -1;
    const QVector<QPointF> points = linePoints();
    if (points.size() < 2) return -1;
    double best = std::numeric_limits<double>::max();
    // Distance to the nearest segment of the line as drawn, squared throughout and rooted once at
    // the end.
    for (int i = 1; i < points.size(); ++i)
        best = std::min(best, QCPVector2D(pos).distanceSquaredToLine(points[i - 1], points[i]));
    return std::sqrt(best);
}

QCPRange TRowCurve::getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const {
    foundRange = pointCount() > 0;
    if (!foundRange) return {};
    // Times in milliseconds become seconds, shifted by the key offset like every key.
    QCPRange range(timeLow_ / 1000.0 + keyOffset_, timeHigh_ / 1000.0 + keyOffset_);
    if ((inSignDomain == QCP::sdPositive && range.lower <= 0) ||
        (inSignDomain == QCP::sdNegative && range.upper >= 0))
        foundRange = false;
    return range;
}

QCPRange TRowCurve::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                  const QCPRange& inKeyRange) const {
    foundRange = false;
    const int count = pointCount();
    if (count == 0) return {};
    qint32 low = low_, high = high_;
    // A default QCPRange asks for the extent over all rows.
    if (inKeyRange != QCPRange()) {
        // Rows within the keys: their first and last index in key order.
        const auto firstWhere = [&](auto beyond) {
            int from = 0, to = count;
            while (from < to) {
                const int mid = from + (to - from) / 2;
                if (!beyond(keyOf(mid)))
                    from = mid + 1;
                else
                    to = mid;
            }
            return from;
        };
        // For keys 0, 1, 2, 3 and the range [1, 2], first is 1 and last is 3: indices 1 and 2.
        const int first = firstWhere([&](double key) { return key >= inKeyRange.lower; });
        const int last = firstWhere([&](double key) { return key > inKeyRange.upper; });
        if (first >= last) return {};
        extremes(first, last, low, high);
    }
    QCPRange range(low / 10.0, high / 10.0);
    // A range wholly on the wrong side of zero is reported as not found, though still returned.
    foundRange = !((inSignDomain == QCP::sdPositive && range.upper <= 0) ||
                   (inSignDomain == QCP::sdNegative && range.lower >= 0));
    return range;
}
