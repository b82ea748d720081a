// Arbitrary bytes as a firmware image in Intel HEX. An image that is accepted must lie
// wholly inside the device RAM; a refused one must say why and hand over no record.

#include "driver/intel_hex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::size_t kRam = 0x2000;
    const auto text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zolt3::IntelHex::Result r =
        zolt3::IntelHex::parse(text, QStringLiteral("fuzz.hex"), kRam);
    if (!r.ok()) {
        if (!r.records.empty()) std::abort();
        return 0;
    }
    for (const auto& record : r.records)
        if (record.address + record.data.size() > kRam) std::abort();
    return 0;
}
