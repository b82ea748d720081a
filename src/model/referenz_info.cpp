/*
 * Implements the reference curve, a three-channel measurement whose rows carry time, reference
 * value and the two deviations. The constructor names the channels, Load forces the reference
 * filter and AcceptsLoaded rejects anything without three channels, BuildFromChannel fills rows
 * from another measurement, and the limit methods combine a row's values into band edges.
 */
#include "model/referenz_info.h"

#include "platform/dialogs.h"

#include <cmath>

TReferenzInfo::TReferenzInfo() {
    Reset();
    SetChannelCount(3);
    const QString names[] = {tr("Referenzkurve"), tr("Delta positiv"), tr("Delta negativ")};
    for (int i = 0; i < 3; ++i) {
        TKanalInfo channel;
        channel.Name = names[i];
        channel.DeviceChannel = static_cast<quint16>(i + 1);
        SetChannel(i, channel);
    }
}

bool TReferenzInfo::Load(const QString& fileName, const QString&) {
    return TMessungInfo::Load(fileName, ReferenceFilter());
}

bool TReferenzInfo::AcceptsLoaded(const TMessungInfo& read) const {
    if (read.ChannelCount() == 3) return true;
    dialogs().warning(tr("Fehler"),
                      tr("Die geladene Kurve kann nicht als Referenzkurve verwendet werden!"));
    return false;
}

qint64 TReferenzInfo::UpperLimit(int row) const {
    if (row < 0 || row >= RowCount() || ChannelCount() < 3) return 0;
    // Widening before adding keeps the sum in 64 bits; e.g. reference 250 with upper deviation 20
    // gives 270.
    return static_cast<qint64>(GetValue(row, 0)) + GetValue(row, 1);
}

qint64 TReferenzInfo::LowerLimit(int row) const {
    if (row < 0 || row >= RowCount() || ChannelCount() < 3) return 0;
    return static_cast<qint64>(GetValue(row, 0)) - GetValue(row, 2);
}

bool TReferenzInfo::BuildFromChannel(TReferenzInfo& reference, int channel,
                                     const TMessungInfo& source, quint32 delta) {
    const TKanalInfo* from = source.GetChannel(channel);
    if (!from || reference.ChannelCount() != 3) return false;
    reference.channels_[0].DeviceChannel = from->DeviceChannel;
    const int rows = source.RowCount();
    std::vector<quint32> table;
    table.reserve(static_cast<std::size_t>(rows) * 5);
    for (int r = 0; r < rows; ++r) {
        const quint32* row = source.RowData(r);
        // Five values per row (time, the channel's value, both deviations, then 1), which matches
        // the reserve above; row[0] is the source time and channel 0's value sits at index 1.
        table.insert(table.end(), {row[0], row[channel + 1], delta, delta, 1});
    }
    reference.rows_.swap(table);
    reference.RecountTimeOrder();
    return true;
}

std::optional<quint32> TReferenzInfo::ToleranceTenths(double degrees) {
    if (!std::isfinite(degrees)) return std::nullopt;
    // Rounds in the default mode, half to even: -1.25 degrees gives 12.5, which becomes 12;
    // 3276.75 gives 32768, which is over the limit.
    const double tenths = std::nearbyint(std::fabs(degrees) * 10.0);
    if (tenths > kMaxToleranceTenths) return std::nullopt;
    return static_cast<quint32>(tenths);
}
