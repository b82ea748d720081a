/*
 * Answers value-at and min/max/mean questions for one channel along a measurement's curve. Update
 * builds a pyramid in levels_ when it is needed. Each level-1 node summarises 64 rows and the 64
 * segments that start at them, and each higher node summarises 64 nodes of the level below. rows_
 * and channels_ record what the pyramid was built for: more rows only extend it, while fewer rows
 * or a channel change rebuild it. Between finds its ends by binary search, interpolates the
 * partial segments at both ends, and lets reduce cover the rows and segments in between, taking
 * single items at the ragged edges and whole nodes elsewhere. Rows out of time order go to
 * BetweenByWalking, which visits every segment.
 */
#include "model/range_stats.h"

#include "model/messung_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A straight line through (t0, v0) and (t1, v1), evaluated at ms; callers keep t0 < t1. From (0,
// 10) to (100, 30), ms 25 gives 15.
double Lerp(double t0, double v0, double t1, double v1, double ms) {
    return v0 + (v1 - v0) / (t1 - t0) * (ms - t0);
}

// Rounds to nearest in the default rounding mode, with ties to even: 2.5 gives 2, 3.5 gives 4, and
// -2.5 gives -2.
qint32 Rounded(double v) {
    return static_cast<qint32>(std::nearbyint(v));
}

// min and max start at the opposite extremes, so the first call to value() sets both.
struct Accumulator {
    qint32 min = std::numeric_limits<qint32>::max();
    qint32 max = std::numeric_limits<qint32>::min();
    double area = 0; // twice the integral, tenths·ms
    void value(qint32 v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};
} // namespace

// A channels_ of -1 never equals a real count, so the next Update drops every level and rebuilds
// from row 0.
void TRangeStats::Invalidate() {
    rows_ = 0;
    channels_ = -1;
    levels_.clear();
}

// There is no value before the first row time or after the last. m_.ValueAt takes the instant
// divided by 1000.
std::optional<qint32> TRangeStats::ValueAt(int channel, qint64 ms) const {
    const int n = m_.RowCount();
    if (n == 0 || channel < 0 || channel >= m_.ChannelCount()) return std::nullopt;
    if (ms < static_cast<qint64>(m_.GetTime(0)) || ms > static_cast<qint64>(m_.GetTime(n - 1)))
        return std::nullopt;
    return m_.ValueAt(channel, ms / 1000.0);
}

