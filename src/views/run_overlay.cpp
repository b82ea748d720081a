/*
 * Helpers for laying one run over another: the key offset that lines them up, a copy of a run
 * detached from its source, and the time and value extent of one channel. RunOverlay's defaulted
 * constructor and destructor are defined here, where TMessungInfo is complete, as std::unique_ptr
 * needs for deleting it.
 */
#include "views/run_overlay.h"

#include "model/messung_info.h"

#include <qcustomplot.h>

#include <algorithm>

RunOverlay::RunOverlay() = default;
RunOverlay::~RunOverlay() = default;

std::optional<double> OverlayKeyOffset(const TMessungInfo& own, const TMessungInfo& other,
                                       const OverlayAlignment& alignment) {
    if (alignment.kind == OverlayAlignment::Kind::Marker) {
        const TMarkerInfo* mine = own.GetMarker(alignment.ownMarker);
        const TMarkerInfo* theirs = other.GetMarker(alignment.otherMarker);
        if (!mine || !theirs) return std::nullopt;
        // qint64 keeps the difference signed: markers at 5000 ms and 2000 ms give 3.0 s.
        return (static_cast<qint64>(mine->Time) - theirs->Time) / 1000.0;
    }
    if (other.RowCount() == 0) return std::nullopt;
    // An own run without rows counts as starting at 0 ms.
    const qint64 ownStart = own.RowCount() > 0 ? own.GetTime(0) : 0;
    return (ownStart - static_cast<qint64>(other.GetTime(0))) / 1000.0;
}

std::unique_ptr<TMessungInfo> OverlaySnapshot(const TMessungInfo& source) {
    auto copy = std::make_unique<TMessungInfo>();
    copy->Assign(source);
    // Markers are added again by their time and text.
    for (int i = 0; i < source.MarkerCount(); ++i)
        copy->AddMarker(source.GetMarker(i)->Time, source.GetMarker(i)->Text);
    copy->Description = source.Description;
    return copy;
}

std::optional<ChannelExtent> ChannelExtentOf(const TMessungInfo& run, int channel) {
    if (channel < 0 || channel >= run.ChannelCount() || run.RowCount() == 0) return std::nullopt;
    ChannelExtent e;
    // Row 0 seeds all four bounds; milliseconds become seconds, tenths become degrees.
    e.minKey = e.maxKey = run.GetTime(0) / 1000.0;
    e.minValue = e.maxValue = run.GetValue(0, channel) / 10.0;
    for (int r = 1; r < run.RowCount(); ++r) {
        const double t = run.GetTime(r) / 1000.0;
        const double v = run.GetValue(r, channel) / 10.0;
        e.minKey = std::min(e.minKey, t);
        e.maxKey = std::max(e.maxKey, t);
        e.minValue = std::min(e.minValue, v);
        e.maxValue = std::max(e.maxValue, v);
    }
    return e;
}
