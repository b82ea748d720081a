#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

class TMessungInfo;

// Figures of one channel between two instants, over the curve as drawn (straight lines
// between the rows): the values at both ends, the extremes and the time-weighted mean.
// Temperatures in tenths of a degree, the mean as a fraction of tenths.
struct ChannelSpan {
    std::optional<qint32> Start; // at the earlier instant; none outside the measured span
    std::optional<qint32> End;
    qint32 Min = 0;
    qint32 Max = 0;
    double Mean = 0;
    bool HasValues = false; // false when the two instants share no time with the rows
};

// Answers "value at t" and "min/max/mean between t1 and t2" for a measurement without
// walking its rows: binary search for the ends and a pyramid of per-block minimum, maximum
// and area beside the rows (blocks of 64 rows, then of 64 blocks, ...). Rows appended
// since the last question are taken in on the next one; after any other change of the
// rows the owner calls Invalidate(). Rows out of time order are walked one by one.
class TRangeStats {
public:
    explicit TRangeStats(const TMessungInfo& measurement) : m_(measurement) {}

    void Invalidate();
    // The channel's value at `ms`, interpolated; none before the first row or after the last.
    std::optional<qint32> ValueAt(int channel, qint64 ms) const;
    // Figures between `fromMs` and `toMs` (in either order).
    ChannelSpan Between(int channel, qint64 fromMs, qint64 toMs) const;
    // The same figures walking every row: the reference the fast path is held to.
    static ChannelSpan BetweenByWalking(const TMessungInfo& m, int channel, qint64 fromMs,
                                        qint64 toMs);

private:
    static constexpr int kFanOut = 64;
    struct Node {
        qint32 min, max;
        double area; // sum of the segments starting at the node's rows, in tenths·ms
    };

    void Update() const;
    // Index of the first row whose time is above `ms` (rows in time order).
    int UpperRow(qint64 ms) const;
    void Extend(int level, std::size_t from) const;

    const TMessungInfo& m_;
    mutable int rows_ = 0;
    mutable int channels_ = -1;
    // levels_[l][i * channels + c]: node i of level l + 1 (64^(l+1) rows) for channel c.
    mutable std::vector<std::vector<Node>> levels_;
};
