/*
 * Tests saving and loading measurements in the ZOLT block format and the text export. The tests
 * cover exact bytes, round trips, damaged, cut and lying files, file dialogs, code-page checks,
 * and how failed writes and reads leave state. Files go into a QTemporaryDir through the fixture's
 * saved(), and ScopedScriptedDialogs records every dialog so a test can demand that none appeared
 * or that exactly one message did. A saved file is the eight-byte magic followed by blocks laid
 * out as block() builds them. Several tests walk the blocks by their length fields to find
 * boundaries, then flip, cut or insert bytes and load again.
 */
#include "model/messung_file.h"
#include "model/messung_info.h"
#include "model/password.h"
#include "platform/win1252.h"
#include "support/fail_device.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sys/mount.h>
#include <unistd.h>

namespace {
using Icon = Dialogs::Icon;
using Owner = Dialogs::Owner;

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected data
// only group the bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// An unopenable or missing file reads as an empty array.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a void helper ends only this helper, not the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The FI block of a measurement with StartTime 0 and empty texts: all payload bytes zero.
const QByteArray kEmptyFI = hex("46490000 26000000") + QByteArray(36, 0) + hex("ffff");
// The MA block bytes expected for the default-constructed measurement saved in the first test.
const QByteArray kEmptyMA = hex("4d410000 03000000 00 ffff");

// One block with its header and checksum.
QByteArray block(const char tag[2], const QByteArray& payload) {
    // The two tag bytes are followed by two zero bytes, giving the eight-byte header together with
    // the length.
    QByteArray out(tag, 2);
    out += QByteArray(2, 0);
    char len[4];
    // The length counts the payload plus the two checksum bytes, so a reader reaches the next
    // block after 8 + length bytes. For example, a 5-byte payload stores 7.
    qToLittleEndian<quint32>(payload.size() + 2, len);
    out += QByteArray(len, 4);
    out += payload;
    // Only payload bytes are summed, as unsigned values wrapping at 16 bits, and the complement is
    // stored. An empty payload therefore gives all ones.
    quint16 sum = 0;
    for (char c : payload)
        sum += static_cast<unsigned char>(c);
    char check[2];
    qToLittleEndian<quint16>(static_cast<quint16>(~sum), check);
    return out + QByteArray(check, 2);
}

// A measurement worth saving: texts with umlauts, markers, channels and rows.
void fillSample(TMessungInfo& m, int channels = 3, int rows = 20) {
    m.StartTime = 39618.605613425925;
    m.Title = QStringLiteral("Ofen Nr. 2 – Prüfung");
    m.User = QStringLiteral("Labor");
    // Line breaks, a semicolon and quote characters let the round trip cover texts that need care
    // in any format.
    m.Description = QStringLiteral("Zeile 1\nZeile 2; \"zitiert\"");
    m.SetChannelCount(channels);
    for (int c = 0; c < channels; ++c) {
        TKanalInfo k;
        k.Name = QStringLiteral("Fühler %1").arg(c + 1);
        k.DeviceChannel = static_cast<quint16>(c + 1);
        k.ChannelFlag = static_cast<quint8>(c % 2);
        m.SetChannel(c, k);
    }
    m.AddMarker(3000000000u, QStringLiteral("nach 34 Tagen")); // past a signed count
    m.AddMarker(1500, QStringLiteral("Tür auf"));
    // The fixed seed makes two fillSample calls with the same sizes give identical rows. The
    // failing-device test compares two such documents.
    std::mt19937 rng(7);
    for (int r = 0; r < rows; ++r) {
        // Every cell starts at 1; the last cell, which is never overwritten, marks each row as
        // measured.
        TDataRow row(channels + 2, 1);
        row[0] = r * 500;
        for (int c = 1; c <= channels; ++c)
            row[c] = rng() % 3000;
        ASSERT_TRUE(m.AddRow(row));
    }
}

// Compares every field a file carries. The count ASSERTs stop indexing past the shorter side.
void expectSameDocument(const TMessungInfo& a, const TMessungInfo& b) {
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.User, b.User);
    EXPECT_EQ(a.Description, b.Description);
    EXPECT_EQ(a.Password, b.Password);
    ASSERT_EQ(a.ChannelCount(), b.ChannelCount());
    for (int c = 0; c < a.ChannelCount(); ++c)
        EXPECT_EQ(*a.GetChannel(c), *b.GetChannel(c));
    ASSERT_EQ(a.MarkerCount(), b.MarkerCount());
    for (int i = 0; i < a.MarkerCount(); ++i) {
        EXPECT_EQ(a.GetMarker(i)->Time, b.GetMarker(i)->Time);
        EXPECT_EQ(a.GetMarker(i)->Text, b.GetMarker(i)->Text);
    }
    EXPECT_EQ(a.RowTable(), b.RowTable());
}

class MessungFile : public testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Setting FileName first lets Save(false) write without a name dialog. The returned bytes are
    // empty if no file resulted.
    QByteArray saved(TMessungInfo& m, const QString& name = QStringLiteral("m.zolt")) {
        m.FileName = path(name);
        EXPECT_TRUE(m.Save(false));
        return readAll(m.FileName);
    }

    TemporaryProgramFolder program_;
    // QTemporaryDir removes itself and its contents when the fixture ends, so every test starts
    // with an empty folder.
    QTemporaryDir dir_;
};
} // namespace