// An upper-bound search. With times 0, 10, 10, 20: ms 10 gives 3, ms -1 gives 0, and ms 20 gives
// 4, the row count.
int TRangeStats::UpperRow(qint64 ms) const {
    int lo = 0, hi = m_.RowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (static_cast<qint64>(m_.GetTime(mid)) > ms)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void TRangeStats::Update() const {
    const int n = m_.RowCount();
    const int ch = m_.ChannelCount();
    // Fewer rows or another channel count throws away every node; more rows only add nodes.
    if (ch != channels_ || n < rows_) {
        levels_.clear();
        channels_ = ch;
    }
    rows_ = n;
    // No channels means no nodes; returning here also keeps the divisions by ch below away from
    // zero.
    if (ch == 0) return;
    // Level 1: nodes of 64 rows whose 64 segments all exist (the row after the node too).
    std::size_t want = n > 0 ? static_cast<std::size_t>(n - 1) / kFanOut : 0;
    // want starts at (n - 1) / 64 because node i needs row 64i + 64 for its last segment: 128 rows
    // give one node and 129 give two. Each level up needs a 64th of the level below, rounded down,
    // and the loop stops at zero.
    for (std::size_t level = 0; want > 0; ++level) {
        if (levels_.size() <= level) levels_.emplace_back();
        std::vector<Node>& nodes = levels_[level];
        const std::size_t have = nodes.size() / ch;
        if (have < want) {
            nodes.resize(want * ch);
            // Lower levels are extended first in this loop, so a new upper node always reads
            // complete nodes below it. Existing nodes are kept, which relies on Invalidate after
            // any change other than appending.
            Extend(static_cast<int>(level), have);
        }
        want /= kFanOut;
    }
}

// Node i of level 0 covers rows 64i to 64i + 63 and the segment from each of them to the next row;
// higher levels combine 64 nodes of the level below. area adds (v + next) times the time step,
// twice the trapezoid: values 10 and 30 over 100 ms add 4000.
void TRangeStats::Extend(int level, std::size_t from) const {
    const int ch = channels_;
    std::vector<Node>& nodes = levels_[level];
    const std::size_t count = nodes.size() / ch;
    const int stride = m_.RowStride();
    for (std::size_t i = from; i < count; ++i) {
        for (int c = 0; c < ch; ++c) {
            Node node{std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min(), 0};
            if (level == 0) {
                const std::size_t first = i * kFanOut;
                const quint32* row = m_.RowData(static_cast<int>(first));
                for (int k = 0; k < kFanOut; ++k, row += stride) {
                    // Cell 0 is the time, so channel c sits at c + 1. row[stride + ...] reads the
                    // next row, which exists even for k = 63 because of how Update sized the
                    // level.
                    const qint32 v = CellValue(row[c + 1]);
                    const qint32 next = CellValue(row[stride + c + 1]);
                    node.min = std::min(node.min, v);
                    node.max = std::max(node.max, v);
                    node.area += (static_cast<double>(v) + next) *
                                 (static_cast<double>(row[stride]) - row[0]);
                }
            } else {
                // Nodes 64i to 64i + 63 exist below because this level holds a 64th of the level
                // below.
                const std::vector<Node>& below = levels_[level - 1];
                for (std::size_t k = i * kFanOut; k < (i + 1) * kFanOut; ++k) {
                    const Node& b = below[k * ch + c];
                    node.min = std::min(node.min, b.min);
                    node.max = std::max(node.max, b.max);
                    node.area += b.area;
                }
            }
            nodes[i * ch + c] = node;
        }
    }
}

ChannelSpan TRangeStats::Between(int channel, qint64 fromMs, qint64 toMs) const {
    if (!m_.TimesInOrder()) return BetweenByWalking(m_, channel, fromMs, toMs);
    // Either order is accepted; t1 is the earlier instant.
    const qint64 t1 = std::min(fromMs, toMs), t2 = std::max(fromMs, toMs);
    ChannelSpan span;
    span.Start = ValueAt(channel, t1);
    span.End = ValueAt(channel, t2);
    const int n = m_.RowCount();
    if (n == 0 || channel < 0 || channel >= m_.ChannelCount()) return span;
    // The span is clipped to the rows. a > b when both instants lie outside the rows on the same
    // side.
    const qint64 a = std::max<qint64>(t1, m_.GetTime(0));
    const qint64 b = std::min<qint64>(t2, m_.GetTime(n - 1));
    if (a > b) return span;
    span.HasValues = true;
    Update();

    auto value = [&](int row) { return static_cast<double>(m_.GetValue(row, channel)); };
    auto time = [&](int row) { return static_cast<double>(m_.GetTime(row)); };
    // Where rows share a time the curve jumps there. The span starts with the curve just
    // after a: on the segment that ends at the first row after a (a at the very end has
    // none: it is the last row itself).
    const int lo = UpperRow(a); // first row after a
    // lo is at least 1 because a is not before the first row, and lo == n only when a equals the
    // last row's time.
    const double fa =
        lo >= n ? value(n - 1)
                : Lerp(time(lo - 1), value(lo - 1), time(lo), value(lo), static_cast<double>(a));
    // For a single instant, all three figures are the curve's value there.
    if (a == b) {
        span.Min = span.Max = Rounded(fa);
        span.Mean = Rounded(fa);
        return span;
    }
    // It ends with the curve just before b: on the segment that ends at the first row at
    // or after b, whatever rows follow at b itself.
    const int hi = UpperRow(b - 1); // first row at or after b (a < b, so 0 < hi < n)
    const double fb =
        Lerp(time(hi - 1), value(hi - 1), time(hi), value(hi), static_cast<double>(b));
    Accumulator acc;
    acc.value(Rounded(fa));
    acc.value(Rounded(fb));
    // No row lies strictly between a and b, so both ends sit on one segment and the area is one
    // trapezoid. Rows at 0 and 100 with values 10 and 30, a = 25, b = 75: fa is 15, fb is 25, area
    // is 40 × 50 = 2000, and the mean is 2000 / 2 / 50 = 20.
    if (lo >= hi) {
        acc.area = (fa + fb) * static_cast<double>(b - a);
    } else {
        // Rows lo to hi - 1 lie strictly inside the span. The partial segments from a to row lo
        // and from row hi - 1 to b are added here; reduce adds the whole segments between them.
        acc.area += (fa + value(lo)) * (time(lo) - a);
        acc.area += (value(hi - 1) + fb) * (b - time(hi - 1));
        const int ch = channels_;
        // Reduces items [first, last) of one kind (rows for the extremes, segments for the
        // area) over the pyramid: single items at the ragged ends of each level, whole
        // nodes further up.
        auto reduce = [&](std::size_t first, std::size_t last, auto leaf, auto node) {
            std::size_t level = 0;
            while (first < last) {
                const std::size_t above = level < levels_.size() ? levels_[level].size() / ch : 0;
                const auto take = [&](std::size_t i) {
                    if (level == 0)
                        leaf(i);
                    else
                        node(levels_[level - 1][i * ch + channel]);
                };
                if (above == 0) {
                    for (; first < last; ++first)
                        take(first);
                    break;
                }
                const std::size_t cap = std::max(first, above * kFanOut);
                for (; last > cap; --last)
                    take(last - 1);
                for (; first < last && first % kFanOut != 0; ++first)
                    take(first);
                for (; last > first && last % kFanOut != 0; --last)
                    take(last - 1);
                first /= kFanOut;
                last /= kFanOut;
                ++level;
            }
        };
        // Extremes over rows lo to hi - 1; a node's min and max cover exactly its 64 rows.
        reduce(
            static_cast<std::size_t>(lo), static_cast<std::size_t>(hi),
            [&](std::size_t r) { acc.value(m_.GetValue(static_cast<int>(r), channel)); },
            [&](const Node& nd) {
                acc.min = std::min(acc.min, nd.min);
                acc.max = std::max(acc.max, nd.max);
            });
        // Area over segments lo to hi - 2, where segment j runs from row j to row j + 1. A node's
        // area covers the segments that start at its rows, so segments line up with nodes the same
        // way rows do.
        reduce(
            static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - 1),
            [&](std::size_t j) {
                const int r = static_cast<int>(j);
                acc.area += (value(r) + value(r + 1)) * (time(r + 1) - time(r));
            },
            [&](const Node& nd) { acc.area += nd.area; });
    }
    span.Min = acc.min;
    span.Max = acc.max;
    // area holds twice the integral in tenths·ms, so halving it and dividing by the width in ms
    // gives the mean in tenths.
    span.Mean = acc.area / 2 / static_cast<double>(b - a);
    return span;
}

