/*
 * Checks DeviceFunctions against a RecordingTransport, which keeps every request it is given and
 * answers from queued vendor and bulk replies, or not at all once a queue is empty. Each test
 * queues replies first, calls a device function, then compares the recorded requests byte for byte
 * and the values returned or stored. Waits for the device's ready byte run on a SteppingClock, so
 * a timeout costs a fixed number of clock readings instead of real time.
 */
#include "driver/device_functions.h"
#include "driver/faulty_transport.h"
#include "driver/recording_transport.h"
#include "driver_test_support.h"

#include <gtest/gtest.h>

using namespace zolt3;
using Op = RecordingTransport::Op;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Pipe numbers are recorded as four bytes with only the low one set, so pipe(2) is {2, 0, 0, 0}.
Bytes pipe(std::uint32_t p) {
    return {std::uint8_t(p), 0, 0, 0};
}

// A ReadTemp reply: echo, status, eight big-endian words.
Bytes tempReply(std::uint8_t echo, std::uint8_t status, std::array<std::uint16_t, 8> words) {
    Bytes r{echo, status};
    for (auto w : words) {
        r.push_back(std::uint8_t(w >> 8));
        r.push_back(std::uint8_t(w));
    }
    return r;
}

class DeviceFunctionsTest : public ::testing::Test {
protected:
    RecordingTransport transport;
    SteppingClock clock{std::chrono::milliseconds(100)};
    DeviceFunctions f{transport, [this] { return clock(); }};
};

// The vendor record is ten bytes: 0xA0, 0, the address low byte first, 0, 0, the length, 0, a
// direction byte (0 to write, 1 to read) and, for a write, the written byte. WrRAM takes no reply,
// so the single queued reply is the one RdRAM returns.
TEST_F(DeviceFunctionsTest, RamAccessSendsTheVendorRecord) {
    f.WrRAM(0x7F92, 1);
    transport.vendorReply({0x5A});
    EXPECT_EQ(f.RdRAM(0x1234), 0x5A);
    ASSERT_EQ(transport.requests().size(), 2u);
    EXPECT_EQ(transport.requests()[0].input, (Bytes{0xA0, 0, 0x92, 0x7F, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(transport.requests()[1].input, (Bytes{0xA0, 0, 0x34, 0x12, 0, 0, 1, 0, 1, 0}));
    // Nothing answers: the byte is 0.
    EXPECT_EQ(f.RdRAM(0x1234), 0);
}

// Twenty bytes become reads of 8, 8 and 4 at 0x0100, 0x0108 and 0x0110, each filling the next part
// of out from its own queued reply.
TEST_F(DeviceFunctionsTest, ReadRamBytesGoesInPiecesOfEight) {
    transport.vendorReply({1, 2, 3, 4, 5, 6, 7, 8}).vendorReply({9, 10, 11, 12, 13, 14, 15, 16});
    transport.vendorReply({17, 18, 19, 20});
    std::uint8_t out[20] = {};
    f.ReadRAMbytes(0x0100, 20, out);
    const auto reads = transport.requests(Op::Vendor);
    ASSERT_EQ(reads.size(), 3u);
    const std::uint16_t address[] = {0x0100, 0x0108, 0x0110};
    const std::uint8_t length[] = {8, 8, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reads[i].input, (Bytes{0xA0, 0, std::uint8_t(address[i]),
                                         std::uint8_t(address[i] >> 8), 0, 0, length[i], 0, 1, 0}))
            << i;
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], i + 1);
}

// A null source reuses whatever the download buffer holds from its first byte on, so the second
// write repeats the first two bytes of the first. A block write's input is the address, low byte
// first.
TEST_F(DeviceFunctionsTest, WriteRamBytesUsesTheDownloadBufferFromItsStart) {
    const std::uint8_t data[] = {0xDE, 0xAD, 0xBE};
    f.WriteRAMbytes(0x0400, 3, data);
    f.WriteRAMbytes(0x0500, 2, nullptr); // the first two bytes still in the buffer
    const auto writes = transport.requests(Op::RamBlockWrite);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].input, (Bytes{0x00, 0x04}));
    EXPECT_EQ(writes[0].data, (Bytes{0xDE, 0xAD, 0xBE}));
    EXPECT_EQ(writes[1].input, (Bytes{0x00, 0x05}));
    EXPECT_EQ(writes[1].data, (Bytes{0xDE, 0xAD}));
    // More than the buffer holds is refused, not written past it.
    f.WriteRAMbytes(0, 8193, nullptr);
    f.ReadRAMbytes(0, 8193, nullptr);
    EXPECT_EQ(transport.requests().size(), 2u);
}

