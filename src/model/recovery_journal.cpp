/*
 * Keeps a crash journal of an acquisition on disk and reads it back. The file holds the eight
 * magic bytes, one header record, and then row and document records, each framed by kind, length
 * and a CRC-32. A RecoveryJournal owns a descriptor locked exclusively with flock. Append and
 * AppendDocument encode records into pending_. Tick writes that buffer once kWriteMs have passed
 * since the last write and runs fdatasync once kSyncMs have passed since the last sync; Flush does
 * both at once, and the destructor flushes before closing. Parse reads the records back and skips
 * damaged stretches by searching for the next record with a matching CRC. Rebuild turns the
 * contents into a measurement, and IsLive tells whether a running writer still holds the lock on a
 * journal.
 */
#include "model/recovery_journal.h"

#include "model/messung_info.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The first byte of every record. Only a header may directly follow the magic, and only rows and
// documents may come after it.
enum Kind : quint8 { kHeader = 1, kRow = 2, kDocument = 3 };
// A record: kind (1), payload length (4), payload, CRC-32 of the three before (4).
constexpr int kRecordOverhead = 9;
// No record of ours comes near this; a larger length is damage.
constexpr quint32 kMaxPayload = 1u << 20;
// Parse rejects any file that does not begin with these eight bytes.
const char kMagic[8] = {'Z', 'O', 'L', 'T', 'J', 'R', 'N', '\1'};

