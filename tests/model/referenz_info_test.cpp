/*
 * Tests the reference curve, a measurement that always has three channels: the curve and its two
 * deltas. It covers the defaults, loading saved measurement files, building a reference from one
 * measurement channel, band-edge arithmetic and the saved layout. Scripted dialogs record every
 * message and file prompt so their texts can be checked.
 */
#include "model/referenz_info.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Saves a measurement whose channels are named K0, K1, … and fed by device entries 4 upward. Its
// single row has channels + 2 cells: time 100, one value per channel and the trailing measured
// flag, all 1.
QString savedMeasurement(const QTemporaryDir& dir, int channels, const QString& name) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    m.SetChannelCount(channels);
    for (int c = 0; c < channels; ++c)
        m.SetChannel(c, TKanalInfo{QStringLiteral("K%1").arg(c), static_cast<quint16>(c + 4), 1});
    TDataRow row(channels + 2, 1);
    row[0] = 100;
    m.AddRow(row);
    m.FileName = dir.filePath(name);
    EXPECT_TRUE(m.Save(false));
    return m.FileName;
}
} // namespace

TEST(ReferenzInfo, StartsWithItsThreeChannels) {
    TReferenzInfo r;
    ASSERT_EQ(r.ChannelCount(), 3);
    const char* names[] = {"Referenzkurve", "Delta positiv", "Delta negativ"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.GetChannel(i)->Name, QString::fromUtf8(names[i]));
        EXPECT_EQ(r.GetChannel(i)->DeviceChannel, i + 1);
    }
    EXPECT_EQ(r.RowCount(), 0);
}

TEST(ReferenzInfo, LoadsOnlyThreeChannelFiles) {
    TemporaryProgramFolder program;
    QTemporaryDir dir;
    const QString three = savedMeasurement(dir, 3, QStringLiteral("three.zolt"));
    const QString four = savedMeasurement(dir, 4, QStringLiteral("four.zolt"));

    ScopedScriptedDialogs d;
    TReferenzInfo ok;
    // A three-channel file loads with its own channel names and shows no dialog.
    EXPECT_TRUE(ok.Load(three));
    EXPECT_EQ(ok.GetChannel(2)->Name, QStringLiteral("K2")) << "the file's names stay";
    EXPECT_EQ(ok.RowCount(), 1);
    EXPECT_TRUE(d.calls().empty());

    TReferenzInfo wrong;
    // A four-channel file is refused with exactly one warning, and the reference keeps its
    // defaults, rows and empty file name.
    EXPECT_FALSE(wrong.Load(four));
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().caption, QStringLiteral("Fehler"));
    EXPECT_EQ(d.last().text,
              QStringLiteral("Die geladene Kurve kann nicht als Referenzkurve verwendet werden!"));
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Warning);
    // The reference stays as it was, its three channels included.
    EXPECT_EQ(wrong.ChannelCount(), 3);
    EXPECT_EQ(wrong.GetChannel(0)->Name, QStringLiteral("Referenzkurve"));
    EXPECT_EQ(wrong.RowCount(), 0);
    EXPECT_TRUE(wrong.FileName.isEmpty());

    // Whatever filter the caller gives, the open dialog offers references.
    d.clear();
    // The scripted file dialog is cancelled, so Load fails; the recorded text is the filter the
    // dialog offered.
    d.cancelFile();
    TReferenzInfo missing;
    EXPECT_FALSE(missing.Load(dir.filePath("none.mref"), TMessungInfo::MeasurementFilter()));
    EXPECT_EQ(d.last().text, QStringLiteral("Referenz-Dateien (*.mref);;Alle Dateien (*.*)"));
}

TEST(ReferenzInfo, BuildsFromAChannelWithoutWideningRanges) {
    TMessungInfo source;
    source.SetChannelCount(2);
    source.SetChannel(1, TKanalInfo{QStringLiteral("B"), 7, 1});
    ASSERT_TRUE(source.AddRow({0, 999, 200, 1}));
    ASSERT_TRUE(source.AddRow({500, 999, 215, 1}));
    ASSERT_TRUE(source.AddRow({20000, 999, 230, 0})); // interpolated rows count as measured

    TReferenzInfo r;
    // Channel 1, fed by device entry 7, becomes the reference. Each row keeps its time and value,
    // takes 15 for both deltas and gets flag 1 even where the source had 0. TimeMax stays 10000
    // and ValueMax stays 100, although times reach 20000 and values 230.
    ASSERT_TRUE(TReferenzInfo::BuildFromChannel(r, 1, source, 15));
    EXPECT_EQ(r.GetChannel(0)->DeviceChannel, 7);
    ASSERT_EQ(r.RowCount(), 3);
    EXPECT_EQ(r.GetRow(0), (TDataRow{0, 200, 15, 15, 1}));
    EXPECT_EQ(r.GetRow(1), (TDataRow{500, 215, 15, 15, 1}));
    EXPECT_EQ(r.GetRow(2), (TDataRow{20000, 230, 15, 15, 1}));
    EXPECT_EQ(r.TimeMax, 10000u);
    EXPECT_EQ(r.ValueMax, 100);

    // Index 2 is past the source's channels, so the build fails and the three rows built before
    // stay.
    EXPECT_FALSE(TReferenzInfo::BuildFromChannel(r, 2, source, 15));
    EXPECT_EQ(r.RowCount(), 3);
}

// Band edges are reference + upper and reference - lower, all signed: a band around a
// freezer curve, or a lower tolerance wider than the reference, lies below zero.
TEST(ReferenzInfo, BandEdgesBelowZero) {
    struct Case {
        qint32 reference, upper, lower;
        qint64 top, bottom;
    } cases[] = {
        {200, 15, 10, 215, 190}, {-180, 15, 30, -165, -210},      {20, 5, 50, 25, -30},
        {-1, 1, 0, 0, -1},       {32767, 32767, 32767, 65534, 0},
    };
    TReferenzInfo r;
    // All five rows share time 1000, and AddRow still accepts each one.
    for (const Case& c : cases)
        ASSERT_TRUE(
            r.AddRow({1000, ValueCell(c.reference), ValueCell(c.upper), ValueCell(c.lower), 1}));
    // Limits come back as 64-bit sums: the 32767 case gives 65534 with no 16-bit wrap.
    for (int i = 0; i < r.RowCount(); ++i) {
        EXPECT_EQ(r.UpperLimit(i), cases[i].top) << i;
        EXPECT_EQ(r.LowerLimit(i), cases[i].bottom) << i;
    }
    EXPECT_EQ(r.UpperLimit(r.RowCount()), 0) << "past the rows";
}

TEST(ReferenzInfo, SavesThreeChannelsAndFourValuesPerRow) {
    TemporaryProgramFolder program;
    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    TReferenzInfo r;
    // One row: time 0, reference 200, upper delta 15, lower delta 10, flag 1.
    r.AddRow({0, 200, 15, 10, 1});
    r.FileName = dir.filePath("r.mref");
    ASSERT_TRUE(r.Save(false));
    QFile f(r.FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QByteArray tail = QByteArray::fromHex("01000000 00000000 c8000000 0f000000 0a000000");
    // The byte 8 past the "ME" tag must be 3, the channel count.
    const qsizetype me = bytes.indexOf("ME\0\0");
    ASSERT_GT(me, 0);
    EXPECT_EQ(bytes[me + 8], 3);
    // The expected tail ends with time 0 and the values 200, 15 and 10 as little-endian 32-bit
    // words, and it sits just before the file's last two bytes.
    EXPECT_EQ(bytes.mid(bytes.size() - 2 - tail.size(), tail.size()), tail);
}