TEST_F(MessungFile, WritesTheWorkedExamplesByteForByte) {
    ScopedScriptedDialogs d;
    TMessungInfo empty;
    empty.StartTime = 0;
    // The magic, then the FI, MA and ME blocks in that order, even with no channels and no rows.
    EXPECT_EQ(saved(empty), QByteArray("ZOLT 1.0") + kEmptyFI + kEmptyMA +
                                hex("4d450000 07000000 0000000000 ffff"));

    TMessungInfo one;
    one.StartTime = 0;
    one.SetChannelCount(1);
    // The channel name is built from Windows-1252 bytes, so the bytes the ME block must contain
    // are known exactly.
    one.SetChannel(0, TKanalInfo{fromWin1252(hex("4b31")), 1, 1});
    ASSERT_TRUE(one.AddRow({0, 215, 1}));
    EXPECT_EQ(saved(one), QByteArray("ZOLT 1.0") + kEmptyFI + kEmptyMA +
                              hex("4d450000 18000000 01 02000000 4b31 0100 01 01000000 00000000 "
                                  "d7000000 a6fe"));
    // Neither save may show any dialog.
    EXPECT_TRUE(d.calls().empty());
}

TEST_F(MessungFile, RoundTripKeepsEverythingAndMarksRowsMeasured) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    fillSample(m);
    m.Password = EncodePassword(QStringLiteral("geheim"));
    // These bytes are kept so that saving the loaded copy can be compared with them.
    const QByteArray bytes = saved(m);

    TMessungInfo back;
    ASSERT_TRUE(back.Load(m.FileName));
    expectSameDocument(m, back);
    EXPECT_EQ(back.FileName, m.FileName);
    EXPECT_EQ(back.TimeMax, m.TimeMax);
    EXPECT_EQ(back.ValueMax, m.ValueMax);
    // Markers read from a file start with DrawingIndex -1.
    EXPECT_EQ(back.GetMarker(0)->DrawingIndex, -1);
    // What is read is written again unchanged.
    EXPECT_EQ(saved(back, QStringLiteral("again.zolt")), bytes);
    EXPECT_TRUE(d.calls().empty());
}

TEST_F(MessungFile, InterpolationIsOffWhileWritingAndRunsAfterLoading) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    fillSample(m, 2, 8);
    const auto measured = m.RowTable();
    m.SetInterpolation(true);
    const auto interpolated = m.RowTable();
    ASSERT_GT(interpolated.size(), measured.size());
    // The file gets only the measured rows; after saving, the document still holds its
    // interpolated table.
    saved(m);
    EXPECT_TRUE(m.Interpolated);
    EXPECT_EQ(m.RowTable(), interpolated);

    TMessungInfo plain;
    ASSERT_TRUE(plain.Load(m.FileName));
    EXPECT_EQ(plain.RowTable(), measured);

    // Interpolated is set before Load, so the loader interpolates the rows it read and reproduces
    // the table from before the save.
    TMessungInfo shown;
    shown.Interpolated = true;
    ASSERT_TRUE(shown.Load(m.FileName));
    EXPECT_EQ(shown.RowTable(), interpolated);
}

