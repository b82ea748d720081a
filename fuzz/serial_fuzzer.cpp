// Arbitrary bytes from the serial logger: the online record stream, fed in pieces the
// input chooses, and the replies of a memory read-out merged into rows. No row may carry
// a value the records cannot hold, and the merge must keep its order.

#include "devices/com_read_thread.h"
#include "devices/ser_memory.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {
void online(const QByteArray& bytes) {
    int rows = 0;
    auto* reader = new TComReadThread(QString(), 0, [&rows](const TDataRow& row) {
        if (row.size() != kSerRowSize || row[kSerRowSize - 1] != 1) std::abort();
        for (int c = 1; c <= kSerChannels; ++c) {
            const qint32 v = CellValue(row[c]);
            if (v < -990 || v > 9990 || v % 10 != 0) std::abort();
        }
        ++rows;
    });
    // The first byte picks where the stream is cut: a record may arrive in any pieces.
    const int step = bytes.isEmpty() ? 1 : 1 + static_cast<quint8>(bytes[0]) % 16;
    quint32 tick = 1;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        reader->ProcessBytes(bytes.mid(at, step), tick++);
    if (rows > bytes.size() / 6) std::abort(); // a record is at least six bytes
    reader->StopAndDispose();
}

void readout(const QByteArray& bytes) {
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    std::array<qint64, kSerChannels> counts{};
    if (!ParseRecordCounts(lines.value(0), counts)) return;
    TSerMemory memory;
    int line = 1;
    for (int c = 0; c < kSerChannels; ++c) {
        quint64 time = 0;
        for (qint64 k = 0; k < counts[c] && line < lines.size(); ++k, ++line) {
            qint64 dt = 0, degrees = 0;
            if (!ParseRecordLine(lines[line], dt, degrees)) break;
            time += static_cast<quint64>(dt);
            if (time > 0xFFFFFFFFull) break;
            memory.hasData[c] = true;
            memory.records[c].push_back(
                {ValueCell(static_cast<qint32>(degrees * 10)), static_cast<quint32>(time)});
        }
    }
    TSerRows merged = MergeMemoryRecords(memory);
    if (merged.rows.size() != merged.count() * kSerRowSize) std::abort();
    for (std::size_t r = 1; r < merged.count(); ++r)
        if (merged.rows[r * kSerRowSize] <= merged.rows[(r - 1) * kSerRowSize]) std::abort();
    InterpolateMemoryRows(merged, memory.hasData);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "serial_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    online(bytes);
    readout(bytes);
    return 0;
}
