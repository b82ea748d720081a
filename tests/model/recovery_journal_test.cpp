/*
 * Tests the crash recovery journal end to end. Rows and document snapshots are appended through a
 * live RecoveryJournal, then the file's bytes are read back with Read or Parse and turned into a
 * measurement with Rebuild. Several tests build the bytes directly from FileMagic, EncodeHeader
 * and EncodeRow, so every cut and every flipped byte can be checked against known record ends. An
 * injected clock drives write and sync timing without real waiting. Each journal lives under
 * "recovery" in the fixture's temporary folder.
 */
#include "model/recovery_journal.h"

#include "model/messung_info.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Every journal in these tests starts with this header. Read-back headers are compared against a
// fresh call, so its fields must stay fixed.
JournalHeader sampleHeader() {
    JournalHeader h;
    h.StartTime = 46000.5;
    h.Interval = 250;
    h.DeviceType = 1;
    h.Mode = 0;
    h.Origin = QStringLiteral("Zolt");
    // Device entries 1 and 3 feed the two channels; names beyond Latin-1 survive.
    h.Channels = {{QStringLiteral("Kanal 1"), 1}, {QStringLiteral("Ofen \u2116 3"), 3}};
    return h;
}

// Each k gives a different time and different values, so a missing or swapped row shows up; for k
// = 3 the row is {750, 203, 999, -53}.
TDataRow sampleRow(quint32 k) {
    // Time, then three device entries; entry 2 is not wired to a channel.
    return {k * 250, 200 + k, 999, ValueCell(-50 - static_cast<qint32>(k))};
}

// A missing or unreadable file gives an empty array, which Parse refuses as no journal.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing ASSERT_TRUE here returns only from this helper, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class RecoveryJournalTest : public ::testing::Test {
protected:
    // A failed Create adds its error text to the failure but still returns the null pointer, so
    // callers must assert on the result before using it.
    std::unique_ptr<RecoveryJournal> create(RecoveryJournal::Clock clock = {}) {
        QString error;
        auto j = RecoveryJournal::Create(dir.filePath("recovery"), sampleHeader(), &error,
                                         std::move(clock));
        EXPECT_TRUE(j) << error.toStdString();
        return j;
    }
    // The folder is removed with its contents at fixture teardown, which also removes any journal
    // a test leaves behind.
    QTemporaryDir dir;
};
} // namespace

// Rebuild maps each device entry to the channel the header wires it to and drops the other
// entries. Row 3, {750, 203, 999, -53}, becomes {750, 203, -53, 1}: entry 2's 999 is gone and a
// trailing 1 is added.
TEST_F(RecoveryJournalTest, RowsComeBackAsTheAcquisitionMappedThem) {
    QString path;
    {
        auto j = create();
        ASSERT_TRUE(j);
        path = j->Path();
        for (quint32 k = 0; k < 5; ++k)
            j->Append(sampleRow(k));
    }
    EXPECT_EQ(RecoveryJournal::Find(dir.filePath("recovery")), QStringList{path});
    JournalContents c;
    QString error;
    ASSERT_TRUE(RecoveryJournal::Read(path, c, &error)) << error.toStdString();
    EXPECT_EQ(c.Header, sampleHeader());
    // All five records are whole, so no bytes trail the last one.
    EXPECT_EQ(c.DroppedBytes, 0);
    ASSERT_EQ(c.Rows.size(), 5u);
    EXPECT_EQ(c.Rows[4], sampleRow(4));

    TMessungInfo m;
    RecoveryJournal::Rebuild(c, m);
    ASSERT_EQ(m.ChannelCount(), 2);
    EXPECT_EQ(m.GetChannel(1)->Name, QStringLiteral("Ofen \u2116 3"));
    EXPECT_EQ(m.GetChannel(1)->DeviceChannel, 3);
    EXPECT_EQ(m.StartTime, 46000.5);
    ASSERT_EQ(m.RowCount(), 5);
    EXPECT_EQ(m.GetRow(3), (TDataRow{750, 203, ValueCell(-53), 1}));
}

