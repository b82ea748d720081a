/*
 * Checks how per-channel memory records are merged into time-ordered rows and how gaps in each
 * channel are filled by linear interpolation. Hand-written cases pin down exact rows and masks. A
 * random test compares MergeMemoryRecords and InterpolateMemoryRows with slow reference versions
 * written here, checking the merge first and then the interpolation on the same rows, so a
 * mismatch shows which stage diverged.
 */
#include "devices/ser_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <optional>
#include <ostream>
#include <random>

namespace {

using Row = std::vector<quint32>;

// A row with the channels the device delivered for it (bit c-1 for channel c).
struct Merged {
    // Cell 0 holds the time, cells 1..kSerChannels hold channel values, and the last cell is set
    // to 1.
    Row row;
    quint8 delivered = 0;
};

// The merge as the logger's read-out describes it: for each record, search the row list
// from its start for the first row at or after the record's time.
std::vector<Merged> StraightforwardMerge(const TSerMemory& memory) {
    // A list keeps insertion in the middle cheap. Channels are taken in order 1..kSerChannels, and
    // each channel's records in the order stored.
    std::list<Merged> rows;
    for (int c = 1; c <= kSerChannels; ++c) {
        const quint8 bit = quint8(1u << (c - 1));
        for (const TSerRecord& r : memory.records[c - 1]) {
            auto it = rows.begin();
            // This linear scan stops at the first row whose time is at or after the record's time,
            // so rows stay ascending with unique times.
            while (it != rows.end() && it->row[0] < r.time)
                ++it;
            // On an equal time, including a repeat within the same channel, the value is
            // overwritten; a later duplicate wins.
            if (it != rows.end() && it->row[0] == r.time) {
                it->row[c] = r.value;
                it->delivered |= bit;
                continue;
            }
            Row row(kSerRowSize, 0);
            row[0] = r.time;
            row[c] = r.value;
            row[kSerRowSize - 1] = 1;
            rows.insert(it, {row, bit});
        }
    }
    return {rows.begin(), rows.end()};
}

// Gap filling written out per gap: each run of entries the device did not deliver,
// bounded by delivered ones.
void StraightforwardInterpolate(std::vector<Merged>& rows,
                                const std::array<bool, kSerChannels>& has) {
    for (int c = 1; c <= kSerChannels; ++c) {
        if (!has[c - 1]) continue;
        const auto delivered = [&](std::size_t i) { return (rows[i].delivered >> (c - 1)) & 1; };
        std::size_t a = 0;
        // Rows before a channel's first delivered entry are skipped and keep their merged value of
        // 0.
        while (a < rows.size() && !delivered(a))
            ++a;
        while (a < rows.size()) {
            std::size_t b = a + 1;
            while (b < rows.size() && !delivered(b))
                ++b;
            // Rows after the last delivered entry have no right anchor, so they stay untouched.
            if (b == rows.size()) break;
            // dt is positive because merged row times are unique and ascending.
            const double dt = double(rows[b].row[0] - rows[a].row[0]);
            // Cells are read as qint32 so negative tenths interpolate with their sign, e.g. -50 to
            // 30 gives -10 halfway.
            const double dv = double(qint32(rows[b].row[c])) - double(qint32(rows[a].row[c]));
            for (std::size_t j = a + 1; j < b; ++j)
                rows[j].row[c] = quint32(
                    qint32(rows[a].row[c]) +
                    qint32(std::nearbyint(double(rows[j].row[0] - rows[a].row[0]) * dv / dt)));
            a = b;
        }
    }
}

// Cuts a flat table into rows of kSerRowSize cells; its size is expected to be a multiple of that.
std::vector<Row> Split(const std::vector<quint32>& table) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < table.size(); i += kSerRowSize)
        rows.emplace_back(table.begin() + i, table.begin() + i + kSerRowSize);
    return rows;
}

// Pairs each row with its delivered mask, index by index, for comparison with the reference
// output.
std::vector<Merged> Split(const TSerRows& merged) {
    std::vector<Merged> rows;
    const std::vector<Row> plain = Split(merged.rows);
    for (std::size_t i = 0; i < plain.size(); ++i)
        rows.push_back({plain[i], merged.delivered[i]});
    return rows;
}

// Equality and PrintTo let gtest compare Merged values and print a readable diff.
bool operator==(const Merged& a, const Merged& b) {
    return a.row == b.row && a.delivered == b.delivered;
}
void PrintTo(const Merged& m, std::ostream* os) {
    *os << ::testing::PrintToString(m.row) << " delivered " << int(m.delivered);
}

