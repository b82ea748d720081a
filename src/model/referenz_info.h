#pragma once

#include "model/messung_info.h"

#include <optional>

// A reference curve: a measurement with three fixed channels, the reference value and the
// allowed deviations above and below it, all in tenths of a degree. Stored as .mref files
// in the measurement file format.
class TReferenzInfo : public TMessungInfo {
    Q_DECLARE_TR_FUNCTIONS(TReferenzInfo)

public:
    TReferenzInfo();

    // Loads with the reference filter (whatever `filter` says) and accepts only files with
    // three channels; any other file leaves the reference as it was and gives false.
    bool Load(const QString& fileName, const QString& filter = QString()) override;

    // Fills `reference` from channel `channel` of `source`: one row per source row with
    // the channel's value and `delta` as both deviations. The rows are set directly, so
    // the reference's ranges stay as they were. False (nothing changed) for a channel the
    // source does not have or a reference without its three channels.
    // Edges of the tolerance band at row `row` in tenths of a degree: the reference plus
    // the upper and minus the lower deviation, all read as signed, so a band below zero is
    // drawn below zero. 0 for a row or channel the reference does not have.
    qint64 UpperLimit(int row) const;
    qint64 LowerLimit(int row) const;

    static bool BuildFromChannel(TReferenzInfo& reference, int channel, const TMessungInfo& source,
                                 quint32 delta);

    // A tolerance is a distance from the reference, so its sign does not matter: the
    // magnitude of `degrees` in tenths, rounded. Nothing for a value that is no number or
    // wider than the widest the devices measure (kMaxToleranceTenths).
    static std::optional<quint32> ToleranceTenths(double degrees);
    static constexpr quint32 kMaxToleranceTenths = 32767;

protected:
    bool AcceptsLoaded(const TMessungInfo& read) const override;
    int ProposedSaveFilter() const override { return 1; } // ".mref"
};
