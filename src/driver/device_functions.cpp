/*
 * Implements the device operations on top of a Transport: single-byte RAM access and chunked block
 * reads through vendor requests, messages on endpoint 2 sent and fetched in bulk pieces, and
 * firmware download with read-back verification. The download and read-back buffers are shared
 * state. placeImageByte fills both, writeAndVerify sends the first and reads into the second, and
 * ReadRAMbytes, EP2In and EP2Out fall back to them when given null pointers. Command functions
 * send a command with EP2Out, fetch a fixed-size reply by direct bulk read or through EP2In's
 * ready poll, and decode big-endian fields. GetTemp only reports what ReadTemp or ReadMemTemp last
 * stored in the value block.
 */
#include "driver/device_functions.h"

#include "driver/intel_hex.h"
#include "driver/message_box.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace zolt3 {

namespace {

const QString caption = QStringLiteral("Vantic ZOLT III");

// Most significant byte first: {0x12, 0x34} gives 0x1234.
std::uint16_t bigEndian16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}

// Same order over four bytes: {0x00, 0x01, 0x02, 0x03} gives 0x00010203.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

// An empty clock falls back to the steady clock, so EP2In's timeout always has a time source; a
// caller can pass its own to control time.
DeviceFunctions::DeviceFunctions(Transport& transport, Clock clock)
    : transport_(transport),
      clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

// The RAM address travels in the request's value field and the byte in the record's data field, so
// no payload buffer is passed.
void DeviceFunctions::WrRAM(std::uint16_t address, std::uint8_t value) {
    VendorRequestRecord record;
    record.value = address;
    record.length = 1;
    record.direction = VendorRequestRecord::HostToDevice;
    record.data = value;
    transport_.VendorRequest(record, nullptr);
}

// The reply buffer is sized to the transport's maximum and zeroed, so a request that brings
// nothing back yields 0 rather than stack contents.
std::uint8_t DeviceFunctions::RdRAM(std::uint16_t address) {
    std::uint8_t byte[Transport::MaxVendorBytes] = {};
    VendorRequestRecord record;
    record.value = address;
    record.length = 1;
    record.direction = VendorRequestRecord::DeviceToHost;
    transport_.VendorRequest(record, byte);
    return byte[0];
}

// A count above BufferSize returns without sending anything. Null data sends the download buffer
// as it stands, which is how writeAndVerify sends an image placed by placeImageByte.
void DeviceFunctions::WriteRAMbytes(std::uint16_t address, std::uint16_t count,
                                    const std::uint8_t* data) {
    if (count > BufferSize) return;
    if (data) std::memcpy(download_.data(), data, count);
    transport_.RamBlockWrite(address, download_.data(), count);
}

// Only the read-back fallback is capped at BufferSize; a destination passed by the caller is
// filled for the full count.
void DeviceFunctions::ReadRAMbytes(std::uint16_t address, std::uint16_t count,
                                   std::uint8_t* destination) {
    if (!destination) {
        if (count > BufferSize) return;
        destination = readBack_.data();
    }
    // The address advances with each piece: if MaxVendorBytes were 64, 150 bytes would go as
    // requests of 64, 64 and 22.
    for (std::size_t done = 0; done < count;) {
        const std::size_t piece = std::min<std::size_t>(count - done, Transport::MaxVendorBytes);
        VendorRequestRecord record;
        record.value = std::uint16_t(address + done);
        record.length = std::uint16_t(piece);
        record.direction = VendorRequestRecord::DeviceToHost;
        // Bytes that do not arrive keep their old content: in the read-back buffer that
        // is the complement of the image, which then fails verification.
        transport_.VendorRequest(record, destination + done);
        done += piece;
    }
}

// The whole block is zeroed first, so any piece the transport does not fill reads as 0 and a reply
// then fails its command-byte check.
void DeviceFunctions::bulkReadBlock(std::uint8_t* data, std::size_t count) {
    std::memset(data, 0, count);
    for (std::size_t done = 0; done < count;) {
        const std::size_t piece = std::min(count - done, Transport::MaxBulkBytes);
        transport_.BulkRead(Transport::ReadPipe, data + done, piece);
        done += piece;
    }
}

