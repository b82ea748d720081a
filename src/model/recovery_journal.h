#pragma once

#include "model/data_row.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TMessungInfo;

// What a journal needs to rebuild the measurement it protects.
struct JournalHeader {
    struct Channel {
        QString Name;
        quint16 DeviceChannel = 0; // the device row's entry that feeds the channel
        bool operator==(const Channel&) const = default;
    };
    double StartTime = 0; // OLE automation date
    qint32 Interval = 0;  // ms
    quint8 DeviceType = 0;
    quint8 Mode = 0; // 0 online, 1 memory read-out
    QString Origin;  // the program that wrote it
    std::vector<Channel> Channels;
    bool operator==(const JournalHeader&) const = default;
};

// What the user gave the measurement besides its rows while it was recorded: title, fields,
// channel names and markers. Journaled whole at each change; the last one read counts.
struct JournalDocument {
    struct Marker {
        quint32 Time = 0;
        QString Text;
        bool operator==(const Marker&) const = default;
    };
    struct Channel {
        quint16 DeviceChannel = 0; // which of the header's channels it names
        QString Name;
        bool operator==(const Channel&) const = default;
    };
    QString Title, User, Description;
    // The channels the measurement still has (one deleted during the run is left out).
    std::vector<Channel> Channels;
    std::vector<Marker> Markers;
    bool operator==(const JournalDocument&) const = default;

    static JournalDocument Of(const TMessungInfo& measurement);
};

// A stretch of a journal that held no whole record: damage between intact records.
struct JournalDamage {
    qint64 Offset = 0; // where it starts in the file
    qint64 Bytes = 0;
    // Records lost in it: the stretch in whole rows of the journal's size, else one.
    int Records = 0;
    bool operator==(const JournalDamage&) const = default;
};

// A journal read back: the header and the rows that survived, with what was cut off.
struct JournalContents {
    bool HasHeader = false;
    JournalHeader Header;
    // The last state of title, fields, names and markers, when any was journaled.
    bool HasDocument = false;
    JournalDocument Document;
    // Rows as the device delivered them (time, then the device's entries).
    std::vector<TDataRow> Rows;
    // Damaged stretches that were skipped; the intact records after each were read.
    std::vector<JournalDamage> Damaged;
    // Bytes after the last whole record that a crash cut short (the last write was torn).
    qint64 DroppedBytes = 0;

    int LostRecords() const;
};

// The rows of an acquisition on disk as they arrive, so a crash, a kill or a power cut
// costs at most the last second. Records carry their own CRC-32: the reader skips a damaged
// one and reads on from the next intact record; a record the end of the file cuts short
// ends it. The file is locked (flock) while an instance
// owns it, so a second instance never takes a journal that is still being written.
class RecoveryJournal {
    Q_DECLARE_TR_FUNCTIONS(RecoveryJournal)

public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr const char* kSuffix = ".zjournal";
    // Bytes waiting in memory are written at least this often (they survive a killed
    // process from there); the disk is synced at most once per kSyncMs.
    static constexpr qint64 kWriteMs = 200;
    static constexpr qint64 kSyncMs = 1000;

    // A new journal in `folder` (made when missing), written and synced with its header.
    // Nothing, with the reason in `error`, when it cannot be made.
    static std::unique_ptr<RecoveryJournal>
    Create(const QString& folder, const JournalHeader& header, QString* error, Clock clock = {});
    // Takes over a journal left behind (to keep it until its rows are saved or given up).
    // Nothing when another instance holds it or it cannot be opened.
    static std::unique_ptr<RecoveryJournal> Adopt(const QString& path, QString* error);
    // Writes what is pending and syncs; the file stays.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // One row as the device delivered it.
    void Append(const TDataRow& row);
    // The measurement's title, fields, names or markers changed.
    void AppendDocument(const JournalDocument& document);
    // Writes pending rows when kWriteMs have passed, and syncs when kSyncMs have: the
    // acquisition calls this from a timer so rows do not wait for the next one.
    void Tick();
    // Writes and syncs now.
    void Flush();
    // Deletes the journal: its rows are saved or were given up.
    void Remove();

    QString Path() const { return path_; }
    const JournalHeader& Header() const { return header_; }
    bool HasPending() const { return !pending_.isEmpty(); }
    quint64 SyncCount() const { return syncs_; }
    // Why writing failed (disk full, ...); empty while all is well.
    QString WriteError() const { return writeError_; }

    // The journals in `folder`, oldest first.
    static QStringList Find(const QString& folder);
    // True while another open file (another instance, or another page of this one) holds
    // the journal at `path`.
    static bool IsLive(const QString& path);
    // Reads a journal's bytes: the header and every intact row, damaged stretches skipped.
    // False (with the reason) for bytes that are no journal at all or a damaged header.
    static bool Parse(const QByteArray& bytes, JournalContents& out, QString* error);
    // Parse of a file.
    static bool Read(const QString& path, JournalContents& out, QString* error);
    // The measurement the journal protected: channels, start time, the rows mapped as the
    // acquisition mapped them, and what the user had named and marked.
    static void Rebuild(const JournalContents& contents, TMessungInfo& measurement);
    // What the user is told about damage in the journal at `path` (empty when there is
    // none): where, how many records were lost, and that the intact ones were kept.
    static QString DamageText(const JournalContents& contents, const QString& path);

    // The record encoding, for tests that damage journals on purpose.
    static QByteArray EncodeHeader(const JournalHeader& header);
    static QByteArray EncodeRow(const TDataRow& row);
    static QByteArray EncodeDocument(const JournalDocument& document);
    static QByteArray FileMagic();

private:
    RecoveryJournal(int fd, QString path, JournalHeader header, Clock clock);
    bool WritePending();
    void Sync();

    int fd_ = -1;
    QString path_;
    JournalHeader header_;
    Clock clock_;
    QByteArray pending_;
    qint64 lastWrite_ = 0;
    qint64 lastSync_ = 0;
    bool unsynced_ = false;
    quint64 syncs_ = 0;
    QString writeError_;
};