TEST_F(MessungFile, RecognisesMagicLegacyLayoutAndForeignFiles) {
    TMessungInfo source;
    fillSample(source, 2, 3);
    const QByteArray good = saved(source);
    // The three payloads without headers and checksums, behind a two-byte prefix.
    QByteArray legacy = hex("8a00");
    // The walk starts after the magic. Each payload is copied without its two checksum bytes, then
    // the position advances by the header plus the length.
    int pos = 8;
    while (pos < good.size()) {
        const quint32 length = qFromLittleEndian<quint32>(good.constData() + pos + 4);
        legacy += good.mid(pos + 8, length - 2);
        pos += 8 + length;
    }

    struct Case {
        const char* name;
        QByteArray bytes;
        bool result;
        QString message; // caption: text
    };
    // Another version string after ZOLT still loads. A foreign header gets an Info message, and
    // anything shorter than the magic gets a read error.
    const Case cases[] = {
        {"block format", good, true, {}},
        {"other version after ZOLT", QByteArray("ZOLT 9.9") + good.mid(8), true, {}},
        {"legacy layout", legacy, true, {}},
        {"foreign file", QByteArray("PK\x03\x04 something longer"), false,
         QStringLiteral("Info: Die Datei \"%1\" ist keine Zolt-Datendatei!")},
        {"shorter than the magic", QByteArray("ZOL"), false,
         QStringLiteral("Fehler: Fehler beim Lesen der Datei \"%1\".")},
        {"empty", QByteArray(), false,
         QStringLiteral("Fehler: Fehler beim Lesen der Datei \"%1\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedDialogs d;
        const QString file = path(QStringLiteral("case.zolt"));
        writeAll(file, c.bytes);
        TMessungInfo m;
        EXPECT_EQ(m.Load(file), c.result);
        if (c.result) {
            expectSameDocument(source, m);
            EXPECT_TRUE(d.calls().empty());
        } else {
            ASSERT_EQ(d.calls().size(), 1u);
            // The expected message is stored with %1 and filled with this case's path.
            EXPECT_EQ(d.last().caption + QStringLiteral(": ") + d.last().text, c.message.arg(file));
            // The icon follows the caption: Information for Info, Error for Fehler.
            EXPECT_EQ(d.last().icon,
                      c.message.startsWith("Info") ? Icon::Information : Icon::Error);
            EXPECT_EQ(d.last().owner, Owner::MainWindow);
        }
    }
}

TEST_F(MessungFile, ChecksumMismatchKeepsWhatWasReadAndSucceeds) {
    TMessungInfo source;
    fillSample(source, 2, 3);
    QByteArray bytes = saved(source);
    // Searching from offset 8 skips the magic.
    const qsizetype ma = bytes.indexOf("MA\0\0", 8);
    ASSERT_GT(ma, 0);
    // Changing a single payload byte keeps every length valid, so the only failure is the
    // checksum.
    bytes[ma + 8 + 1] = static_cast<char>(bytes[ma + 8 + 1] + 1); // first marker's time
    writeAll(path("bad.zolt"), bytes);

    ScopedScriptedDialogs d;
    TMessungInfo m;
    EXPECT_TRUE(m.Load(path("bad.zolt")));
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().caption, QStringLiteral("Info"));
    // The reported byte is the offset of the checksum: the block start, plus 8 header bytes, plus
    // (length − 2) payload bytes, which is ma + 6 + length.
    EXPECT_EQ(d.last().text,
              QStringLiteral("Die Datei \"%1\" ist defekt!\nDie Prüfsumme stimmt "
                             "nicht (Block MA, Byte %2). Übernommen wurden 0 Zeilen.")
                  .arg(path("bad.zolt"))
                  .arg(ma + 6 + qFromLittleEndian<quint32>(bytes.constData() + ma + 4)));
    EXPECT_EQ(d.last().icon, Icon::Information);
    EXPECT_EQ(m.Title, source.Title);
    ASSERT_EQ(m.MarkerCount(), 2);
    // Values read before the checksum failed are kept, so the altered byte shows up in the marker
    // time.
    EXPECT_EQ(m.GetMarker(0)->Time, source.GetMarker(0)->Time + 1);
    // The ME block after the damaged MA block isn't read, which matches the zero rows named in the
    // message.
    EXPECT_EQ(m.ChannelCount(), 0);
    EXPECT_EQ(m.RowCount(), 0);
}

// A checksum that fails says a byte of the block is wrong, not which: no value of a damaged
// row block is shown or scales the chart. Rows of a whole block before it stay.
TEST_F(MessungFile, RowsOfADamagedBlockAreNotTakenAsMeasured) {
    TMessungInfo source;
    fillSample(source, 2, 6);
    const QByteArray good = saved(source);
    const qsizetype me = good.indexOf("ME\0\0", 8);
    ASSERT_GT(me, 0);
    // One flipped byte in the high part of the last row's last value: 1.6 million degrees.
    QByteArray damaged = good;
    // size − 2 skips the checksum, and − 2 more reaches the third byte of the last four-byte
    // value. Flipping bits there changes both the value and the checksum.
    damaged[good.size() - 2 - 2] = static_cast<char>(damaged[good.size() - 2 - 2] ^ 0x19);
    // Before it, a whole row block of its own with one channel and two rows.
    const QByteArray first =
        block("ME", hex("01 00000000 0100 01 02000000 00000000 05000000 0a000000 06000000"));
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<quint32> rows;
        qint32 valueMax;
        quint32 timeMax;
    } cases[] = {
        {"the only row block", damaged, {}, 100, 10000},
        {"after a whole one",
         damaged.left(me) + first + damaged.mid(me),
         {0, 5, 1, 10, 6, 1},
         100,
         10000},
    };
    // Each case is written to the same file name and loaded into a new measurement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path("bad.zolt"), c.bytes);
        ScopedScriptedDialogs d;
        TMessungInfo m;
        ASSERT_TRUE(m.Load(path("bad.zolt")));
        EXPECT_EQ(m.RowTable(), c.rows);
        EXPECT_EQ(m.ChannelCount(), c.rows.empty() ? 0 : 1) << "the damaged block's are left out";
        EXPECT_EQ(m.ValueMax, c.valueMax) << "the damaged values scale nothing";
        EXPECT_EQ(m.TimeMax, c.timeMax);
        EXPECT_EQ(m.Title, source.Title);
        EXPECT_EQ(m.MarkerCount(), source.MarkerCount());
        EXPECT_TRUE(m.LoadedDamaged());
        ASSERT_EQ(d.calls().size(), 1u);
        // The damaged ME block is the last block, so its checksum sits at the file's final two
        // bytes. Each expected row flattens to a time, one value and a flag, hence the row count
        // rows.size() / 3.
        EXPECT_EQ(d.last().text,
                  QStringLiteral("Die Datei \"%1\" ist defekt!\nDie Prüfsumme stimmt nicht "
                                 "(Block ME, Byte %2). Die Messwerte dieses Blocks werden nicht "
                                 "übernommen. Übernommen wurden %3 Zeilen.")
                      .arg(path("bad.zolt"))
                      .arg(c.bytes.size() - 2)
                      .arg(c.rows.size() / 3));
    }
}

