// Arbitrary bytes as a measurement in JSON (zoltctl's documents). What is accepted must
// write back to the same JSON and read again to the same document.

#include "model/messung_info.h"
#include "model/messung_json.h"
#include "platform/dialogs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TMessungInfo m;
    if (!MessungFromJson(bytes, m).isEmpty()) return 0;
    if (!std::isfinite(m.StartTime)) return 0;
    const QByteArray json = MessungToJson(m, true);
    TMessungInfo back;
    if (!MessungFromJson(json, back).isEmpty()) std::abort();
    if (MessungToJson(back, true) != json) std::abort();
    if (back.RowTable() != m.RowTable()) std::abort();
    return 0;
}