// plain is a TRangeStats used only for ValueAt, which needs no pyramid. Every segment is clipped
// to [a, b] and interpolated at its clipped ends.
ChannelSpan TRangeStats::BetweenByWalking(const TMessungInfo& m, int channel, qint64 fromMs,
                                          qint64 toMs) {
    const qint64 t1 = std::min(fromMs, toMs), t2 = std::max(fromMs, toMs);
    const TRangeStats plain(m);
    ChannelSpan span;
    span.Start = plain.ValueAt(channel, t1);
    span.End = plain.ValueAt(channel, t2);
    const int n = m.RowCount();
    if (n == 0 || channel < 0 || channel >= m.ChannelCount()) return span;
    const qint64 a = std::max<qint64>(t1, m.GetTime(0));
    const qint64 b = std::min<qint64>(t2, m.GetTime(n - 1));
    if (a > b) return span;
    span.HasValues = true;
    if (a == b) {
        const qint32 v = m.ValueAt(channel, a / 1000.0);
        span.Min = span.Max = v;
        span.Mean = v;
        return span;
    }
    Accumulator acc;
    double width = 0;
    for (int j = 0; j + 1 < n; ++j) {
        const double t0 = m.GetTime(j), t1r = m.GetTime(j + 1);
        const double v0 = m.GetValue(j, channel), v1 = m.GetValue(j + 1, channel);
        const double lo = std::max<double>(t0, a), hi = std::min<double>(t1r, b);
        // Such a pair adds both values to the extremes but adds no area or width.
        if (t0 == t1r && a < t0 && t0 < b) {
            // Rows sharing a time inside the span: the curve jumps, through both values.
            acc.value(static_cast<qint32>(v0));
            acc.value(static_cast<qint32>(v1));
            continue;
        }
        // Segments of zero or negative length, and segments with no overlap with [a, b], add
        // nothing.
        if (!(t0 < t1r) || !(lo < hi)) continue;
        const double f0 = Lerp(t0, v0, t1r, v1, lo), f1 = Lerp(t0, v0, t1r, v1, hi);
        acc.value(Rounded(f0));
        acc.value(Rounded(f1));
        acc.area += (f0 + f1) * (hi - lo);
        width += hi - lo;
    }
    // When nothing overlapped with any width, the figures fall back to the value at a.
    if (width == 0) {
        const qint32 v = m.ValueAt(channel, a / 1000.0);
        span.Min = span.Max = v;
        span.Mean = v;
        return span;
    }
    span.Min = acc.min;
    span.Max = acc.max;
    // The mean is taken over the summed overlap widths, which with rows out of order need not
    // equal b - a.
    span.Mean = acc.area / 2 / width;
    return span;
}