// Names, markers, title and fields come back from the last whole snapshot; names go by the
// device entry that feeds a channel, so a channel deleted during the run shifts nothing.
TEST_F(RecoveryJournalTest, TheLastWholeSnapshotOfNamesAndMarkersComesBack) {
    JournalDocument first;
    first.Title = QStringLiteral("Charge 16");
    first.Channels = {{1, QStringLiteral("Luft")}, {3, QStringLiteral("Ofen \u2116 3")}};
    first.Markers = {{250, QStringLiteral("Tür auf")}};
    // The last snapshot starts as a copy of the first, so it keeps the first marker and adds one,
    // giving two.
    JournalDocument last = first;
    last.Title = QStringLiteral("Charge 17");
    last.User = QStringLiteral("Weber");
    last.Channels = {{3, QStringLiteral("Werkstück")}}; // the air channel was deleted
    last.Markers.push_back({750, QStringLiteral("Tür zu")});

    QString path;
    {
        auto j = create();
        ASSERT_TRUE(j);
        path = j->Path();
        j->Append(sampleRow(0));
        j->AppendDocument(first);
        j->Append(sampleRow(1));
        j->AppendDocument(last);
        j->Append(sampleRow(2));
    }
    const QByteArray whole = readFile(path);
    const QByteArray lastRecord = RecoveryJournal::EncodeDocument(last);
    // The last snapshot's encoded bytes are located in the file so that the second case can end
    // three bytes before that record is whole.
    const qsizetype at = whole.indexOf(lastRecord);
    ASSERT_GT(at, 0);
    struct Case {
        const char* what;
        qsizetype size;
        QString title;
        int markers;
        QString firstName;
    } cases[] = {
        {"whole", whole.size(), QStringLiteral("Charge 17"), 2, QStringLiteral("Kanal 1")},
        {"last snapshot cut short", at + lastRecord.size() - 3, QStringLiteral("Charge 16"), 1,
         QStringLiteral("Luft")},
    };
    // The cut case falls back to the first snapshot: "Charge 16", one marker and "Luft". The whole
    // case takes "Charge 17" and two markers, and channel 0 keeps the header's "Kanal 1" because
    // the last snapshot names no device entry 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalContents contents;
        ASSERT_TRUE(RecoveryJournal::Parse(whole.left(c.size), contents, nullptr));
        ASSERT_TRUE(contents.HasDocument);
        TMessungInfo m;
        RecoveryJournal::Rebuild(contents, m);
        EXPECT_EQ(m.Title, c.title);
        ASSERT_EQ(m.ChannelCount(), 2) << "a deleted channel's rows stay";
        EXPECT_EQ(m.GetChannel(0)->Name, c.firstName);
        EXPECT_EQ(m.GetChannel(1)->Name,
                  c.markers == 2 ? QStringLiteral("Werkstück") : QStringLiteral("Ofen \u2116 3"));
        EXPECT_EQ(m.MarkerCount(), c.markers);
        EXPECT_EQ(m.GetMarker(0)->Text, QStringLiteral("Tür auf"));
    }
}

