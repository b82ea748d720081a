// Arbitrary bytes as a recovery journal. Whatever is read must rebuild a measurement, and
// the rows read must encode back to exactly the bytes they were read from.

#include "model/messung_info.h"
#include "model/recovery_journal.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    JournalContents contents;
    if (!RecoveryJournal::Parse(bytes, contents, nullptr)) {
        if (!contents.Rows.empty()) std::abort();
        return 0;
    }
    if (contents.DroppedBytes < 0 || contents.DroppedBytes > bytes.size()) std::abort();
    QByteArray again = RecoveryJournal::FileMagic();
    const qsizetype headerEnd = bytes.size() - contents.DroppedBytes;
    for (const TDataRow& row : contents.Rows)
        again += RecoveryJournal::EncodeRow(row);
    // The rows' records are the bytes between the header and the dropped tail.
    if (!bytes.left(headerEnd).endsWith(again.mid(8))) std::abort();
    TMessungInfo m;
    RecoveryJournal::Rebuild(contents, m);
    if (m.RowCount() != static_cast<int>(contents.Rows.size())) std::abort();
    return 0;
}
