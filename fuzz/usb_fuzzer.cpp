// Arbitrary replies of the USB logger, through the recording transport: the ready polls and
// bulk replies are cut from the input, then the device functions ask what the program asks
// (device info, value blocks, stored records with their interval and count, adjustment
// data). Whatever arrives, nothing may be read outside its reply, and what is taken must
// be what the reply said.

#include "driver/device_functions.h"
#include "driver/recording_transport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>

using zolt3::DeviceFunctions;
using zolt3::RecordingTransport;

namespace {
std::uint16_t bigEndian16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] << 8 | b[at + 1]);
}

// The bytes the last bulk read of `t` received, padded with the zeros the buffer held.
std::vector<std::uint8_t> lastBulk(const RecordingTransport& t, std::size_t size) {
    const auto reads = t.requests(RecordingTransport::Op::BulkRead);
    std::vector<std::uint8_t> bytes =
        reads.empty() ? std::vector<std::uint8_t>{} : reads.back().data;
    bytes.resize(size, 0);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "usb_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    FuzzedDataProvider input(data, size);
    RecordingTransport transport;
    // A reply scripted for every read, as the input gives them; the rest receive nothing.
    const int replies = input.ConsumeIntegralInRange(0, 64);
    for (int i = 0; i < replies; ++i) {
        std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(
            input.ConsumeIntegralInRange<std::size_t>(0, RecordingTransport::MaxBulkBytes + 8));
        if (input.ConsumeBool())
            transport.vendorReply(std::move(bytes));
        else
            transport.bulkReply(std::move(bytes));
    }
    // Each poll of the ready byte takes a while: a device that never gets ready is given up.
    auto now = std::chrono::steady_clock::time_point{};
    DeviceFunctions device(transport, [&now] { return now += std::chrono::milliseconds(400); });

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0: { // device info
            const std::uint32_t info = device.GetInfo();
            if (info != 0xFF && info > 0xFFFFFF) std::abort();
            break;
        }
        case 1: { // online value block
            const bool ok = device.ReadTemp() != 0;
            const auto reply = lastBulk(transport, 18);
            for (int c = 1; c <= 8; ++c) {
                const std::uint16_t expected = ok ? bigEndian16(reply, 2 + 2 * (c - 1)) : 0;
                if (device.GetTemp(c) != expected) std::abort();
            }
            if (device.GetTemp(0) != device.GetTemp(8)) std::abort();
            break;
        }
        case 2: { // a stored record
            const bool ok = device.ReadMemTemp() != 0;
            const auto reply = lastBulk(transport, 12);
            for (int c = 1; c <= 4; ++c) {
                const std::uint16_t expected = ok ? bigEndian16(reply, 4 + 2 * (c - 1)) : 0;
                if (device.GetTemp(c) != expected) std::abort();
            }
            if (device.GetTemp(-1) != (ok ? bigEndian16(reply, 2) : 0)) std::abort();
            break;
        }
        case 3: { // the interval and the record count of a read-out, or any other parameter
            const auto index = input.ConsumeIntegral<std::uint8_t>();
            std::uint32_t value = input.ConsumeIntegral<std::uint32_t>();
            const bool ok = device.ReadSimple(index, value) != 0;
            if (!ok && value != 0) std::abort();
            break;
        }
        case 4: { // adjustment data: taken only with a checksum that holds
            DeviceFunctions::AdjustData adjust;
            if (!device.ReadAdjustData(input.ConsumeIntegralInRange<std::uint8_t>(0, 7), adjust))
                break;
            const auto reply = lastBulk(transport, 12);
            std::uint8_t sum = 0;
            for (int i = 2; i <= 9; ++i)
                sum = std::uint8_t(sum + reply[i]);
            if (reply[10] != std::uint8_t(~sum) || adjust.measuredLow != bigEndian16(reply, 2) ||
                adjust.referenceHigh != bigEndian16(reply, 8))
                std::abort();
            break;
        }
        default: { // a reply into the library's own buffer, of any length asked for
            const auto length =
                input.ConsumeIntegralInRange<std::uint16_t>(0, DeviceFunctions::BufferSize + 16);
            device.EP2In(nullptr, length);
            break;
        }
        }
        if (transport.requests().size() > 100000) break;
    }
    return 0;
}