bool DeviceFunctions::bulkWriteBlock(const std::uint8_t* data, std::size_t count) {
    bool written = true;
    for (std::size_t done = 0; done < count;) {
        const std::size_t piece = std::min(count - done, Transport::MaxBulkBytes);
        // BulkWrite is called before the flag is combined, so every later piece is still sent
        // after a refused one; the trace gets the whole message once, after all pieces.
        written = transport_.BulkWrite(Transport::WritePipe, data + done, piece) && written;
        done += piece;
    }
    if (trace_) trace_(TraceDirection::Out, data, count);
    return written;
}

std::uint32_t DeviceFunctions::EP2Out(const std::uint8_t* buffer, std::uint16_t length) {
    if (!buffer) {
        if (length > BufferSize) return 1;
        buffer = download_.data();
    }
    bulkWriteBlock(buffer, length);
    return 1;
}

// Null buffer means the read-back buffer, with lengths above BufferSize answered 0. It then polls
// ReadyByte until the device reports a reply, MaxUnansweredPolls polls in a row fail, or ReplyWait
// passes.
std::uint32_t DeviceFunctions::EP2In(std::uint8_t* buffer, std::uint16_t length) {
    if (!buffer) {
        if (length > BufferSize) return 0;
        buffer = readBack_.data();
    }
    const auto start = clock_();
    // A device that stops answering the ready poll altogether is gone (unplugged): waiting
    // the whole reply time for it would only freeze the caller. A glitch is forgiven.
    int unanswered = 0;
    for (;;) {
        std::uint8_t ready[Transport::MaxVendorBytes] = {};
        VendorRequestRecord record;
        record.value = ReadyByte;
        record.length = 1;
        record.direction = VendorRequestRecord::DeviceToHost;
        const bool answered = transport_.VendorRequest(record, ready);
        // Only an answered poll with a non-zero ready byte fetches the reply, and then all
        // `length` bytes are read.
        if (answered && ready[0] != 0) {
            bulkReadBlock(buffer, length);
            if (trace_) trace_(TraceDirection::In, buffer, length);
            return 1;
        }
        // An answered poll resets the streak: with the limit 3, fail, fail, answer, fail, fail
        // keeps waiting, while three failures in a row give up at once.
        unanswered = answered ? 0 : unanswered + 1;
        if (unanswered >= MaxUnansweredPolls || clock_() - start > ReplyWait) {
            // Zeroing on give-up means callers never decode stale bytes as a reply.
            std::memset(buffer, 0, length);
            if (trace_) trace_(TraceDirection::NoReply, buffer, 0);
            return 0;
        }
    }
}

// Writes 0 to ControlRegister, whose value 1 holds the processor in reset, selects interface 0
// setting 1 and resets both pipes; the result reflects only the write pipe's reset.
std::uint16_t DeviceFunctions::ProgStart() {
    WrRAM(ControlRegister, 0);
    SetInterface(0, 1);
    transport_.ResetPipe(Transport::ReadPipe);
    return transport_.ResetPipe(Transport::WritePipe) ? 1 : 0;
}

void DeviceFunctions::ProgReset() {
    WrRAM(ControlRegister, 1);
}

std::uint16_t DeviceFunctions::SetInterface(std::uint8_t interfaceNumber,
                                            std::uint8_t alternateSetting) {
    return transport_.SelectInterface(interfaceNumber, alternateSetting) ? 1 : 0;
}

// The complement (0x3C becomes 0xC3) guarantees the two buffers differ until a read-back
// overwrites the byte. The address is not bounds-checked and must be below BufferSize.
void DeviceFunctions::placeImageByte(std::size_t address, std::uint8_t byte) {
    download_[address] = byte;
    // A byte the read-back does not overwrite must fail verification.
    readBack_[address] = std::uint8_t(0xFF - byte);
}