// Cutting a file anywhere never yields a row that was not in it. A cut between two blocks
// reads as a complete (shorter) file; any other cut past the magic shows what could be read,
// says where the file ends and how many rows came, and counts as damaged (saved under a new
// name); a cut inside the magic reads nothing.
TEST_F(MessungFile, CutFilesShowWhatCouldBeReadAndInventNothing) {
    TMessungInfo source;
    fillSample(source, 2, 6);
    const QByteArray bytes = saved(source);
    // Records the offset just past each block so that cuts on a boundary can be told apart from
    // cuts inside a block.
    std::vector<int> blockEnds;
    for (int pos = 8; pos < bytes.size();) {
        pos += 8 + qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        blockEnds.push_back(pos);
    }
    // On disk a row is its time and two channel values, four bytes each, with no flag cell.
    constexpr int kRowBytes = 4 * 3;
    // The rows are the last bytes before the ME checksum: total length − 2 − 6 rows × 12 bytes.
    const int rowsStart = static_cast<int>(bytes.size()) - 2 - 6 * kRowBytes;
    const QString file = path(QStringLiteral("cut.zolt"));
    for (int cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeAll(file, bytes.left(cut));
        ScopedScriptedDialogs d;
        TMessungInfo m;
        // A cut at 8 leaves just the magic; every other boundary ends right after a whole block.
        const bool atBoundary =
            cut == 8 || std::find(blockEnds.begin(), blockEnds.end(), cut) != blockEnds.end();
        // Load succeeds whenever the whole magic is present.
        EXPECT_EQ(m.Load(file), cut >= 8);
        if (atBoundary) {
            EXPECT_TRUE(d.calls().empty());
            EXPECT_FALSE(m.LoadedDamaged());
        } else if (cut < 8) {
            ASSERT_EQ(d.calls().size(), 1u);
            EXPECT_EQ(d.last().text,
                      QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(file));
        } else {
            ASSERT_EQ(d.calls().size(), 1u);
            EXPECT_EQ(d.last().caption, QStringLiteral("Info"));
            const QString text = d.last().text;
            EXPECT_TRUE(text.startsWith(
                QStringLiteral("Die Datei \"%1\" ist defekt!\nSie endet vorzeitig (").arg(file)))
                << text.toStdString();
            EXPECT_TRUE(
                text.endsWith(QStringLiteral("Übernommen wurden %1 Zeilen.").arg(m.RowCount())))
                << text.toStdString();
            EXPECT_TRUE(m.LoadedDamaged()) << "kept apart from the original when saved";
            EXPECT_EQ(m.FileName, file);
        }
        // Every whole row before the cut, none after it.
        const int whole = cut < rowsStart ? 0 : std::min(6, (cut - rowsStart) / kRowBytes);
        ASSERT_EQ(m.RowCount(), whole);
        for (int r = 0; r < m.RowCount(); ++r)
            EXPECT_EQ(m.GetRow(r), source.GetRow(r));
        for (int i = 0; i < m.MarkerCount(); ++i)
            EXPECT_EQ(m.GetMarker(i)->Text, source.GetMarker(i)->Text);
    }
}

