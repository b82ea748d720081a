#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class TMessungInfo;
class TReferenzInfo;

// The tolerance band as the page draws it over a measurement: the reference's upper and lower
// edges at its rows' times, which count from the measurement's start like the measurement's
// own times, joined by straight lines. Before the first and after the last reference row
// there is no band.
class ToleranceBand {
public:
    ToleranceBand() = default;
    explicit ToleranceBand(const TReferenzInfo& reference);

    // Edges in tenths of a degree; lower <= upper.
    struct Edges {
        double lower = 0;
        double upper = 0;
    };
    // The edges at `ms`, or nothing where the band does not reach. Where several reference
    // rows share one time the band there is as wide as all of them together.
    std::optional<Edges> At(quint32 ms) const;
    bool IsEmpty() const { return points_.empty(); }

private:
    struct Point {
        quint32 ms;
        double lower;
        double upper;
    };
    std::vector<Point> points_; // by time
};

// One stretch of rows of one channel outside the band. Start and end are the times of the
// first and the last row outside (no crossing is made up between rows). Rows where the band
// does not reach are not judged: such a row ends an excursion like a row inside does.
struct Excursion {
    int channel = 0;     // channel index in the measurement
    quint32 startMs = 0; // first row outside
    quint32 endMs = 0;   // last row outside so far
    bool open = false;   // the newest row is still outside
    double peak = 0;     // farthest beyond the band, tenths: > 0 above it, < 0 below it
    quint32 peakMs = 0;  // where that was (the first row, when several reach it)
    bool operator==(const Excursion&) const = default;
};

// Judges rows one by one as they arrive and keeps the excursions so far, in the order they
// began (channels in order within one row).
class ExcursionWatcher {
public:
    ExcursionWatcher() = default;
    ExcursionWatcher(ToleranceBand band, int channels);

    // A stored row: time, then one cell per channel (further entries are ignored).
    void Feed(const quint32* row);

    const std::vector<Excursion>& Excursions() const { return excursions_; }
    // Hands the list over without a copy, at the watcher's end.
    std::vector<Excursion> TakeExcursions() && { return std::move(excursions_); }
    // The running excursion of `channel`, or nothing while it is inside (or unjudged).
    const Excursion* Current(int channel) const;
    // Channels that left the band with the last row fed.
    const std::vector<int>& JustLeft() const { return justLeft_; }
    // Channels whose excursion ended with the last row fed.
    const std::vector<int>& JustReturned() const { return justReturned_; }
    int RowsFed() const { return rowsFed_; }

private:
    ToleranceBand band_;
    std::vector<Excursion> excursions_;
    std::vector<int> current_; // per channel: index into excursions_, or -1
    std::vector<int> justLeft_, justReturned_;
    int rowsFed_ = 0;
};

// Every excursion of every channel of `m` (all rows as stored, computed ones included).
std::vector<Excursion> FindExcursions(const TMessungInfo& m, const ToleranceBand& band);

// Texts for lists, exports and reports.
struct ExcursionTexts {
    Q_DECLARE_TR_FUNCTIONS(ExcursionTexts)
public:
    // Elapsed time since the start as hh:mm:ss ("00:12:30"); hours go past 99 as needed.
    static QString Elapsed(quint32 ms);
    // "1,50 °C über dem Band" / "… unter dem Band".
    static QString Deviation(double peakTenths);
    // One line: "Kanal 2: 00:12:30 bis 00:13:05, 1,50 °C über dem Band".
    static QString Line(const Excursion& e, const QString& channelName);
    // Whole tenths for files: the distance rounded up, so a row outside is at least one
    // tenth outside; the sign says above or below.
    static qint64 WholeTenths(double peakTenths);
};