// BufferSize 8192 fits the uint16_t casts. Example: if the device returns a different byte at
// address 5, the result is 5.
long DeviceFunctions::writeAndVerify(std::size_t length) {
    WriteRAMbytes(0, std::uint16_t(length), nullptr);
    ReadRAMbytes(0, std::uint16_t(length), nullptr);
    for (std::size_t a = 0; a < length; ++a) {
        if (download_[a] != readBack_[a]) return long(a);
    }
    return -1;
}

// Returns 1 only when the parsed image was written and read back unchanged; a missing file, a
// parse error, an image without data or a mismatch shows a message and returns 0.
std::uint32_t DeviceFunctions::DownloadIntelHex(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        messageBox().show(caption, tr("Datei %1 nicht gefunden").arg(path));
        return 0;
    }
    const IntelHex::Result image =
        IntelHex::parse(file.readAll(), QFileInfo(path).fileName(), BufferSize);
    file.close();
    if (!image.ok()) {
        messageBox().show(caption, image.error);
        return 0;
    }
    // Without a data record there is no image, only whatever the buffer held before.
    if (image.records.empty()) {
        messageBox().show(caption,
                          tr("Datei %1 enthält keine Daten").arg(QFileInfo(path).fileName()));
        return 0;
    }
    // The write covers 0..highest including gaps between records: records at 0x0000 (16 bytes) and
    // 0x0100 (4 bytes) give highest 0x0103 and 260 bytes sent.
    std::size_t highest = 0;
    for (const IntelHex::Record& record : image.records) {
        for (std::size_t j = 0; j < record.data.size(); ++j) {
            placeImageByte(record.address + j, record.data[j]);
            highest = std::max(highest, record.address + j);
        }
    }
    const long mismatch = writeAndVerify(highest + 1);
    if (mismatch < 0) return 1;
    QString text = tr("Verify Error :%1\n").arg(QString::asprintf("%04lx", mismatch));
    // The three bytes before and at the mismatch are shown only from address 4 on; mismatch 0x0010
    // prints bytes 0x0E..0x10 as sent and as read back.
    if (mismatch > 3) {
        const auto a = std::size_t(mismatch);
        text += QString::asprintf("Out=%02x,%02x,%02x/ In=%02x,%02x,%02x\n", download_[a - 2],
                                  download_[a - 1], download_[a], readBack_[a - 2],
                                  readBack_[a - 1], readBack_[a]);
    }
    messageBox().show(caption, text);
    return 0;
}

void DeviceFunctions::DownloadBin(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        messageBox().show(caption, tr("Datei %1 nicht gefunden").arg(path));
        return;
    }
    // Reading one byte more than fits lets a file of exactly BufferSize pass while 8193 bytes read
    // proves it too large. An empty file writes nothing and reports success.
    const QByteArray image = file.read(qint64(BufferSize) + 1);
    if (std::size_t(image.size()) > BufferSize) {
        messageBox().show(
            caption,
            tr("Datei %1 ist größer als der Gerätespeicher (%2 Bytes)").arg(path).arg(BufferSize));
        return;
    }
    for (qsizetype i = 0; i < image.size(); ++i)
        placeImageByte(std::size_t(i), std::uint8_t(image[i]));
    const long mismatch = writeAndVerify(std::size_t(image.size()));
    messageBox().show(
        caption, mismatch < 0
                     ? tr("Download OK\n")
                     : tr("Download Verify Error :%1\n").arg(QString::asprintf("%04lx", mismatch)));
}

// Command 0x01; the 18-byte reply is read directly, without a ready poll: echo, status, eight
// big-endian words, the eighth also serving as reference. The value block is cleared first, so a
// wrong echo leaves GetTemp returning zeros.
std::uint16_t DeviceFunctions::ReadTemp() {
    const std::uint8_t command = 0x01;
    EP2Out(&command, 1);
    values_ = Values{};
    std::uint8_t reply[18];
    bulkReadBlock(reply, sizeof reply);
    if (reply[0] != 0x01) return 0;
    values_.status = reply[1];
    for (int i = 0; i < 8; ++i)
        values_.channels[i] = bigEndian16(reply + 2 + 2 * i);
    values_.reference = values_.channels[7];
    return 1;
}