// A count that claims more than the file holds is a cut-off file: nothing is allocated for
// it, and what the file does hold is shown as damaged.
TEST_F(MessungFile, LyingCountsAreCheckedBeforeAnythingIsAllocated) {
    // The same 36 zero payload bytes as in kEmptyFI give a readable FI block ahead of each case.
    const QByteArray fiPayload = QByteArray(8, 0) + QByteArray(16, 0) + QByteArray(12, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
        int rows;
    };
    // Each case claims a count or a length beyond the bytes that follow. The loader must treat
    // this as a premature end, keeping only what is really there.
    const Case cases[] = {
        {"string length", block("FI", QByteArray(8, 0) + hex("f0ffffff") + "abc"), 0},
        {"marker count", block("MA", hex("ff 00000000 01000000") + "x"), 0},
        {"channel count", block("ME", hex("ff 00000000")), 0},
        // Two complete rows of a claimed four billion.
        {"row count",
         block("ME", hex("01 00000000 0100 01 ffffffff 00000000 05000000 0a000000 06000000")), 2},
        {"unknown block length", hex("58590000 ffffff7f 0102"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("lie.zolt"));
        // The magic and a valid FI block come first, so the only defect comes from the case's own
        // bytes.
        writeAll(file, QByteArray("ZOLT 1.0") + block("FI", fiPayload) + c.bytes);
        ScopedScriptedDialogs d;
        TMessungInfo m;
        EXPECT_TRUE(m.Load(file));
        ASSERT_EQ(d.calls().size(), 1u);
        EXPECT_EQ(d.last().caption, QStringLiteral("Info"));
        EXPECT_TRUE(d.last().text.contains("Sie endet vorzeitig")) << d.last().text.toStdString();
        EXPECT_EQ(m.RowCount(), c.rows);
        EXPECT_TRUE(m.LoadedDamaged());
    }
}

TEST_F(MessungFile, UnknownBlocksAreSkippedAndAnEndMarkStops) {
    TMessungInfo source;
    fillSample(source, 1, 2);
    const QByteArray bytes = saved(source);
    const qsizetype me = bytes.indexOf("ME\0\0", 8);
    // A block with an unknown tag but a correct checksum, placed before ME; it must be skipped
    // silently.
    const QByteArray extra = block("XY", "newer data");
    QByteArray broken = extra;
    // Byte 10 is the third payload byte after the eight-byte header. Changing it breaks only the
    // checksum.
    broken[10] = 'N';

    ScopedScriptedDialogs d;
    writeAll(path("newer.zolt"), bytes.left(me) + extra + bytes.mid(me));
    TMessungInfo newer;
    EXPECT_TRUE(newer.Load(path("newer.zolt")));
    expectSameDocument(source, newer);
    EXPECT_TRUE(d.calls().empty());

    writeAll(path("broken.zolt"), bytes.left(me) + broken + bytes.mid(me));
    TMessungInfo defective;
    // A bad checksum in an unknown block still marks the file as defective, and the ME block after
    // it is not read.
    EXPECT_TRUE(defective.Load(path("broken.zolt")));
    EXPECT_TRUE(d.last().text.startsWith(
        QStringLiteral("Die Datei \"%1\" ist defekt!\n").arg(path("broken.zolt"))));
    EXPECT_EQ(defective.ChannelCount(), 0);
    d.clear();

    // These two bytes inserted where a header would start act as an end mark: loading stops there
    // without a message and keeps what came before.
    writeAll(path("ended.zolt"), bytes.left(me) + hex("ffff") + bytes.mid(me));
    TMessungInfo ended;
    EXPECT_TRUE(ended.Load(path("ended.zolt")));
    EXPECT_EQ(ended.MarkerCount(), source.MarkerCount());
    EXPECT_EQ(ended.ChannelCount(), 0);
    EXPECT_TRUE(d.calls().empty());
}

TEST_F(MessungFile, SaveDialogChoosesNameAndExtension) {
    const QString zoltFilter =
        QStringLiteral("Zolt-Dateien (*.zolt);;Referenz-Dateien (*.mref);;Textdatei (*.txt)");
    struct Case {
        QString chosen;
        int filterIndex;
        QString fileName;
        bool text;
    };
    // A chosen name without an extension gets one from the filter index. Only a name ending in
    // lower-case .txt is written as text, whatever filter was picked: e.TXT with the text filter
    // still gets the block format.
    const Case cases[] = {
        {path("a"), 0, path("a.zolt"), false},    {path("b"), 1, path("b.mref"), false},
        {path("c"), 2, path("c.txt"), true},      {path("d.txt"), 0, path("d.txt"), true},
        {path("e.TXT"), 2, path("e.TXT"), false}, // the text rule is case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        ScopedScriptedDialogs d;
        d.file(c.chosen, c.filterIndex);
        TMessungInfo m;
        fillSample(m, 1, 2);
        m.FileName = path("old.zolt");
        EXPECT_TRUE(m.Save(true));
        ASSERT_EQ(d.calls().size(), 1u);
        EXPECT_EQ(d.last().kind, ScriptedDialogs::Kind::SaveFile);
        EXPECT_EQ(d.last().text, zoltFilter);
        EXPECT_EQ(m.FileName, c.fileName);
        // The leading bytes show which writer ran: the text export or the block format.
        EXPECT_EQ(readAll(c.fileName).startsWith("[Messungsinfo]"), c.text);
        EXPECT_EQ(readAll(c.fileName).startsWith("ZOLT 1.0"), !c.text);
    }

    // Without a name the dialog comes up as well; cancelling writes nothing.
    ScopedScriptedDialogs d;
    // Save(false) without a name opens the dialog too; cancelling it returns false and keeps
    // FileName empty.
    d.cancelFile();
    TMessungInfo unnamed;
    EXPECT_FALSE(unnamed.Save(false));
    EXPECT_TRUE(unnamed.FileName.isEmpty());
}

TEST_F(MessungFile, CharactersOutsideTheCodePageAreNamedBeforeSaving) {
    using Answer = Dialogs::Answer;
    // The shared start of every question about lost characters.
    const QString lost = QStringLiteral(
        "Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind darin nicht "
        "enthalten und werden zu „?“: ");
    struct Case {
        const char* what;
        const char* file;
        QString user, marker, second; // the second channel's name; the first is "Zone α"
        std::optional<Answer> answer; // to the question; none where nothing is asked
        QString message;              // the question or the error
        bool written;
    };
    // Each character that can't be written is named once, followed by every place it occurs. The
    // text export leaves markers out of both. Two names that become equal after conversion are an
    // error, and nothing is saved.
    const Case cases[] = {
        {"asked, saved", "a.zolt", "Łukasz", "Tür", "Zone 2", Answer::Ok,
         lost + "„Ł“, „α“ (in: Gemessen durch, Kanal 1).\nTrotzdem speichern?", true},
        {"asked, cancelled", "b.zolt", "Łukasz", "Tür", "Zone 2", Answer::Cancel,
         lost + "„Ł“, „α“ (in: Gemessen durch, Kanal 1).\nTrotzdem speichern?", false},
        {"every character once, markers too", "c.zolt", "Labor", "α, 𝄞", "Zone αα", Answer::Ok,
         lost + "„α“, „𝄞“ (in: Kanal 1, Kanal 2, Marker 1).\nTrotzdem speichern?", true},
        {"the text export has no markers", "d.txt", "Labor", "𝄞", "Zone α", Answer::Ok,
         lost + "„α“ (in: Kanal 1, Kanal 2).\nTrotzdem speichern?", true},
        {"two names become one", "e.zolt", "Labor", "Tür", "Zone β", std::nullopt,
         "Die Kanalnamen „Zone α“ und „Zone β“ würden in der Datei beide zu „Zone ?“.\nBitte "
         "benennen Sie einen der beiden Kanäle um; es wurde nichts gespeichert.",
         false},
        {"a name becomes one that has a question mark", "f.txt", "Labor", "Tür", "Zone ?",
         std::nullopt, "Die Kanalnamen „Zone α“ und „Zone ?“ würden", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedScriptedDialogs d;
        // An answer is queued only where a question is expected.
        if (c.answer) d.answer(*c.answer);
        TMessungInfo m;
        fillSample(m, 2, 2);
        m.User = c.user;
        m.GetChannel(0)->Name = QStringLiteral("Zone α");
        m.GetChannel(1)->Name = c.second;
        m.GetMarker(0)->Text = c.marker;
        m.FileName = path(QString::fromLatin1(c.file));
        EXPECT_EQ(m.Save(false), c.written);
        EXPECT_EQ(QFile::exists(m.FileName), c.written);
        // Exactly one message: either the question or the error.
        ASSERT_EQ(d.messages().size(), 1u);
        EXPECT_TRUE(d.last().text.startsWith(c.message)) << d.last().text.toStdString();
        // The question shows a warning icon and the collision shows an error icon.
        EXPECT_EQ(d.last().icon, c.answer ? Icon::Warning : Icon::Error);
        if (c.answer) {
            // Cancel is the default, so an accidental confirmation doesn't lose characters.
            EXPECT_EQ(d.last().buttons, Dialogs::Buttons::OkCancel);
            EXPECT_EQ(d.last().defaultAnswer, Answer::Cancel);
        }
    }
}

TEST_F(MessungFile, OpenDialogAppearsForMissingFilesWithTheGivenFilter) {
    TMessungInfo source;
    fillSample(source, 1, 2);
    // there.zolt exists and missing.zolt does not. Load therefore opens the file dialog and takes
    // the chosen file's rows and name.
    saved(source, QStringLiteral("there.zolt"));
    {
        ScopedScriptedDialogs d;
        d.file(path("there.zolt"));
        TMessungInfo m;
        EXPECT_TRUE(m.Load(path("missing.zolt")));
        EXPECT_EQ(d.last().kind, ScriptedDialogs::Kind::OpenFile);
        EXPECT_EQ(d.last().text, QStringLiteral("Zolt-Dateien (*.zolt);;Alle Dateien (*.*)"));
        EXPECT_EQ(m.FileName, path("there.zolt"));
        EXPECT_EQ(m.RowCount(), 2);
    }
    ScopedScriptedDialogs d;
    d.cancelFile();
    TMessungInfo m;
    // A filter given as description|pattern is shown as "description (pattern)".
    EXPECT_FALSE(m.Load(QString(), QStringLiteral("Alles|*.*")));
    EXPECT_EQ(d.last().text, QStringLiteral("Alles (*.*)"));
}

TEST_F(MessungFile, UncreatableFileGivesTheAccessMessage) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    // The folders don't exist and Save doesn't create them, so the file can't be opened for
    // writing.
    m.FileName = path("no/such/folder/m.zolt");
    EXPECT_FALSE(m.Save(false));
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(
        d.last().text,
        QStringLiteral("Auf die Datei \"%1\" kann nicht zugegriffen werden!").arg(m.FileName));
    EXPECT_EQ(d.last().icon, Icon::Error);
}

TEST_F(MessungFile, UnprotectedMeasurementTakesTheMasterPasswordOnceWritten) {
    ScopedScriptedDialogs d;
    const QByteArray master = EncodePassword(QStringLiteral("chef"));

    TMessungInfo noMaster;
    // Without a master, a saved measurement stays unprotected.
    saved(noMaster, QStringLiteral("a.zolt"));
    EXPECT_TRUE(noMaster.Password.isEmpty());

    TMessungInfo open, own;
    own.Password = EncodePassword(QStringLiteral("eigen"));
    open.FileName = path("b.zolt");
    own.FileName = path("c.zolt");
    // With a master, a measurement that had no password takes the master once written, and the
    // file carries it. A measurement with its own password keeps it.
    ASSERT_TRUE(open.Save(false, master));
    ASSERT_TRUE(own.Save(false, master));
    EXPECT_EQ(open.Password, master);
    EXPECT_EQ(own.Password, EncodePassword(QStringLiteral("eigen")));
    TMessungInfo back;
    ASSERT_TRUE(back.Load(path("b.zolt")));
    EXPECT_EQ(back.Password, master);

    // A save that fails leaves the measurement as it was: unprotected, same name.
    TMessungInfo failing;
    failing.FileName = path("a.zolt/cannot.zolt"); // below a file, not a folder
    d.requireOkAnswers(false);
    EXPECT_FALSE(failing.Save(false, master));
    // The failed save gives no password.
    EXPECT_TRUE(failing.Password.isEmpty());
    EXPECT_EQ(failing.FileName, path("a.zolt/cannot.zolt"));
}

TEST_F(MessungFile, FailedSaveAsKeepsTheOldName) {
    TMessungInfo m;
    fillSample(m, 1, 2);
    saved(m, QStringLiteral("kept.zolt"));
    ScopedScriptedDialogs d;
    // A path below an existing file can't be created. Save-As fails with an error message and
    // keeps the old name.
    d.file(path("kept.zolt/sub.zolt"));
    EXPECT_FALSE(m.Save(true));
    EXPECT_EQ(m.FileName, path("kept.zolt"));
    EXPECT_EQ(d.last().kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(d.last().icon, Icon::Error);
}

// A damaged file keeps its content for whoever wants to look at it again: the first plain
// save asks for a new name, proposing one beside it, and says why.
TEST_F(MessungFile, DamagedLoadSavesUnderANewNameFirst) {
    TMessungInfo source;
    fillSample(source, 2, 3);
    QByteArray bytes = saved(source, QStringLiteral("Ofen.zolt"));
    const qsizetype me = bytes.indexOf("ME\0\0", 8);
    // The ME block is written last, so the file's final byte belongs to its checksum.
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x55); // ME checksum
    ASSERT_GT(me, 0);
    const QString damaged = path("Ofen.zolt");
    writeAll(damaged, bytes);

    ScopedScriptedDialogs d;
    TMessungInfo m;
    ASSERT_TRUE(m.Load(damaged));
    EXPECT_TRUE(m.LoadedDamaged());
    // Drops the message from the damaged load, so only the save's calls are counted.
    d.clear();

    // Cancelling the dialog writes nothing; the original stays and so does the request.
    d.cancelFile();
    EXPECT_FALSE(m.Save(false));
    ASSERT_EQ(d.calls().size(), 2u);
    EXPECT_EQ(d.calls()[0].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(d.calls()[0].text,
              QStringLiteral("Die Datei \"%1\" war beim Laden defekt. Damit das Original "
                             "erhalten bleibt, speichern Sie die Messung bitte unter einem "
                             "neuen Namen.")
                  .arg(damaged));
    EXPECT_EQ(d.calls()[1].kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(d.calls()[1].proposed, path("Ofen (repariert).zolt"));
    // Nothing was written, so the damaged original is unchanged.
    EXPECT_EQ(readAll(damaged), bytes);
    EXPECT_EQ(m.FileName, damaged);

    d.clear();
    d.file(path("Ofen (repariert).zolt"));
    ASSERT_TRUE(m.Save(false));
    EXPECT_EQ(readAll(damaged), bytes);
    EXPECT_EQ(m.FileName, path("Ofen (repariert).zolt"));
    // A successful save under the new name clears the damaged state.
    EXPECT_FALSE(m.LoadedDamaged());
    // From then on a plain save writes the new file without asking.
    d.clear();
    EXPECT_TRUE(m.Save(false));
    EXPECT_TRUE(d.calls().empty());

    TMessungInfo whole;
    ASSERT_TRUE(whole.Load(path("Ofen (repariert).zolt")));
    EXPECT_FALSE(whole.LoadedDamaged());
}

// A user who deliberately picks the damaged file's own name replaces it; after that the
// file is whole, and a plain save no longer asks.
TEST_F(MessungFile, DamagedFileSavedOverOnPurposeIsWholeAfterwards) {
    TMessungInfo source;
    fillSample(source, 2, 3);
    QByteArray bytes = saved(source, QStringLiteral("Ofen.zolt"));
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x55);
    const QString damaged = path("Ofen.zolt");
    writeAll(damaged, bytes);

    ScopedScriptedDialogs d;
    TMessungInfo m;
    ASSERT_TRUE(m.Load(damaged));
    d.clear();
    // Save-As onto the damaged file's own name is allowed and overwrites it.
    d.file(damaged);
    ASSERT_TRUE(m.Save(true));
    EXPECT_FALSE(m.LoadedDamaged());
    d.clear();
    EXPECT_TRUE(m.Save(false));
    EXPECT_TRUE(d.calls().empty());
    TMessungInfo again;
    ASSERT_TRUE(again.Load(damaged));
    EXPECT_FALSE(again.LoadedDamaged());
}

// Whatever byte the device stops at, nothing passes for success: the old file stays as
// it was after a failed save, and a failed load leaves the open document untouched.
TEST_F(MessungFile, DeviceFailingAtEveryPositionReportsFailureAndChangesNothing) {
    TMessungInfo doc;
    fillSample(doc, 2, 4);
    doc.Password = EncodePassword(QStringLiteral("x"));
    const QByteArray bytes = saved(doc, QStringLiteral("new.zolt"));

    TMessungInfo old;
    fillSample(old, 1, 2);
    const QString target = path("old.zolt");
    const QByteArray before = saved(old, QStringLiteral("old.zolt"));

    // n is where the device wrapped around the file fails, from 0 up to one byte short of the
    // whole file, so every save must fail.
    for (qint64 n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<FailDevice> fail;
        // The callback wraps the file device that SaveMessungFile opened. The wrapper is kept in
        // fail because the returned reference must outlive the lambda.
        const MessungFileStatus status =
            SaveMessungFile(doc, target, doc.Password, [&](QIODevice& file) -> QIODevice& {
                fail = std::make_unique<FailDevice>(file, n);
                return *fail;
            });
        EXPECT_EQ(status.result, MessungFileStatus::Result::DeviceError);
        // The reported offset can't lie past the point where the device failed.
        EXPECT_LE(status.offset, n);
        // The target must still hold its earlier bytes after every failed attempt.
        ASSERT_EQ(readAll(target), before);
    }
    // Only new.zolt and old.zolt may remain in the folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left behind";

    for (qint64 n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        FailDevice fail(buffer, n);
        ScopedScriptedDialogs d;
        TMessungInfo open;
        // open is filled exactly like old, so expectSameDocument(open, old) proves that the failed
        // load changed nothing.
        fillSample(open, 1, 2);
        open.FileName = target;
        EXPECT_FALSE(open.LoadFrom(fail, path("new.zolt")));
        ASSERT_EQ(d.calls().size(), 1u);
        EXPECT_EQ(d.last().text,
                  QStringLiteral("Fehler beim Lesen der Datei \"%1\".").arg(path("new.zolt")));
        expectSameDocument(open, old);
        EXPECT_EQ(open.FileName, target);
    }
    // The whole file through the same device loads.
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // A limit equal to the file size lets every byte through.
    FailDevice whole(buffer, bytes.size());
    ScopedScriptedDialogs d;
    TMessungInfo back;
    ASSERT_TRUE(back.LoadFrom(whole, path("new.zolt")));
    expectSameDocument(back, doc);
}

// Temperatures below zero keep their sign through the file; values at or above zero are
// stored in the same bits as ever.
TEST_F(MessungFile, ReadingsAroundZeroSurviveTheRoundTrip) {
    const qint32 readings[] = {-400, -1, 0, 1, 32767};
    ScopedScriptedDialogs d;
    TMessungInfo m;
    m.SetChannelCount(1);
    for (std::size_t r = 0; r < std::size(readings); ++r)
        ASSERT_TRUE(m.AddRow({static_cast<quint32>(r * 1000), ValueCell(readings[r]), 1}));
    const QByteArray bytes = saved(m);
    // The rows are the last part before the two-byte checksum, 8 bytes each (time, then value), so
    // row r's value sits at rowsAt + 8r + 4.
    const qsizetype rowsAt = bytes.size() - 2 - 8 * qsizetype(std::size(readings));
    for (std::size_t r = 0; r < std::size(readings); ++r)
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + rowsAt + 8 * r + 4), readings[r]);

    TMessungInfo back;
    ASSERT_TRUE(back.Load(m.FileName));
    for (std::size_t r = 0; r < std::size(readings); ++r)
        EXPECT_EQ(CellValue(back.RowData(int(r))[1]), readings[r]);
    // The value range of the loaded rows must include the negative reading.
    EXPECT_EQ(back.ValueMin, -400);
    EXPECT_EQ(back.ValueMax, 32767);
    EXPECT_EQ(back.ValueMin, m.ValueMin) << "the same ranges as adding the rows one by one";
}

