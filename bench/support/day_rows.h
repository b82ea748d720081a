#pragma once

// The rows the widget benchmarks feed: eight slow waves between about 10 and 90 °C, each a
// little apart, as a logger on a furnace delivers them.
#include "model/data_row.h"
#include "model/messung_info.h"
#include "views/messung_frame.h"

#include <cmath>

namespace bench {
constexpr int kChannels = 8;

// The value of channel c (1-based) in row r, in tenths.
inline quint32 DayCell(int r, int c) {
    return static_cast<quint32>(500 + 400 * std::sin(r / (2000.0 + 300 * c)) + 3 * c);
}

// Row r as a device hands it over: the time, then one value per channel.
inline TDataRow DeviceRow(int r, int intervalMs = 100) {
    TDataRow row(kChannels + 1);
    row[0] = static_cast<quint32>(r) * intervalMs;
    for (int c = 1; c <= kChannels; ++c)
        row[c] = DayCell(r, c);
    return row;
}
// The page's measurement with the eight channels "Kanal 1" … "Kanal 8" on device channels
// 1 … 8, and the page's views built for them.
inline void SetUpChannels(TMessungFrame& frame) {
    TMessungInfo& m = frame.Measurement();
    m.SetChannelCount(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
        m.GetChannel(i)->Name = QStringLiteral("Kanal %1").arg(i + 1);
    }
    frame.BuildChannelViews();
}
} // namespace bench
