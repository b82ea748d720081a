// Arbitrary bytes as "User.txt" (or any file of the text editor): the lines the info
// page offers are those the editor shows, and saving them gives the same lines again.

#include "platform/win1252.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = LinesFromWin1252(bytes);
    qsizetype characters = 0;
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();
        characters += line.size();
    }
    if (characters > bytes.size() || lines.size() > bytes.size()) std::abort();
    const QByteArray saved = LinesToWin1252(lines);
    if (LinesFromWin1252(saved) != lines) std::abort();
    if (LinesToWin1252(LinesFromWin1252(saved)) != saved) std::abort();
    return 0;
}