// EP2Out sends on pipe 2 and EP2In reads on pipe 1, both in pieces of at most 64 bytes, so 130
// splits into 64, 64 and 2. The one queued vendor reply is the ready byte EP2In waits for before
// its first read.
TEST_F(DeviceFunctionsTest, BulkTransfersGoInPiecesOfSixtyFour) {
    struct Case {
        std::uint16_t length;
        std::vector<std::size_t> pieces;
    } cases[] = {{18, {18}}, {64, {64}}, {100, {64, 36}}, {130, {64, 64, 2}}};
    for (const Case& c : cases) {
        transport.clear();
        Bytes out(c.length, 0x11);
        f.EP2Out(out.data(), c.length);
        transport.vendorReply({1});
        f.EP2In(out.data(), c.length);
        const auto writes = transport.requests(Op::BulkWrite);
        const auto reads = transport.requests(Op::BulkRead);
        ASSERT_EQ(writes.size(), c.pieces.size()) << c.length;
        ASSERT_EQ(reads.size(), c.pieces.size()) << c.length;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(writes[i].length, c.pieces[i]);
            EXPECT_EQ(writes[i].input, pipe(2));
            EXPECT_EQ(reads[i].length, c.pieces[i]);
            EXPECT_EQ(reads[i].input, pipe(1));
        }
    }
}

TEST_F(DeviceFunctionsTest, EP2InWaitsForTheReadyByteThenReads) {
    // Two zero ready bytes are polled past and 7 ends the wait, so any nonzero byte counts as
    // ready. Each poll is a one-byte vendor read at 0x1FB9.
    transport.vendorReply({0}).vendorReply({0}).vendorReply({7});
    transport.bulkReply({1, 2, 3});
    std::uint8_t buffer[3] = {};
    EXPECT_EQ(f.EP2In(buffer, 3), 1u);
    const auto polls = transport.requests(Op::Vendor);
    ASSERT_EQ(polls.size(), 3u);
    for (const auto& p : polls) {
        EXPECT_EQ(p.input, (Bytes{0xA0, 0, 0xB9, 0x1F, 0, 0, 1, 0, 1, 0}));
    }
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));
}

TEST_F(DeviceFunctionsTest, EP2InGivesUpAfterItsReplyWaitWithZeros) {
    // The device answers every poll, but its ready byte never comes.
    for (int i = 0; i < 100; ++i)
        transport.vendorReply({0});
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    // On timeout EP2In returns 0 and zeroes the whole buffer instead of leaving the 9s in it.
    EXPECT_EQ(f.EP2In(buffer, 4), 0u);
    // 100 ms per clock reading: a poll per 100 ms of the wait, never a bulk read.
    const auto polls = transport.requests(Op::Vendor).size();
    const auto expected = static_cast<std::size_t>(DeviceFunctions::ReplyWait.count() / 100);
    EXPECT_GE(polls, expected - 1);
    EXPECT_LE(polls, expected + 1);
    EXPECT_TRUE(transport.requests(Op::BulkRead).empty());
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(4, 0));
}