// The 12-byte reply of 0x0B holds echo, status, an extra word and four channel words; the fourth
// is also copied into channel 8, so GetTemp(8) yields the reference in both modes.
std::uint16_t DeviceFunctions::ReadMemTemp() {
    const std::uint8_t command = 0x0B;
    EP2Out(&command, 1);
    values_ = Values{};
    std::uint8_t reply[12];
    bulkReadBlock(reply, sizeof reply);
    if (reply[0] != 0x0B) return 0;
    values_.status = reply[1];
    values_.extra = bigEndian16(reply + 2);
    for (int i = 0; i < 4; ++i)
        values_.channels[i] = bigEndian16(reply + 4 + 2 * i);
    values_.reference = values_.channels[3];
    values_.channels[7] = values_.channels[3];
    return 1;
}

// Index -2 gives status, -1 extra, 0 reference, 1..8 a channel (GetTemp(3) is channels[2]); any
// other index gives 0.
std::uint16_t DeviceFunctions::GetTemp(std::int32_t index) const {
    switch (index) {
    case -2:
        return values_.status;
    case -1:
        return values_.extra;
    case 0:
        return values_.reference;
    default:
        return index >= 1 && index <= 8 ? values_.channels[index - 1] : 0;
    }
}

// Index byte then the value big-endian: 0x12345678 is sent as 12 34 56 78.
std::uint16_t DeviceFunctions::WriteSimple(std::uint8_t index, std::uint32_t value) {
    const std::uint8_t message[5] = {index, std::uint8_t(value >> 24), std::uint8_t(value >> 16),
                                     std::uint8_t(value >> 8), std::uint8_t(value)};
    // Nothing answers a write, but a message the transport refused did not reach the device.
    return bulkWriteBlock(message, sizeof message) ? 1 : 0;
}

// `value` is both the argument sent, framed like WriteSimple, and the result; a reply whose first
// byte is not the index sets it to 0.
std::uint16_t DeviceFunctions::ReadSimple(std::uint8_t index, std::uint32_t& value) {
    const std::uint8_t message[5] = {index, std::uint8_t(value >> 24), std::uint8_t(value >> 16),
                                     std::uint8_t(value >> 8), std::uint8_t(value)};
    EP2Out(message, sizeof message);
    std::uint8_t reply[5];
    bulkReadBlock(reply, sizeof reply);
    if (reply[0] != index) {
        value = 0;
        return 0;
    }
    value = bigEndian32(reply + 1);
    return 1;
}

// Byte 0 of the reply is skipped; bytes 1..3 form a 24-bit value with byte 1 lowest, so {x, 0x7F,
// 0x02, 0x00} gives 0x27F. No reply gives 0xFF.
std::uint32_t DeviceFunctions::GetInfo() {
    const std::uint8_t command = 0x0A;
    EP2Out(&command, 1);
    std::uint8_t reply[4] = {};
    if (!EP2In(reply, sizeof reply)) return 0xFF;
    return std::uint32_t(reply[1]) | std::uint32_t(reply[2]) << 8 | std::uint32_t(reply[3]) << 16;
}

bool DeviceFunctions::ReadAdjustData(std::uint8_t channel, AdjustData& data) {
    const std::uint8_t message[2] = {0x04, channel};
    EP2Out(message, sizeof message);
    std::uint8_t reply[12] = {};
    if (!EP2In(reply, sizeof reply)) return false;
    // Byte 10 must be the complement of the 8-bit sum of bytes 2..9: a sum of 0x1234 keeps 0x34
    // and expects 0xCB. On any failure `data` is left untouched.
    std::uint8_t sum = 0;
    for (int i = 2; i <= 9; ++i)
        sum = std::uint8_t(sum + reply[i]);
    if (reply[10] != std::uint8_t(~sum)) return false;
    data.measuredLow = bigEndian16(reply + 2);
    data.referenceLow = bigEndian16(reply + 4);
    data.measuredHigh = bigEndian16(reply + 6);
    data.referenceHigh = bigEndian16(reply + 8);
    return true;
}

} // namespace zolt3