// A crash can cut the file anywhere: every cut keeps exactly the rows whose records are
// whole. A changed byte anywhere in a record costs that record alone: the reader finds the
// next intact one and says where the damage was and how much it cost.
TEST_F(RecoveryJournalTest, CutTailDropsWhatFollowsDamagedRecordIsSkipped) {
    // Magic plus header is the shortest input that parses. rowEnds[k] is the offset just past row
    // k and serves as the expected boundary for both cuts and damage.
    const QByteArray head =
        RecoveryJournal::FileMagic() + RecoveryJournal::EncodeHeader(sampleHeader());
    QByteArray bytes = head;
    std::vector<qsizetype> rowEnds;
    constexpr quint32 kRows = 5;
    for (quint32 k = 0; k < kRows; ++k) {
        bytes += RecoveryJournal::EncodeRow(sampleRow(k));
        rowEnds.push_back(bytes.size());
    }
    // Every prefix length is tried. A cut at rowEnds[1] + 4 keeps two rows and reports 4 dropped
    // bytes, and any cut shorter than the head fails.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        JournalContents c;
        const bool ok = RecoveryJournal::Parse(bytes.left(cut), c, nullptr);
        EXPECT_EQ(ok, cut >= head.size()) << "cut at " << cut;
        const auto whole = std::count_if(rowEnds.begin(), rowEnds.end(),
                                         [cut](qsizetype end) { return end <= cut; });
        ASSERT_EQ(static_cast<qsizetype>(c.Rows.size()), whole) << "cut at " << cut;
        EXPECT_TRUE(c.Damaged.empty()) << "a cut is no damage: cut at " << cut;
        if (ok) EXPECT_EQ(c.DroppedBytes, cut - (whole ? rowEnds[whole - 1] : head.size()));
    }
    // Bit 0x20 of one byte at a time is flipped. hit counts the rows ending at or before that
    // byte, so it is the index of the record holding it, and that record spans hitStart to
    // rowEnds[hit].
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        JournalContents c;
        QString error;
        const bool ok = RecoveryJournal::Parse(damaged, c, &error);
        if (at < head.size()) {
            EXPECT_FALSE(ok) << "the header is needed whole: byte " << at;
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(ok) << "byte " << at;
        const auto hit = static_cast<quint32>(std::count_if(
            rowEnds.begin(), rowEnds.end(), [at](qsizetype end) { return end <= at; }));
        const qsizetype hitStart = hit == 0 ? head.size() : rowEnds[hit - 1];
        std::vector<TDataRow> expected;
        for (quint32 k = 0; k < kRows; ++k)
            if (k != hit) expected.push_back(sampleRow(k));
        EXPECT_EQ(c.Rows, expected) << "byte " << at;
        if (hit + 1 < kRows) {
            ASSERT_EQ(c.Damaged.size(), 1u) << "byte " << at;
            // The damage entry gives the record's offset, its length in bytes and the number of
            // records lost, here 1.
            EXPECT_EQ(c.Damaged[0], (JournalDamage{hitStart, rowEnds[hit] - hitStart, 1}));
            EXPECT_EQ(c.DroppedBytes, 0);
            // The German message must name the damaged byte offset and the 4 undamaged rows that
            // remain.
            const QString text = RecoveryJournal::DamageText(c, QStringLiteral("j.zjournal"));
            EXPECT_TRUE(text.contains(QStringLiteral("(Byte %1): 1 Datensätze").arg(hitStart)))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Die %1 unbeschädigten").arg(kRows - 1)));
        } else {
            // The last record: a changed length reads as a torn write, anything else as damage.
            if (c.Damaged.empty())
                EXPECT_EQ(c.DroppedBytes, rowEnds[hit] - hitStart) << "byte " << at;
            else
                EXPECT_EQ(c.Damaged,
                          (std::vector<JournalDamage>{{hitStart, rowEnds[hit] - hitStart, 1}}))
                    << "byte " << at;
        }
    }
    // Two damaged rows in a row are counted as two; the intact ones after them stay.
    QByteArray twice = bytes;
    // Offset 7 past rowEnds[0] lies in row 1 and offset 1 past rowEnds[1] lies in row 2, so two
    // adjacent records are hit and rows 0, 3 and 4 survive.
    twice[rowEnds[0] + 7] = static_cast<char>(twice[rowEnds[0] + 7] ^ 1);
    twice[rowEnds[1] + 1] = static_cast<char>(twice[rowEnds[1] + 1] ^ 1);
    JournalContents c;
    ASSERT_TRUE(RecoveryJournal::Parse(twice, c, nullptr));
    EXPECT_EQ(c.Rows, (std::vector<TDataRow>{sampleRow(0), sampleRow(3), sampleRow(4)}));
    EXPECT_EQ(c.LostRecords(), 2);
    // Contents without damage give no message at all.
    EXPECT_TRUE(RecoveryJournal::DamageText(JournalContents{}, "j").isEmpty());
}

