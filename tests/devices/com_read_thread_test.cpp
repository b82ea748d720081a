/*
 * Tests the record parser of TComReadThread without a port: Feed pushes byte chunks through
 * ProcessBytes together with the tick each chunk arrived at, and collects the rows the reader
 * emits. A row holds the time since the start tick, the last values of channels A to F, and a
 * trailing 1. A record is an upper-case letter from A to F, three digits or a minus and two
 * digits, any one character, and the terminator Z. The three characters are read as a number times
 * 10. Until every awaited channel has reported, no row is emitted.
 */
#include "devices/com_read_thread.h"

#include <gtest/gtest.h>

namespace {

using Row = std::vector<quint32>;

// Feeds byte chunks (each with its arrival tick) through the record rules, without a port.
// By default no channel is awaited: every valid record makes a row.
std::vector<Row> Feed(const std::vector<std::pair<QByteArray, quint32>>& chunks,
                      quint32 startTick = 1000, const TChannel& awaited = {}) {
    std::vector<Row> rows;
    // No port name is given; rows reach the test only through the callback.
    TComReadThread reader(QString(), startTick,
                          [&rows](const TDataRow& row) { rows.push_back(row); });
    // An empty channel set means nothing is awaited, so the first valid record already makes a
    // row.
    reader.SetAwaitedChannels(awaited);
    for (const auto& [bytes, tick] : chunks)
        reader.ProcessBytes(bytes, tick);
    return rows;
}

TEST(ComReadThreadRecords, RecordRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<QByteArray, quint32>> chunks;
        std::vector<Row> expected;
    };
    // With start tick 1000, "A023xZ" arriving at 1100 gives time 100 and 230 for A. A second
    // record in the same tick gets the previous time plus 1 ms, so D at 1101 follows 102 as 103.
    // Noise before the A record spoils only that record, so B and C still count. A tick of 5 gives
    // 5-1000 in unsigned arithmetic.
    const Case cases[] = {
        {"valid record, any fifth character", {{"A023xZ", 1100}}, {{100, 230, 0, 0, 0, 0, 0, 1}}},
        {"channel F", {{"F100CZ", 1100}}, {{100, 0, 0, 0, 0, 0, 1000, 1}}},
        {"letter beyond F", {{"G023xZ", 1100}}, {}},
        {"four characters", {{"A023Z", 1100}}, {}},
        {"six characters", {{"A0234xZ", 1100}}, {}},
        {"non-digit", {{"A0x3xZ", 1100}}, {}},
        {"below zero: a minus and two digits",
         {{"A-12xZ", 1100}},
         {{100, quint32(-120), 0, 0, 0, 0, 0, 1}}},
        {"minus zero is 0.0", {{"B-00xZ", 1100}}, {{100, 0, 0, 0, 0, 0, 0, 1}}},
        {"a minus and one digit is too short", {{"A-5xZ", 1100}}, {}},
        {"a minus after a digit", {{"A1-2xZ", 1100}}, {}},
        {"two minus signs", {{"A--1xZ", 1100}}, {}},
        {"lower-case letter", {{"a023xZ", 1100}}, {}},
        {"empty records between terminators", {{"ZZZ", 1100}}, {}},
        {"noise spoils the record it precedes",
         {{"\x13\xff"
           "A023xZB024xZ",
           1100},
          {"C025xZ", 1200}},
         {{100, 0, 240, 0, 0, 0, 0, 1}, {200, 0, 240, 250, 0, 0, 0, 1}}},
        {"a second record in the same tick is kept a millisecond later",
         {{"A023xZB024xZ", 1100}},
         {{100, 230, 0, 0, 0, 0, 0, 1}, {101, 230, 240, 0, 0, 0, 0, 1}}},
        {"a record read late never goes back in time",
         {{"A023xZB024xZC025xZ", 1100}, {"D026xZ", 1101}},
         {{100, 230, 0, 0, 0, 0, 0, 1},
          {101, 230, 240, 0, 0, 0, 0, 1},
          {102, 230, 240, 250, 0, 0, 0, 1},
          {103, 230, 240, 250, 260, 0, 0, 1}}},
        {"time is taken at the first byte of the record",
         {{"A02", 1100}, {"3xZ", 1150}, {"B", 1180}, {"024xZ", 1300}},
         {{100, 230, 0, 0, 0, 0, 0, 1}, {180, 230, 240, 0, 0, 0, 0, 1}}},
        {"other channels keep their last values",
         {{"A023xZ", 1100}, {"B030xZ", 1200}, {"A025xZ", 1300}},
         {{100, 230, 0, 0, 0, 0, 0, 1},
          {200, 230, 300, 0, 0, 0, 0, 1},
          {300, 250, 300, 0, 0, 0, 0, 1}}},
        {"a long run of noise without a terminator does not grow",
         {{QByteArray(100000, 'Q'), 1100}, {"Z", 1101}, {"D999xZ", 1102}},
         {{102, 0, 0, 0, 9990, 0, 0, 1}}},
        {"tick wraps around", {{"A023xZ", 5}}, {{quint32(5 - 1000), 230, 0, 0, 0, 0, 0, 1}}},
    };
    // An empty expected list means the chunks must produce no row at all.
    for (const Case& c : cases)
        EXPECT_EQ(Feed(c.chunks), c.expected) << c.name;
}

// No row before every awaited channel has reported once: a channel that has not would
// read 0.0 °C. The first row comes with the record that completes it, at its time.
TEST(ComReadThreadRecords, FirstRowWaitsForEveryAwaitedChannel) {
    // all awaits the six channels A to F; odd awaits only A, C and E.
    const TChannel all(6, true);
    const TChannel odd = {true, false, true, false, true, false};
    struct Case {
        const char* name;
        TChannel awaited;
        std::vector<std::pair<QByteArray, quint32>> chunks;
        std::vector<Row> expected;
    };
    // In the completing case, F arriving at 1400 gives the first row the time 400, and every later
    // record makes a row. A record for G, or a record with only two digits, does not count as a
    // report.
    const Case cases[] = {
        {"five of six reported", all, {{"A023xZB024xZC025xZD026xZE027xZ", 1100}}, {}},
        {"the sixth completes the first row",
         all,
         {{"A023xZB024xZC025xZD026xZE027xZ", 1100}, {"F028xZ", 1400}, {"A030xZ", 1500}},
         {{400, 230, 240, 250, 260, 270, 280, 1}, {500, 300, 240, 250, 260, 270, 280, 1}}},
        {"a channel reporting twice does not stand in for another",
         all,
         {{"A023xZ", 1100}, {"A024xZ", 1200}, {"B025xZC025xZD025xZE025xZ", 1300}},
         {}},
        {"a real 0.0 °C counts as reported",
         all,
         {{"A000xZB-00xZC000xZD000xZE000xZ", 1100}, {"F000xZ", 1200}},
         {{200, 0, 0, 0, 0, 0, 0, 1}}},
        {"broken records report nothing",
         all,
         {{"A023xZB024xZC025xZD026xZE027xZ", 1100}, {"F02xZG999xZ", 1200}},
         {}},
        {"only the awaited channels are waited for",
         odd,
         {{"A023xZC024xZ", 1100}, {"E025xZ", 1200}},
         {{200, 230, 0, 240, 0, 250, 0, 1}}},
    };
    // Every case uses start tick 1000, so row times are the arrival tick minus 1000.
    for (const Case& c : cases)
        EXPECT_EQ(Feed(c.chunks, 1000, c.awaited), c.expected) << c.name;
}

} // namespace
