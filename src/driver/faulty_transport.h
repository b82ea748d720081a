#pragma once

#include "driver/transport.h"

#include <cstdint>
#include <memory>

namespace zolt3 {

// Wraps a transport and fails its k-th request (counted from 1 over all six operations):
// only that one (a glitch on the wire), or that one and every later one (the device was
// pulled out). Chosen with ZOLT3_FAIL_TRANSFER=k or k+ so every step of an acquisition
// can be made to fail, in tests and by hand.
class FaultyTransport : public Transport {
public:
    FaultyTransport(std::unique_ptr<Transport> inner, std::uint64_t failAt, bool andAfter);

    // "k" or "k+" (k >= 1); false for anything else.
    static bool parse(const char* text, std::uint64_t& failAt, bool& andAfter);

    bool VendorRequest(const VendorRequestRecord& record, std::uint8_t* reply) override;
    bool RamBlockWrite(std::uint16_t address, const std::uint8_t* data, std::size_t count) override;
    bool BulkRead(std::uint32_t pipe, std::uint8_t* data, std::size_t count) override;
    bool BulkWrite(std::uint32_t pipe, const std::uint8_t* data, std::size_t count) override;
    bool ResetPipe(std::uint32_t pipe) override;
    bool SelectInterface(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) override;

    std::uint64_t requests() const { return count_; }

private:
    // Counts the request; true when it is to fail.
    bool fails();

    std::unique_ptr<Transport> inner_;
    std::uint64_t failAt_;
    bool andAfter_;
    std::uint64_t count_ = 0;
};

} // namespace zolt3
