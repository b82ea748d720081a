// Arbitrary bytes as a recovery journal. Whatever is read must rebuild a measurement, the
// rows read must encode back to records of the file in its order, and the damage said must
// lie in the file.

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
    // Damaged stretches lie in the file, in order, apart, and before a torn tail.
    qint64 after = 8;
    for (const JournalDamage& d : contents.Damaged) {
        if (d.Offset < after || d.Bytes <= 0 || d.Records <= 0) std::abort();
        after = d.Offset + d.Bytes;
    }
    if (after > bytes.size() - contents.DroppedBytes) std::abort();
    // Every row read is a record of the file, in the order of the file, none made up.
    qsizetype from = 8;
    for (const TDataRow& row : contents.Rows) {
        const QByteArray record = RecoveryJournal::EncodeRow(row);
        const qsizetype at = bytes.indexOf(record, from);
        if (at < 0) std::abort();
        from = at + record.size();
    }
    TMessungInfo m;
    RecoveryJournal::Rebuild(contents, m);
    if (m.RowCount() != static_cast<int>(contents.Rows.size())) std::abort();
    return 0;
}
