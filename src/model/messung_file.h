#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;
class TMessungInfo;

// The block format of .zolt and .mref files, on any QIODevice and without a word to the
// user: the result says what happened and where, TMessungInfo::Load/Save turn it into
// messages.
struct MessungFileStatus {
    enum class Result {
        Ok,
        CannotOpen,  // the file cannot be opened (or created)
        Defective,   // a block checksum does not match; what was read before the block is there
        NotZolt,     // neither the block format nor the old layout
        Truncated,   // the file ends inside a block, or a count claims more than it holds
        DeviceError, // the device refused to read or write
        TooLarge,    // a block would pass the 32-bit length field
    };
    Result result = Result::Ok;
    quint16 block = 0; // tag of the block in work ("ME" reads 0x454D), 0 outside of one
    qint64 offset = 0; // byte offset in the file where it happened; -1 unknown

    bool ok() const { return result == Result::Ok; }
    // Damaged, but past the start: what could be read before the damage is in the
    // measurement (a cut-off file's whole rows; nothing of a block whose checksum fails).
    bool readPartly() const {
        return result == Result::Defective || (result == Result::Truncated && offset >= 8);
    }
    // "Block ME, Byte 1234" (translated), for messages that say where; empty if unknown.
    QString where() const;
};

// Reads a file into `fresh`, a newly created measurement: a failed read leaves it half
// filled, so the caller only takes it over when it is Ok or readPartly().
MessungFileStatus ReadMessungFile(QIODevice& device, TMessungInfo& fresh);

// Writes the measurement with `password` in place of its own (the master password for an
// unprotected one); interpolated rows of an interpolated measurement stay out. Changes
// nothing in `m`.
MessungFileStatus WriteMessungFile(const TMessungInfo& m, QIODevice& device,
                                   const QByteArray& password);

// Writes the measurement to `path` through a QSaveFile: the old file is replaced only once
// everything reached the disk, otherwise it stays exactly as it was. `through`, when
// given, puts a device of the caller between the writer and the file (tests use it to
// make writing fail).
using DeviceFilter = std::function<QIODevice&(QIODevice& file)>;
MessungFileStatus SaveMessungFile(const TMessungInfo& m, const QString& path,
                                  const QByteArray& password, const DeviceFilter& through = {});
