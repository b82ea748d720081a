/*
 * Parses the logger's count reply and record lines, trims records past a broken channel's last
 * time, merges the per-channel lists into time-ordered rows with delivery bits, and fills gaps by
 * interpolation. The read-out calls EndAtCut, then MergeMemoryRecords, then InterpolateMemoryRows
 * on the merged rows.
 */
#include "devices/ser_memory.h"

#include <algorithm>
#include <cmath>

bool ParseRecordCounts(const QString& reply, std::array<qint64, kSerChannels>& counts) {
    // mid(2) drops "N="; the appended comma lets the sixth count end like the others. With fewer
    // than six fields indexOf gives -1 and the call fails; fields past the sixth are ignored.
    QString rest = reply.mid(2) + QLatin1Char(',');
    for (int c = 0; c < kSerChannels; ++c) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        bool ok = false;
        const qint64 n = comma < 0 ? -1 : rest.left(comma).trimmed().toLongLong(&ok);
        if (!ok || n < 0 || n > 0xFFFFFFFFll) return false;
        counts[c] = n;
        rest = rest.mid(comma + 1);
    }
    return true;
}

bool ParseRecordLine(const QString& line, qint64& dt, qint64& degrees) {
    const qsizetype comma = line.indexOf(QLatin1Char(','));
    bool okT = false, okV = false;
    dt = line.left(comma).trimmed().toLongLong(&okT);
    degrees = line.mid(comma + 1).trimmed().toLongLong(&okV);
    // Without a comma, left(-1) takes the whole line, so comma >= 0 must be checked. The degree
    // bounds keep ten times the value within qint32.
    return comma >= 0 && okT && okV && dt >= 0 && dt <= 0xFFFFFFFFll && degrees >= INT32_MIN / 10 &&
           degrees <= INT32_MAX / 10;
}

void EndAtCut(TSerMemory& memory) {
    if (memory.cut.channel == 0) return;
    const quint32 reached = memory.cut.reached;
    for (TDataArray& records : memory.records) {
        // Each channel's records rise in time.
        const auto past = std::find_if(records.begin(), records.end(),
                                       [reached](const TSerRecord& r) { return r.time > reached; });
        // A channel with no record after reached, the cut channel among them, stays as it is.
        if (past == records.end()) continue;
        records.erase(past, records.end());
        memory.cut.othersShortened = true;
    }
}

TSerRows MergeMemoryRecords(const TSerMemory& memory) {
    struct Item {
        quint32 time;
        quint32 value;
        int channel; // 1-based
    };
    std::size_t total = 0;
    for (const auto& channel : memory.records)
        total += channel.size();
    std::vector<Item> items;
    items.reserve(total);
    for (int c = 0; c < kSerChannels; ++c)
        for (const TSerRecord& r : memory.records[c])
            items.push_back({r.time, r.value, c + 1});
    // Stable, so records of equal time keep the order in which a later one overwrites.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.time < b.time; });

    TSerRows merged;
    merged.rows.reserve(total * kSerRowSize);
    merged.delivered.reserve(total);
    for (std::size_t i = 0; i < items.size();) {
        const quint32 time = items[i].time;
        const std::size_t base = merged.rows.size();
        // The zero fill leaves channels without a record at this time at 0, with their bit clear.
        merged.rows.resize(base + kSerRowSize, 0);
        merged.rows[base] = time;
        merged.rows[base + kSerRowSize - 1] = 1;
        quint8 delivered = 0;
        // Channel 1 at 0 and 1000 with channel 2 at 500 gives rows 0, 500 and 1000, whose bits are
        // 1, 2 and 1.
        for (; i < items.size() && items[i].time == time; ++i) {
            merged.rows[base + items[i].channel] = items[i].value;
            delivered |= static_cast<quint8>(1u << (items[i].channel - 1));
        }
        merged.delivered.push_back(delivered);
    }
    return merged;
}

void InterpolateMemoryRows(TSerRows& merged, const std::array<bool, kSerChannels>& hasData) {
    const std::size_t count = merged.count();
    if (count < 2) return;
    auto at = [&merged](std::size_t row, int entry) -> quint32& {
        return merged.rows[row * kSerRowSize + entry];
    };
    for (int c = 1; c <= kSerChannels; ++c) {
        if (!hasData[c - 1]) continue;
        bool seen = merged.has(0, c);
        std::size_t anchor = 0; // the last delivered row, once seen
        for (std::size_t i = 1; i < count; ++i) {
            if (!merged.has(i, c)) continue;
            // Only a gap of one row or more between two delivered entries is filled.
            if (seen && i > anchor + 1) {
                const quint32 t0 = at(anchor, 0);
                const qint32 v0 = CellValue(at(anchor, c));
                const double dt = static_cast<double>(at(i, 0) - t0);
                // The difference is taken in 64 bits, so two extreme values cannot overflow.
                const double dv =
                    static_cast<double>(static_cast<qint64>(CellValue(at(i, c))) - v0);
                for (std::size_t j = anchor + 1; j < i; ++j) {
                    const double step =
                        std::nearbyint(static_cast<double>(at(j, 0) - t0) * dv / dt);
                    at(j, c) = ValueCell(static_cast<qint32>(v0 + static_cast<qint64>(step)));
                }
            }
            anchor = i;
            seen = true;
        }
    }
}