// A device whose requests fail (unplugged) is not waited for; a single failed poll is.
TEST_F(DeviceFunctionsTest, EP2InGivesUpAtOnceOnADeviceThatIsGone) {
    const struct {
        const char* what;
        const char* fault;
        bool replied;
    } cases[] = {{"gone", "1+", false}, {"one glitch", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inner = std::make_unique<RecordingTransport>();
        inner->vendorReply({0}).vendorReply({1}).bulkReply({7, 7});
        RecordingTransport* recorded = inner.get();
        std::uint64_t at = 0;
        bool after = false;
        // "1+" makes every request fail from the first on and "1" only the first one, as the two
        // outcomes below show.
        ASSERT_TRUE(FaultyTransport::parse(c.fault, at, after));
        FaultyTransport faulty(std::move(inner), at, after);
        DeviceFunctions g{faulty, [this] { return clock(); }};
        std::uint8_t buffer[2] = {9, 9};
        EXPECT_EQ(g.EP2In(buffer, 2), c.replied ? 1u : 0u);
        // After the one failed poll, the inner transport answers 0 and then 1, so the wait goes on
        // and the bulk read delivers {7, 7}.
        if (c.replied) {
            EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{7, 7}));
        } else {
            // A device that is gone costs exactly MaxUnansweredPolls failed polls, none of which
            // reaches the inner transport, and no bulk read follows.
            EXPECT_EQ(faulty.requests(),
                      static_cast<std::uint64_t>(DeviceFunctions::MaxUnansweredPolls));
            EXPECT_TRUE(recorded->requests().empty());
        }
    }
}