// The table is built once, on first use, for the reflected polynomial 0xEDB88320 of the usual
// CRC-32.
const std::array<quint32, 256>& crcTable() {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Starting at all ones and inverting the result gives the common CRC-32: the nine bytes 123456789
// give 0xCBF43926.
quint32 crc32(const char* data, qsizetype size) {
    const auto& t = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = t[(c ^ static_cast<quint8>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// All numbers in the file are little-endian, whatever the host.
void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
// Writes a 2-byte length and then the UTF-8 bytes. Texts over 65535 bytes are cut to that length
// so the length fits.
void putString(QByteArray& out, const QString& s) {
    const QByteArray utf8 = s.toUtf8().left(0xFFFF);
    put16(out, static_cast<quint16>(utf8.size()));
    out.append(utf8);
}

// Appends a whole record around `payload` to `out`.
void appendRecord(QByteArray& out, Kind kind, const QByteArray& payload) {
    // The CRC covers only this record's kind, length and payload, even when out already holds
    // earlier records. A 4-byte payload makes a 13-byte record.
    const qsizetype start = out.size();
    out.append(static_cast<char>(kind));
    put32(out, static_cast<quint32>(payload.size()));
    out.append(payload);
    put32(out, crc32(out.constData() + start, out.size() - start));
}

// Reads the fields of a payload; every read checks what is left.
class Reader {
public:
    // ok_ stays false once any read falls short, and failed reads return zero or an empty string.
    // A decoder can therefore read every field and check ok() once.
    Reader(const char* data, qsizetype size) : p_(data), end_(data + size) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    template <typename T> T get() {
        if (end_ - p_ < static_cast<qsizetype>(sizeof(T))) {
            ok_ = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(p_);
        p_ += sizeof(T);
        return v;
    }
    QString string() {
        const quint16 n = get<quint16>();
        // A length prefix of 5 with only 3 bytes left fails instead of reading past the end.
        if (!ok_ || end_ - p_ < n) {
            ok_ = false;
            return {};
        }
        const QString s = QString::fromUtf8(p_, n);
        p_ += n;
        return s;
    }

private:
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// Fields are read in the order EncodeHeader writes them, and atEnd rejects a payload with bytes
// left over.
bool decodeHeader(const char* data, qsizetype size, JournalHeader& h) {
    Reader r(data, size);
    h.StartTime = r.get<double>();
    h.Interval = r.get<qint32>();
    h.DeviceType = r.get<quint8>();
    h.Mode = r.get<quint8>();
    h.Origin = r.string();
    const quint16 channels = r.get<quint16>();
    h.Channels.clear();
    // The loop stops at the first short read, so a damaged count cannot drive it far past the
    // payload.
    for (quint16 i = 0; i < channels && r.ok(); ++i) {
        JournalHeader::Channel c;
        c.DeviceChannel = r.get<quint16>();
        c.Name = r.string();
        h.Channels.push_back(std::move(c));
    }
    return r.ok() && r.atEnd();
}

bool decodeRow(const char* data, qsizetype size, TDataRow& row) {
    Reader r(data, size);
    const quint16 cells = r.get<quint16>();
    // The payload must be exactly the count plus four bytes per cell, with at least one cell:
    // three cells take 14 bytes.
    if (!r.ok() || size != 2 + qsizetype(cells) * 4 || cells == 0) return false;
    row.resize(cells);
    for (quint16 i = 0; i < cells; ++i)
        row[i] = r.get<quint32>();
    return true;
}

bool decodeDocument(const char* data, qsizetype size, JournalDocument& d) {
    Reader r(data, size);
    // d is reset first so nothing from a previous decode carries over.
    d = JournalDocument{};
    d.Title = r.string();
    d.User = r.string();
    d.Description = r.string();
    const quint16 channels = r.get<quint16>();
    for (quint16 i = 0; i < channels && r.ok(); ++i) {
        JournalDocument::Channel c;
        c.DeviceChannel = r.get<quint16>();
        c.Name = r.string();
        d.Channels.push_back(std::move(c));
    }
    const quint16 markers = r.get<quint16>();
    for (quint16 i = 0; i < markers && r.ok(); ++i) {
        JournalDocument::Marker m;
        m.Time = r.get<quint32>();
        m.Text = r.string();
        d.Markers.push_back(std::move(m));
    }
    return r.ok() && r.atEnd();
}

// Milliseconds on a monotonic clock since its first use. It is the default clock for journals and
// does not move when the wall time changes.
qint64 monotonicNow() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

QByteArray RecoveryJournal::FileMagic() {
    return QByteArray(kMagic, sizeof kMagic);
}

// The payload is the start time as an 8-byte double, the interval in 4 bytes, the device type and
// the mode in 1 byte each, the origin string, a 2-byte channel count, and then the device channel
// and name of each channel.
QByteArray RecoveryJournal::EncodeHeader(const JournalHeader& h) {
    QByteArray payload;
    char d[8];
    qToLittleEndian(h.StartTime, d);
    payload.append(d, 8);
    put32(payload, static_cast<quint32>(h.Interval));
    payload.append(static_cast<char>(h.DeviceType));
    payload.append(static_cast<char>(h.Mode));
    putString(payload, h.Origin);
    put16(payload, static_cast<quint16>(h.Channels.size()));
    for (const auto& c : h.Channels) {
        put16(payload, c.DeviceChannel);
        putString(payload, c.Name);
    }
    QByteArray out;
    appendRecord(out, kHeader, payload);
    return out;
}

QByteArray RecoveryJournal::EncodeRow(const TDataRow& row) {
    QByteArray payload;
    // Rows longer than 65535 cells are cut to that many; the layout is the one Append writes in
    // place.
    const quint16 cells = static_cast<quint16>(std::min<std::size_t>(row.size(), 0xFFFF));
    put16(payload, cells);
    for (quint16 i = 0; i < cells; ++i)
        put32(payload, row[i]);
    QByteArray out;
    appendRecord(out, kRow, payload);
    return out;
}

// Copies the measurement's texts, each channel's device column and name, and its markers.
JournalDocument JournalDocument::Of(const TMessungInfo& m) {
    JournalDocument d;
    d.Title = m.Title;
    d.User = m.User;
    d.Description = m.Description;
    for (int i = 0; i < m.ChannelCount(); ++i)
        d.Channels.push_back({m.GetChannel(i)->DeviceChannel, m.GetChannel(i)->Name});
    for (int i = 0; i < m.MarkerCount(); ++i)
        d.Markers.push_back({m.GetMarker(i)->Time, m.GetMarker(i)->Text});
    return d;
}

QByteArray RecoveryJournal::EncodeDocument(const JournalDocument& d) {
    QByteArray payload;
    putString(payload, d.Title);
    putString(payload, d.User);
    putString(payload, d.Description);
    // Counts are capped at 65535 and the loops stop at the same cap, so each count always matches
    // the entries written.
    put16(payload, static_cast<quint16>(std::min<std::size_t>(d.Channels.size(), 0xFFFF)));
    for (std::size_t i = 0; i < d.Channels.size() && i < 0xFFFF; ++i) {
        put16(payload, d.Channels[i].DeviceChannel);
        putString(payload, d.Channels[i].Name);
    }
    put16(payload, static_cast<quint16>(std::min<std::size_t>(d.Markers.size(), 0xFFFF)));
    for (std::size_t i = 0; i < d.Markers.size() && i < 0xFFFF; ++i) {
        put32(payload, d.Markers[i].Time);
        putString(payload, d.Markers[i].Text);
    }
    QByteArray out;
    appendRecord(out, kDocument, payload);
    return out;
}

// Takes over fd. Without a clock, monotonicNow is used. Both timers start now, so the first Tick
// waits a full interval.
RecoveryJournal::RecoveryJournal(int fd, QString path, JournalHeader header, Clock clock)
    : fd_(fd), path_(std::move(path)), header_(std::move(header)),
      clock_(clock ? std::move(clock) : Clock(&monotonicNow)) {
    lastWrite_ = lastSync_ = clock_();
}

std::unique_ptr<RecoveryJournal> RecoveryJournal::Create(const QString& folder,
                                                         const JournalHeader& header,
                                                         QString* error, Clock clock) {
    if (!QDir().mkpath(folder)) {
        if (error) *error = tr("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder);
        return nullptr;
    }
    // Local time to the second; the process id and a counter follow it in the name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Never the name of a journal this process has had: a name stands for one acquisition.
    static int next = 0;
    // next is shared by every call in the process and moves on even after a failed try, so no
    // number repeats. Up to 1000 names are tried against files already there.
    for (int tries = 0; tries < 1000; ++tries) {
        const int n = next++;
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2-%3%4")
                                                       .arg(stamp)
                                                       .arg(::getpid())
                                                       .arg(n)
                                                       .arg(QLatin1String(kSuffix)));
        // O_EXCL fails with EEXIST instead of opening an existing file. 0600 keeps the file to its
        // owner, and O_CLOEXEC keeps the descriptor out of child processes.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        // The exclusive lock is held as long as the descriptor stays open, and IsLive in any
        // process sees it.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (error)
                *error =
                    tr("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(path, errnoText());
            if (fd >= 0) ::close(fd);
            return nullptr;
        }
        std::unique_ptr<RecoveryJournal> journal(new RecoveryJournal(fd, path, header, clock));
        // Magic and header go through the normal buffer and Flush, so a file that cannot take them
        // is removed instead of being left behind empty.
        journal->pending_ = FileMagic() + EncodeHeader(header);
        journal->Flush();
        if (!journal->writeError_.isEmpty()) {
            if (error) *error = journal->writeError_;
            journal->Remove();
            return nullptr;
        }
        return journal;
    }
    if (error) *error = tr("Im Ordner \"%1\" kann keine Datei angelegt werden.").arg(folder);
    return nullptr;
}

// Takes over a journal left by an earlier process: it opens the file for appending and locks it,
// which fails while the writer still runs. Read's error is not collected here; Parse resets the
// contents first, so an unreadable file gives a default header.
std::unique_ptr<RecoveryJournal> RecoveryJournal::Adopt(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = tr("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, errnoText());
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error =
                tr("Die Datei \"%1\" ist noch in einem laufenden Programm geöffnet.").arg(path);
        ::close(fd);
        return nullptr;
    }
    JournalContents contents;
    Read(path, contents, nullptr);
    return std::unique_ptr<RecoveryJournal>(
        new RecoveryJournal(fd, path, contents.Header, Clock()));
}

// A removed journal has fd_ -1 and is left alone. Otherwise pending bytes are written and synced,
// and closing the descriptor releases the lock.
RecoveryJournal::~RecoveryJournal() {
    if (fd_ < 0) return;
    Flush();
    ::close(fd_);
}

void RecoveryJournal::Append(const TDataRow& row) {
    if (fd_ < 0) return;
    // Encoded in place: this runs for every row of an acquisition.
    const quint16 cells = static_cast<quint16>(std::min<std::size_t>(row.size(), 0xFFFF));
    // The same bytes as EncodeRow: kind at 0, payload length at 1, cell count at 5, cells from 7,
    // and the CRC over kind, length and payload after them. Three cells make a payload of 14 bytes
    // and a record of 23 bytes.
    const quint32 payload = 2 + 4u * cells;
    const qsizetype start = pending_.size();
    pending_.resize(start + kRecordOverhead + payload);
    char* p = pending_.data() + start;
    p[0] = static_cast<char>(kRow);
    qToLittleEndian(payload, p + 1);
    qToLittleEndian(cells, p + 5);
    for (quint16 i = 0; i < cells; ++i)
        qToLittleEndian(row[i], p + 7 + 4 * i);
    qToLittleEndian(crc32(p, 5 + payload), p + 5 + payload);
    Tick();
}

void RecoveryJournal::AppendDocument(const JournalDocument& document) {
    if (fd_ < 0) return;
    // Each snapshot is a full record; on reading, the last intact one wins.
    pending_ += EncodeDocument(document);
    Tick();
}

void RecoveryJournal::Tick() {
    if (fd_ < 0) return;
    const qint64 now = clock_();
    // Rows that arrive faster than kWriteMs gather in pending_ and go out in one write.
    if (!pending_.isEmpty() && now - lastWrite_ >= kWriteMs) {
        lastWrite_ = now;
        WritePending();
    }
    // A sync follows only when bytes were written since the last one.
    if (unsynced_ && now - lastSync_ >= kSyncMs) Sync();
}

void RecoveryJournal::Flush() {
    if (fd_ < 0) return;
    // Resets the write timer, so the next Tick waits a full kWriteMs.
    lastWrite_ = clock_();
    WritePending();
    if (unsynced_) Sync();
}

bool RecoveryJournal::WritePending() {
    qsizetype done = 0;
    // Loops over short writes, and an interrupted write is retried.
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.constData() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // writeError_ keeps only the first message.
            if (writeError_.isEmpty())
                writeError_ = tr("In die Datei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(path_, errnoText());
            // Kept for the next try; a full disk may have room again.
            pending_.remove(0, done);
            return false;
        }
        done += n;
        // Any written byte makes a sync due.
        unsynced_ = true;
    }
    pending_.clear();
    return true;
}

void RecoveryJournal::Sync() {
    // lastSync_ and unsynced_ change even when fdatasync fails, so a failing disk is not retried
    // at every Tick. syncs_ counts every attempt.
    lastSync_ = clock_();
    unsynced_ = false;
    if (::fdatasync(fd_) != 0 && writeError_.isEmpty())
        writeError_ = tr("Die Datei \"%1\" kann nicht auf den Datenträger geschrieben werden: %2")
                          .arg(path_, errnoText());
    ++syncs_;
}

// Afterwards every method returns early on fd_ < 0, and the destructor does nothing.
void RecoveryJournal::Remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    if (!path_.isEmpty()) QFile::remove(path_);
}

// Lists the journal files in folder in name order; the names begin with the creation stamp.
QStringList RecoveryJournal::Find(const QString& folder) {
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

bool RecoveryJournal::IsLive(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared lock is refused with EWOULDBLOCK while some descriptor holds a writer's exclusive
    // lock. Any other failure counts as not live.
    const bool live = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return live;
}

namespace {
// The whole record at `at`, if there is one with a matching CRC: its length, else -1.
// A resynchronising reader takes only kinds that may follow the header.
qint64 wholeRecord(const char* data, qsizetype size, qsizetype at, bool afterHeader) {
    // Fewer than nine bytes left cannot hold a record.
    if (size - at < kRecordOverhead) return -1;
    const quint8 kind = static_cast<quint8>(data[at]);
    if (afterHeader && kind != kRow && kind != kDocument) return -1;
    const quint32 length = qFromLittleEndian<quint32>(data + at + 1);
    // A length over kMaxPayload, or one that runs past the data, ends the test before any CRC is
    // computed.
    if (length > kMaxPayload || size - at - kRecordOverhead < qsizetype(length)) return -1;
    // A row's length follows from its cell count: most false starts end here, cheaply.
    if (afterHeader && kind == kRow &&
        (length < 6 || length != 2 + 4u * qFromLittleEndian<quint16>(data + at + 5)))
        return -1;
    // The stored CRC sits right after the payload.
    const quint32 stored = qFromLittleEndian<quint32>(data + at + 5 + length);
    return crc32(data + at, 5 + length) == stored ? qsizetype(length) : -1;
}

// True when the record starting at `at` would run past the end: the write was torn.
bool cutShort(const char* data, qsizetype size, qsizetype at) {
    // Fewer than nine bytes left, or a row or document whose plausible length runs past the end,
    // means a write was cut off at the end of the file rather than damage in the middle.
    if (size - at < kRecordOverhead) return true;
    const quint8 kind = static_cast<quint8>(data[at]);
    const quint32 length = qFromLittleEndian<quint32>(data + at + 1);
    return (kind == kRow || kind == kDocument) && length <= kMaxPayload &&
           size - at - kRecordOverhead < qsizetype(length);
}
} // namespace

// The sum of each damaged stretch's estimated record count.
int JournalContents::LostRecords() const {
    int lost = 0;
    for (const JournalDamage& d : Damaged)
        lost += d.Records;
    return lost;
}

bool RecoveryJournal::Parse(const QByteArray& bytes, JournalContents& out, QString* error) {
    // out is reset first, so a failure leaves empty contents behind.
    out = JournalContents{};
    if (!bytes.startsWith(FileMagic())) {
        if (error) *error = tr("Die Datei ist keine Wiederherstellungsdatei.");
        return false;
    }
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = sizeof kMagic;
    // The header comes first and is needed whole: without it no row can be placed.
    const qint64 headerLength = wholeRecord(data, size, at, false);
    // The header must be whole, of header kind, and must decode with no bytes left over.
    if (headerLength < 0 || static_cast<quint8>(data[at]) != kHeader ||
        !decodeHeader(data + at + 5, headerLength, out.Header)) {
        // A header cut off by the end of the file means the file stopped before any measurement
        // was written; any other failure is a damaged header.
        if (error)
            *error = cutShort(data, size, at) || size - at < kRecordOverhead
                         ? tr("Die Wiederherstellungsdatei enthält keine Messung.")
                         : tr("Der Kopf der Wiederherstellungsdatei ist beschädigt.");
        return false;
    }
    out.HasHeader = true;
    at += kRecordOverhead + headerLength;

    // The size of a row record of this journal: a damaged stretch is counted in them.
    qint64 rowRecord = 0;
    // Resynchronising tries a CRC at many places; a stretch made to look like records
    // everywhere must not make that endless, so it has a budget of bytes to check.
    qint64 budget = 16 * qint64(size) + (1 << 20);
    // Decodes a candidate record. rowRecord keeps the size of the last row record for counting
    // lost rows, and a later document replaces an earlier one.
    const auto accept = [&](qsizetype pos, qint64 length) {
        const quint8 kind = static_cast<quint8>(data[pos]);
        const char* payload = data + pos + 5;
        if (kind == kRow) {
            TDataRow row;
            if (!decodeRow(payload, length, row)) return false;
            rowRecord = kRecordOverhead + length;
            out.Rows.push_back(std::move(row));
            return true;
        }
        JournalDocument document;
        if (kind != kDocument || !decodeDocument(payload, length, document)) return false;
        out.Document = std::move(document);
        out.HasDocument = true;
        return true;
    };
    while (at < size) {
        // Intact records are taken one after another; anything else starts a search.
        const qint64 length = wholeRecord(data, size, at, true);
        if (length >= 0 && accept(at, length)) {
            at += kRecordOverhead + length;
            continue;
        }
        // Damage (or a torn last write): the next intact record, if any, goes on from here.
        qsizetype next = at + 1;
        qint64 nextLength = -1;
        // Every following byte is tried as the start of a record. Each candidate that passes
        // wholeRecord costs its payload length from budget, and once budget runs out the rest of
        // the file counts as one damaged stretch.
        for (; next < size && budget > 0 && nextLength < 0; ++next) {
            const qint64 l = wholeRecord(data, size, next, true);
            if (l < 0) continue;
            budget -= l;
            if (accept(next, l)) nextLength = l;
        }
        // No record was found, and the record at at is cut off by the end: this is a torn last
        // write, counted as dropped bytes rather than damage.
        if (nextLength < 0 && cutShort(data, size, at)) {
            out.DroppedBytes = size - at;
            break;
        }
        // Found: the loop went one past it.
        const qsizetype end = nextLength < 0 ? size : --next;
        // The stretch runs from at to the record found, or to the end of the file.
        const qint64 bytes = end - at;
        // Lost records are counted in row records when the stretch is a whole number of them, and
        // as one otherwise: with 23-byte rows, 46 bytes give 2 and 50 bytes give 1.
        out.Damaged.push_back(
            {at, bytes, rowRecord > 0 && bytes % rowRecord == 0 ? int(bytes / rowRecord) : 1});
        if (nextLength < 0) break;
        // Parsing resumes after the record the search found, which accept has already stored.
        at = next + kRecordOverhead + nextLength;
    }
    return true;
}

// Empty when nothing is damaged; otherwise the offsets are listed, separated by commas.
QString RecoveryJournal::DamageText(const JournalContents& contents, const QString& path) {
    if (contents.Damaged.empty()) return QString();
    QStringList where;
    for (const JournalDamage& d : contents.Damaged)
        where << QString::number(d.Offset);
    return tr("Die Wiederherstellungsdatei \"%1\" ist beschädigt (Byte %2): %3 Datensätze "
              "sind verloren. Die %4 unbeschädigten Zeilen davor und danach sind gerettet.")
        .arg(path, where.join(QStringLiteral(", ")))
        .arg(contents.LostRecords())
        .arg(contents.Rows.size());
}

bool RecoveryJournal::Read(const QString& path, JournalContents& out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out = JournalContents{};
        if (error)
            *error =
                tr("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString());
        return false;
    }
    // The whole file is read into memory for Parse.
    return Parse(file.readAll(), out, error);
}

// Rows and channels come from the header and the row records, with channels capped at
// kMaxChannels. Each row goes through MapDeviceRow before it is added. Texts, names and markers
// come from the last document snapshot, when there is one.
void RecoveryJournal::Rebuild(const JournalContents& contents, TMessungInfo& m) {
    const JournalHeader& h = contents.Header;
    m.ClearRows();
    const int channels =
        static_cast<int>(std::min<std::size_t>(h.Channels.size(), TMessungInfo::kMaxChannels));
    m.SetChannelCount(channels);
    for (int i = 0; i < channels; ++i) {
        TKanalInfo* channel = m.GetChannel(i);
        channel->Name = h.Channels[i].Name;
        channel->DeviceChannel = h.Channels[i].DeviceChannel;
    }
    m.StartTime = h.StartTime;
    m.ReserveRows(static_cast<int>(contents.Rows.size()));
    for (const TDataRow& source : contents.Rows)
        m.AddRow(m.MapDeviceRow(source));
    // Without a snapshot, title, user and description keep what the measurement held, and channel
    // names stay as in the header.
    if (!contents.HasDocument) return;
    const JournalDocument& d = contents.Document;
    m.Title = d.Title;
    m.User = d.User;
    m.Description = d.Description;
    // Names go by the device column a channel is fed from, so a channel deleted during the
    // run cannot shift the names of the others; its rows stay, under its own name.
    for (const JournalDocument::Channel& named : d.Channels)
        for (int i = 0; i < channels; ++i)
            if (m.GetChannel(i)->DeviceChannel == named.DeviceChannel)
                m.GetChannel(i)->Name = named.Name;
    // Markers from the snapshot replace any the measurement held.
    m.SetMarkerCount(0);
    for (const JournalDocument::Marker& marker : d.Markers)
        m.AddMarker(marker.Time, marker.Text);
}
