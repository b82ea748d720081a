#pragma once

#include "model/data_row.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// The stored measurement of the serial logger, as read channel by channel, and its merge
// into rows by time.

// One stored record of one channel.
struct TSerRecord {
    quint32 value; // tenths of a degree, signed in the same bits (see CellValue)
    quint32 time;  // ms from the start of the stored measurement
};
using TDataArray = std::vector<TSerRecord>;

constexpr int kSerChannels = 6;
// Rows of the read-out: time, channels 1 to 6, the measured flag 1.
constexpr int kSerRowSize = kSerChannels + 2;

struct TSerMemory {
    std::array<TDataArray, kSerChannels> records;
    // Channels the device announced records for; only these are interpolated.
    std::array<bool, kSerChannels> hasData{};
    // Records past the 32-bit time limit were left out.
    bool pastTimeLimit = false;
    // Channels (1-based) with announced records of which none arrived: the connection was
    // lost before them.
    std::vector<int> lostChannels;
    // The channel the connection broke in, when some of its records had arrived: they are
    // kept, and the read-out ends where they end.
    struct Cut {
        int channel = 0; // 1-based; 0: none
        qint64 received = 0;
        qint64 announced = 0;
        quint32 reached = 0;          // time of its last record
        bool othersShortened = false; // other channels had records after that
    } cut;
};

// Leaves out every record after the time the cut channel reached, so no row holds a made-up
// value for it. Nothing without a cut.
void EndAtCut(TSerMemory& memory);

// The merged read-out: rows sorted by time (compared as unsigned), stored contiguously
// with kSerRowSize entries each, and per row one bit per channel (bit c-1 for channel c)
// telling which entries the device delivered. A delivered 0 is 0.0 °C, not a gap.
struct TSerRows {
    std::vector<quint32> rows;
    std::vector<quint8> delivered;

    std::size_t count() const { return delivered.size(); }
    bool has(std::size_t row, int channel) const { return (delivered[row] >> (channel - 1)) & 1u; }
};

// The reply to "N?" ("N=12,0,3,..."): the record count of each channel, 0 to 2^32 - 1.
// False for a reply that does not hold six such counts.
bool ParseRecordCounts(const QString& reply, std::array<qint64, kSerChannels>& counts);
// One record line of a channel's read-out: "<ms since the record before>,<whole degrees>".
// False for a line that is not, or whose numbers do not fit a row.
bool ParseRecordLine(const QString& line, qint64& dt, qint64& degrees);

// One row per distinct record time; a channel's entry is the value of its last record
// with that time (channels taken 1 to 6, records in order), 0 where it has none.
// O(n log n) in the number of records.
TSerRows MergeMemoryRecords(const TSerMemory& memory);

// Fills the entries a channel's records left out between two delivered entries by
// linear interpolation between them (rounded half to even); entries before a channel's
// first and after its last delivered entry stay 0. Only channels with data are touched;
// linear in the rows.
void InterpolateMemoryRows(TSerRows& merged, const std::array<bool, kSerChannels>& hasData);