TEST_F(DeviceFunctionsTest, ProgStartAndProgReset) {
    // ProgStart writes 0 to the address ProgReset writes 1 to, selects interface 0 with alternate
    // setting 1, then resets pipes 1 and 2, in that order. It returns 1 when the transport accepts
    // all of this.
    EXPECT_EQ(f.ProgStart(), 1);
    const auto& r = transport.requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].input, (Bytes{0xA0, 0, 0x92, 0x7F, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(r[1].op, Op::SelectInterface);
    EXPECT_EQ(r[1].input, (Bytes{0, 1}));
    EXPECT_EQ(r[2].op, Op::ResetPipe);
    EXPECT_EQ(r[2].input, pipe(1));
    EXPECT_EQ(r[3].op, Op::ResetPipe);
    EXPECT_EQ(r[3].input, pipe(2));

    transport.clear();
    // With every request refused, ProgStart and SetInterface return 0, yet ProgReset's write is
    // still recorded.
    transport.accept(false);
    EXPECT_EQ(f.ProgStart(), 0);
    EXPECT_EQ(f.SetInterface(0, 1), 0);
    f.ProgReset();
    EXPECT_EQ(transport.requests().back().input, (Bytes{0xA0, 0, 0x92, 0x7F, 0, 0, 1, 0, 0, 1}));
}

TEST_F(DeviceFunctionsTest, ReadTempFillsTheValueBlock) {
    // ReadTemp sends the single byte 0x01 and reads 18 bytes. GetTemp(-2) gives the status, 1 to 8
    // give the words unchanged (0xFFCE stays 0xFFCE), 0 repeats word 8, and -1 is 0 after a
    // ReadTemp.
    transport.bulkReply(tempReply(0x01, 3, {10, 20, 30, 40, 50, 60, 0xFFCE, 250}));
    EXPECT_EQ(f.ReadTemp(), 1);
    EXPECT_EQ(transport.requests(Op::BulkWrite)[0].data, Bytes{0x01});
    ASSERT_EQ(transport.requests(Op::BulkRead).size(), 1u);
    EXPECT_EQ(transport.requests(Op::BulkRead)[0].length, 18u);
    EXPECT_EQ(f.GetTemp(-2), 3);
    EXPECT_EQ(f.GetTemp(-1), 0);
    EXPECT_EQ(f.GetTemp(0), 250);
    EXPECT_EQ(f.GetTemp(0), f.GetTemp(8));
    EXPECT_EQ(f.GetTemp(1), 10);
    EXPECT_EQ(f.GetTemp(7), 0xFFCE);
    for (int outside : {9, -3, 1000, -70000})
        EXPECT_EQ(f.GetTemp(outside), 0) << outside;

    // A wrong echo clears even the values of the earlier read.
    transport.bulkReply(tempReply(0x02, 3, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.ReadTemp(), 0);
    for (int i = -2; i <= 8; ++i)
        EXPECT_EQ(f.GetTemp(i), 0) << i;

    // So does no answer at all.
    transport.bulkReply(tempReply(0x01, 3, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(f.ReadTemp(), 1);
    EXPECT_EQ(f.ReadTemp(), 0);
    for (int i = -2; i <= 8; ++i)
        EXPECT_EQ(f.GetTemp(i), 0) << i;
}

TEST_F(DeviceFunctionsTest, ReadMemTempMapsFourValues) {
    // A ReadMemTemp reply is 12 bytes: echo 0x0B, status, then five big-endian words. The first
    // word is read back by GetTemp(-1) and the other four as channels 1 to 4, here 100, 200, 300
    // and 0xFFCE. Indices 0 and 8 both repeat channel 4, and 5 to 7 stay 0.
    transport.bulkReply({0x0B, 1, 0x01, 0x2C, 0x00, 0x64, 0x00, 0xC8, 0x01, 0x2C, 0xFF, 0xCE});
    EXPECT_EQ(f.ReadMemTemp(), 1);
    EXPECT_EQ(transport.requests(Op::BulkWrite)[0].data, Bytes{0x0B});
    EXPECT_EQ(f.GetTemp(-2), 1);
    EXPECT_EQ(f.GetTemp(-1), 300);
    EXPECT_EQ(f.GetTemp(1), 100);
    EXPECT_EQ(f.GetTemp(2), 200);
    EXPECT_EQ(f.GetTemp(3), 300);
    EXPECT_EQ(f.GetTemp(4), 0xFFCE);
    EXPECT_EQ(f.GetTemp(0), f.GetTemp(4));
    EXPECT_EQ(f.GetTemp(8), f.GetTemp(4));
    for (int i = 5; i <= 7; ++i)
        EXPECT_EQ(f.GetTemp(i), 0) << i;

    // Echo 0x01 does not match 0x0B, so the call fails and channel 1 is cleared.
    transport.bulkReply({0x01, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(f.ReadMemTemp(), 0);
    EXPECT_EQ(f.GetTemp(1), 0);
}

TEST_F(DeviceFunctionsTest, ParameterMessages) {
    // WriteSimple sends the index and then the value as four big-endian bytes, so 258 = 0x00000102
    // gives 0x0D, 0, 0, 1, 2. It reads no reply.
    EXPECT_EQ(f.WriteSimple(13, 258), 1);
    EXPECT_EQ(transport.requests(Op::BulkWrite).back().data, (Bytes{0x0D, 0x00, 0x00, 0x01, 0x02}));
    f.WriteSimple(17, std::uint32_t(-50));
    EXPECT_EQ(transport.requests(Op::BulkWrite).back().data, (Bytes{0x11, 0xFF, 0xFF, 0xFF, 0xCE}));
    EXPECT_TRUE(transport.requests(Op::BulkRead).empty());

    // ReadSimple sends the current content of its value and takes the device's.
    std::uint32_t value = 7;
    // ReadSimple sends the index with the current value and expects the index echoed back,
    // followed by four big-endian bytes; 0x000186A0 below is 100000.
    transport.bulkReply({20, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(f.ReadSimple(20, value), 1);
    EXPECT_EQ(transport.requests(Op::BulkWrite).back().data, (Bytes{20, 0, 0, 0, 7}));
    EXPECT_EQ(value, 0xFFFFFFFFu);

    value = 5;
    transport.bulkReply({12, 0, 1, 0x86, 0xA0});
    EXPECT_EQ(f.ReadSimple(12, value), 1);
    EXPECT_EQ(value, 100000u);

    // A different echo, or none, stores 0.
    value = 5;
    transport.bulkReply({15, 0, 0, 0, 10});
    EXPECT_EQ(f.ReadSimple(12, value), 0);
    EXPECT_EQ(value, 0u);
    value = 5;
    EXPECT_EQ(f.ReadSimple(12, value), 0);
    EXPECT_EQ(value, 0u);
}

TEST_F(DeviceFunctionsTest, AWriteTheTransportRefusesFails) {
    // A refused write returns 0 after a single attempt and is not retried.
    transport.accept(false);
    EXPECT_EQ(f.WriteSimple(17, 400), 0);
    EXPECT_EQ(transport.requests(Op::BulkWrite).size(), 1u);
}

// Only bulk messages are traced: Out for each message sent, In with the reply bytes, and NoReply
// with no bytes when the ready byte never comes. GetInfo's ready polls do not appear.
TEST_F(DeviceFunctionsTest, TraceShowsMessagesRepliesAndSilence) {
    std::vector<std::pair<DeviceFunctions::TraceDirection, Bytes>> trace;
    f.setTrace([&trace](DeviceFunctions::TraceDirection d, const std::uint8_t* b, std::size_t n) {
        trace.emplace_back(d, Bytes(b, b + n));
    });
    using D = DeviceFunctions::TraceDirection;
    f.WriteSimple(13, 258);
    transport.vendorReply({1}).bulkReply({0x0A, 0x83, 1, 21});
    f.GetInfo();
    f.GetInfo();
    const decltype(trace) expected = {{D::Out, {0x0D, 0, 0, 1, 2}},
                                      {D::Out, {0x0A}},
                                      {D::In, {0x0A, 0x83, 1, 21}},
                                      {D::Out, {0x0A}},
                                      {D::NoReply, {}}};
    EXPECT_EQ(trace, expected);
}

TEST_F(DeviceFunctionsTest, GetInfoPacksMaskStatusAndVersion) {
    transport.vendorReply({1}).bulkReply({0x0A, 0x83, 1, 21});
    // The reply bytes are echo 0x0A, mask 0x83, status 1 and version 21, packed as version << 16 |
    // status << 8 | mask = 0x150183.
    EXPECT_EQ(f.GetInfo(), 0x150183u);
    EXPECT_EQ(transport.requests(Op::BulkWrite)[0].data, Bytes{0x0A});
    EXPECT_EQ(transport.requests(Op::BulkRead)[0].length, 4u);

    // No ready byte within the wait: 0xFF and nothing else, so the status reads 0.
    EXPECT_EQ(f.GetInfo(), 0xFFu);
}

TEST_F(DeviceFunctionsTest, AdjustDataNeedsItsChecksum) {
    // The reply holds echo 0x04, the channel, four big-endian words 0x0100, 0x00FA, 0x03E8 and
    // 0x03B6, a check byte at index 10 and a zero. The check byte must be the complement of the
    // 8-bit sum of bytes 2 to 9.
    Bytes reply{0x04, 3, 0x01, 0x00, 0x00, 0xFA, 0x03, 0xE8, 0x03, 0xB6, 0, 0};
    std::uint8_t sum = 0;
    for (int i = 2; i <= 9; ++i)
        sum = std::uint8_t(sum + reply[i]);
    reply[10] = std::uint8_t(~sum);
    DeviceFunctions::AdjustData data;
    transport.vendorReply({1}).bulkReply(reply);
    ASSERT_TRUE(f.ReadAdjustData(3, data));
    EXPECT_EQ(transport.requests(Op::BulkWrite)[0].data, (Bytes{0x04, 3}));
    // The words land in order as measuredLow 256, referenceLow 250, measuredHigh 1000 and
    // referenceHigh 950.
    EXPECT_EQ(data.measuredLow, 256);
    EXPECT_EQ(data.referenceLow, 250);
    EXPECT_EQ(data.measuredHigh, 1000);
    EXPECT_EQ(data.referenceHigh, 950);

    reply[10] = sum; // the sum itself, not its complement
    transport.vendorReply({1}).bulkReply(reply);
    EXPECT_FALSE(f.ReadAdjustData(3, data));
}

} // namespace
