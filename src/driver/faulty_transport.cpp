/*
 * Wraps another transport and counts all six operations in one shared counter; fails() decides per
 * request whether to report failure instead of forwarding. A failed request never reaches the
 * inner transport, so nothing is sent and reply buffers keep their contents.
 */
#include "driver/faulty_transport.h"

#include <cstdlib>
#include <cstring>

namespace zolt3 {

FaultyTransport::FaultyTransport(std::unique_ptr<Transport> inner, std::uint64_t failAt,
                                 bool andAfter)
    : inner_(std::move(inner)), failAt_(failAt), andAfter_(andAfter) {}

// Base 10; zero, text without leading digits or anything after the digits but a single "+" is
// rejected. "5" fails the fifth request only, "5+" the fifth and every later one.
bool FaultyTransport::parse(const char* text, std::uint64_t& failAt, bool& andAfter) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const unsigned long long k = std::strtoull(text, &end, 10);
    if (end == text || k == 0) return false;
    andAfter = std::strcmp(end, "+") == 0;
    if (!andAfter && *end) return false;
    failAt = k;
    return true;
}

bool FaultyTransport::fails() {
    // Counting before the check makes the first request number 1; failed requests count too.
    ++count_;
    return count_ == failAt_ || (andAfter_ && count_ > failAt_);
}

bool FaultyTransport::VendorRequest(const VendorRequestRecord& record, std::uint8_t* reply) {
    return !fails() && inner_->VendorRequest(record, reply);
}

bool FaultyTransport::RamBlockWrite(std::uint16_t address, const std::uint8_t* data,
                                    std::size_t count) {
    return !fails() && inner_->RamBlockWrite(address, data, count);
}

bool FaultyTransport::BulkRead(std::uint32_t pipe, std::uint8_t* data, std::size_t count) {
    return !fails() && inner_->BulkRead(pipe, data, count);
}

bool FaultyTransport::BulkWrite(std::uint32_t pipe, const std::uint8_t* data, std::size_t count) {
    return !fails() && inner_->BulkWrite(pipe, data, count);
}

bool FaultyTransport::ResetPipe(std::uint32_t pipe) {
    return !fails() && inner_->ResetPipe(pipe);
}

bool FaultyTransport::SelectInterface(std::uint8_t interfaceNumber, std::uint8_t alternateSetting) {
    return !fails() && inner_->SelectInterface(interfaceNumber, alternateSetting);
}

} // namespace zolt3