// Every case must fail with an error text and leave no rows. A row record straight after the magic
// cannot stand in for the header.
TEST_F(RecoveryJournalTest, ForeignOrEmptyFilesAreNoJournal) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"measurement file", QByteArray("ZOLT\x01\x02\x03", 7)},
        {"magic only", RecoveryJournal::FileMagic()},
        {"row before header", RecoveryJournal::FileMagic() + RecoveryJournal::EncodeRow({1, 2})},
    };
    for (const auto& c : cases) {
        JournalContents contents;
        QString error;
        EXPECT_FALSE(RecoveryJournal::Parse(c.bytes, contents, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(contents.Rows.empty()) << c.name;
    }
}

// Rows reach the file within kWriteMs and a tick of arriving (a killed process keeps them), the
// disk is synced at most once a second, and a quiet acquisition's ticks write the rest.
TEST_F(RecoveryJournalTest, RowsReachTheFileWithinTheWriteIntervalAndSyncsStayRare) {
    // The clock lambda reads now by reference, so the journal sees the loop's simulated time.
    qint64 now = 0;
    auto j = create([&now] { return now; });
    ASSERT_TRUE(j);
    const quint64 syncsAtStart = j->SyncCount();
    std::vector<qint64> appendedAt;
    // 8 s of rows every 30 ms, the timer ticking every 100 ms in between.
    for (now = 0; now <= 8000; now += 10) {
        // At multiples of 300 ms both conditions match, but only the append runs, so no tick
        // happens at those moments.
        if (now % 30 == 0) {
            j->Append(sampleRow(static_cast<quint32>(appendedAt.size())));
            appendedAt.push_back(now);
        } else if (now % 100 == 0) {
            j->Tick();
        }
        // Every 500 ms the file on disk is parsed. It must hold at least every row appended
        // kWriteMs + 100 ms ago or earlier; the extra 100 ms covers the wait for the next tick.
        if (now % 500 != 0) continue;
        JournalContents c;
        ASSERT_TRUE(RecoveryJournal::Parse(readFile(j->Path()), c, nullptr));
        const auto due = std::count_if(appendedAt.begin(), appendedAt.end(), [now](qint64 t) {
            return t + RecoveryJournal::kWriteMs + 100 <= now;
        });
        EXPECT_GE(static_cast<qint64>(c.Rows.size()), due) << "at " << now << " ms";
    }
    // About eight simulated seconds allow 7 to 9 syncs, which keeps syncing near once a second.
    EXPECT_LE(j->SyncCount() - syncsAtStart, 9u);
    EXPECT_GE(j->SyncCount() - syncsAtStart, 7u) << "synced about once a second";

    // Quiet now: the next tick after the write interval writes the last row.
    j->Append(sampleRow(999));
    // The fresh row is still pending. Advancing the clock by kWriteMs and ticking once writes it.
    EXPECT_TRUE(j->HasPending());
    now += RecoveryJournal::kWriteMs;
    j->Tick();
    EXPECT_FALSE(j->HasPending());
}

// While a journal object owns the file, IsLive is true and Adopt fails with an error. After that
// object is destroyed, the file can be adopted, which makes it live again. Remove then deletes it,
// so Find lists nothing.
TEST_F(RecoveryJournalTest, LockedWhileOwnedAdoptedAfterwardsGoneWhenRemoved) {
    QString path;
    {
        auto j = create();
        ASSERT_TRUE(j);
        path = j->Path();
        j->Append(sampleRow(0));
        EXPECT_TRUE(RecoveryJournal::IsLive(path));
        QString error;
        EXPECT_FALSE(RecoveryJournal::Adopt(path, &error)) << "a second owner";
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(RecoveryJournal::IsLive(path));
    QString error;
    auto adopted = RecoveryJournal::Adopt(path, &error);
    ASSERT_TRUE(adopted) << error.toStdString();
    EXPECT_EQ(adopted->Header(), sampleHeader());
    EXPECT_TRUE(RecoveryJournal::IsLive(path));
    adopted->Remove();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(RecoveryJournal::Find(dir.filePath("recovery")).isEmpty());
}

TEST_F(RecoveryJournalTest, UnwritableFolderIsSaid) {
    // A plain file named "blocked" stands where Create must make a folder, so Create fails and its
    // error names the path.
    writeFile(dir.filePath("blocked"), "a file where the folder should be");
    QString error;
    EXPECT_FALSE(RecoveryJournal::Create(dir.filePath("blocked/recovery"), sampleHeader(), &error));
    EXPECT_TRUE(error.contains("blocked")) << error.toStdString();
}