namespace {
// A tiny tmpfs, mounted for the test, so writes really run out of space.
class TinyFileSystem {
public:
    // Mounting needs root; without it mounted_ stays false and the test skips.
    explicit TinyFileSystem(const QString& where) : path_(where) {
        QDir().mkpath(where);
        mounted_ = geteuid() == 0 &&
                   ::mount("tmpfs", where.toLocal8Bit().constData(), "tmpfs", 0, "size=128k") == 0;
    }
    ~TinyFileSystem() {
        // Unmounts only what this object mounted.
        if (mounted_) ::umount(path_.toLocal8Bit().constData());
    }
    bool mounted() const { return mounted_; }

private:
    QString path_;
    bool mounted_ = false;
};
} // namespace

TEST_F(MessungFile, FullDiskLeavesTheOldFileExactlyAsItWas) {
    TinyFileSystem fs(path("tiny"));
    if (!fs.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    // Both the block format and the text export must keep the old file when space runs out.
    for (const QString& name : {QStringLiteral("m.zolt"), QStringLiteral("m.txt")}) {
        SCOPED_TRACE(name.toStdString());
        TMessungInfo m;
        fillSample(m, 2, 10);
        const QString file = path("tiny/" + name);
        m.FileName = file;
        {
            ScopedScriptedDialogs d;
            ASSERT_TRUE(m.Save(false));
        }
        const QByteArray before = readAll(file);
        ASSERT_FALSE(before.isEmpty());

        // 20000 rows make the new file far larger than the 128k tmpfs, so writing fails partway.
        fillSample(m, 2, 20000); // far more than the file system holds
        ScopedScriptedDialogs d;
        EXPECT_FALSE(m.Save(false));
        ASSERT_EQ(d.calls().size(), 1u);
        EXPECT_EQ(d.last().caption, QStringLiteral("Fehler"));
        EXPECT_EQ(d.last().text,
                  QStringLiteral("Fehler beim Schreiben der Datei \"%1\".").arg(file));
        // The earlier file must be byte for byte what it was.
        EXPECT_EQ(readAll(file), before);
        // With the file removed, any entry left in the folder can only be a stray temporary file.
        QFile::remove(file);
        EXPECT_TRUE(QDir(path("tiny")).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << "no temporary file is left behind";
    }
}