TEST(SerialMemoryMerge, InterpolatesTheChannelBetweenItsRecords) {
    TSerMemory m;
    m.records[0] = {{200, 1000}, {400, 3000}};
    m.records[1] = {{50, 1000}, {60, 2000}, {70, 3000}};
    m.hasData = {true, true, false, false, false, false};
    // Records are {value, time}. Rows come out at 1000, 2000 and 3000. Channel 1 at 2000 is 200 +
    // 1000·200/2000 = 300. Channel 1 lacks 2000, so the masks are 3, 2 and 3.
    auto merged = MergeMemoryRecords(m);
    InterpolateMemoryRows(merged, m.hasData);
    const std::vector<Row> expected = {{1000, 200, 50, 0, 0, 0, 0, 1},
                                       {2000, 300, 60, 0, 0, 0, 0, 1},
                                       {3000, 400, 70, 0, 0, 0, 0, 1}};
    EXPECT_EQ(Split(merged.rows), expected);
    EXPECT_EQ(merged.delivered, (std::vector<quint8>{3, 2, 3}));
}

TEST(SerialMemoryMerge, GapFillingCases) {
    struct Case {
        const char* name;
        std::vector<quint32> times;
        std::vector<std::optional<qint32>> values; // channel 1; nothing = not delivered
        bool hasData;
        std::vector<qint32> expected;
    };
    // A short name for "not delivered" keeps the table readable.
    const std::nullopt_t _ = std::nullopt;
    const Case cases[] = {
        {"leading and trailing gaps stay 0",
         {0, 10, 20, 30, 40},
         {_, 100, _, 300, _},
         true,
         {0, 100, 200, 300, 0}},
        {"first row is the anchor", {0, 10, 20}, {100, _, 300}, true, {100, 200, 300}},
        {"falling", {0, 10, 20, 30}, {400, _, _, 100}, true, {400, 300, 200, 100}},
        {"across zero degrees", {0, 10, 20}, {-50, _, 30}, true, {-50, -10, 30}},
        {"deep freeze", {0, 10, 20}, {-400, _, -200}, true, {-400, -300, -200}},
        {"a delivered 0.0 °C is a value, not a gap",
         {0, 10, 20, 30, 40},
         {300, 0, _, 0, 100},
         true,
         {300, 0, 0, 0, 100}},
        {"a delivered 0.0 °C anchors a gap", {0, 10, 20}, {0, _, -100}, true, {0, -50, -100}},
        {"half rounds to even", {0, 1, 2, 3, 4}, {10, _, _, _, 12}, true, {10, 10, 11, 12, 12}},
        {"uneven spacing", {0, 1, 10}, {100, _, 1100}, true, {100, 200, 1100}},
        {"channel without data is left alone", {0, 10, 20}, {100, _, 300}, false, {100, 0, 300}},
    };
    for (const Case& c : cases) {
        TSerRows merged;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            Row row(kSerRowSize, 0);
            row[0] = c.times[i];
            // An undelivered entry is written as 0, so only the delivered mask tells it apart from
            // a real 0 value.
            row[1] = ValueCell(c.values[i].value_or(0));
            row[kSerRowSize - 1] = 1;
            merged.rows.insert(merged.rows.end(), row.begin(), row.end());
            merged.delivered.push_back(c.values[i] ? 1 : 0);
        }
        InterpolateMemoryRows(merged, {c.hasData, false, false, false, false, false});
        std::vector<qint32> got;
        for (std::size_t i = 0; i < c.times.size(); ++i)
            got.push_back(CellValue(merged.rows[i * kSerRowSize + 1]));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Random record lists: unsorted times, duplicates within and across channels, zero and
// negative values, empty channels. The fast merge must give exactly the rows of the
// straightforward one.
TEST(SerialMemoryMerge, MatchesTheStraightforwardMergeOnRandomRecords) {
    // A fixed seed makes a failing round reproducible.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        TSerMemory m;
        // Every third round squeezes times into at most 20 ms, forcing many equal times across
        // channels.
        const quint32 timeSpan = 1 + random() % (round % 3 == 0 ? 20 : 5000);
        for (int c = 0; c < kSerChannels; ++c) {
            // About a quarter of channels get no records; hasData may still be true for them.
            const int n = random() % 4 == 0 ? 0 : int(random() % 60);
            m.hasData[c] = n > 0 || random() % 5 == 0;
            quint32 t = random() % timeSpan;
            for (int i = 0; i < n; ++i) {
                // Mostly ascending like the logger's records, sometimes not.
                t = random() % 8 == 0 ? quint32(random() % timeSpan) : t + random() % 3 * 250;
                // Values from -300 to 1699 are wrapped into quint32, mixing negative values with
                // explicit zeros.
                const quint32 value = random() % 6 == 0 ? 0 : quint32(int(random() % 2000) - 300);
                m.records[c].push_back({value, t});
            }
        }
        std::vector<Merged> expected = StraightforwardMerge(m);
        auto merged = MergeMemoryRecords(m);
        ASSERT_EQ(Split(merged), expected) << "merge, round " << round;
        StraightforwardInterpolate(expected, m.hasData);
        InterpolateMemoryRows(merged, m.hasData);
        ASSERT_EQ(Split(merged), expected) << "interpolation, round " << round;
    }
}

} // namespace
