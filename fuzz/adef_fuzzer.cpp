// Arbitrary bytes as an analysis definition file. What the program writes from a read
// definition must read back as the same definition; names it cannot write in
// Windows-1252 (from a UTF-8 file) become "?", after which the round trip holds.

#include "analysis/analyse_definition.h"
#include "platform/win1252.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool writableAsIs(const std::vector<TAnalyseBereich>& ranges) {
    for (const TAnalyseBereich& r : ranges)
        if (fromWin1252(toWin1252(r.Name)) != r.Name) return false;
    return true;
}

std::vector<TAnalyseBereich> writeAndRead(const std::vector<TAnalyseBereich>& ranges) {
    return ParseAnalyseDefinition(WriteAnalyseDefinition(ranges));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<TAnalyseBereich> read = ParseAnalyseDefinition(bytes);
    const std::vector<TAnalyseBereich> once = writeAndRead(read);
    if (writableAsIs(read) && once != read) std::abort();
    if (writeAndRead(once) != once) std::abort();
    return 0;
}
