#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class TRowCurve;
class TMessungInfo;

// A measurement another page shows, offered for comparing under its tab caption.
struct CompareSource {
    QString caption;
    const TMessungInfo* run = nullptr;
};

// How another run is laid over this one: both first rows at the same time, or a marker
// of each at the same time.
struct OverlayAlignment {
    enum class Kind { Start, Marker };
    Kind kind = Kind::Start;
    int ownMarker = -1;   // index among this measurement's markers
    int otherMarker = -1; // index among the other's
};

// Seconds to add to the other run's times so that it lines up with `own`; nothing when a
// chosen marker does not exist or the other run has no rows to align at its start. An
// empty `own` starts at 0 s, so a run laid over a page before measuring starts with it.
std::optional<double> OverlayKeyOffset(const TMessungInfo& own, const TMessungInfo& other,
                                       const OverlayAlignment& alignment);

// A copy of channels, rows, markers and title that no longer depends on its source.
std::unique_ptr<TMessungInfo> OverlaySnapshot(const TMessungInfo& source);

// Lowest and highest time (s) and temperature (°C) of one channel of a run.
struct ChannelExtent {
    double minKey = 0, maxKey = 0, minValue = 0, maxValue = 0;
};
std::optional<ChannelExtent> ChannelExtentOf(const TMessungInfo& run, int channel);

// One run laid over a measurement page: it owns its copy of the rows, so its curves stay
// whatever becomes of the page or file it came from.
struct RunOverlay {
    int id = 0;
    QString name;
    std::unique_ptr<TMessungInfo> run;
    double keyOffset = 0; // seconds added to the run's times
    Qt::PenStyle style = Qt::DashLine;
    QVector<bool> shown;                           // per channel
    QVector<std::optional<ChannelExtent>> extents; // per channel, times not yet shifted
    QVector<QPointer<TRowCurve>> curves;           // per channel, while drawn

    RunOverlay();
    ~RunOverlay();
    RunOverlay(const RunOverlay&) = delete;
    RunOverlay& operator=(const RunOverlay&) = delete;
};
