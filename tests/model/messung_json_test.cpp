/*
 * Tests the JSON form of a measurement document. MessungToJson describes a TMessungInfo, with or
 * without its rows. MessungFromJson rebuilds one and returns an empty QString on success or a
 * message otherwise. The cases cover the fields written, round trips that must give identical
 * saved file bytes, inputs refused for range or type, signed readings, marker times past 31 bits
 * and a negative-zero start time. savedBytes compares two documents through their file form.
 */
#include "model/messung_info.h"
#include "model/messung_json.h"
#include "platform/win1252.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {
// Saves into the temporary folder and reads the file back; if the file cannot be opened it returns
// an empty array, so the comparison fails instead of crashing.
QByteArray savedBytes(TMessungInfo& m, const QTemporaryDir& dir) {
    // Both documents of a round trip use this one name, so the second save overwrites the file;
    // the first file's bytes are already held in memory by then.
    m.FileName = dir.filePath(QStringLiteral("m.zolt"));
    EXPECT_TRUE(m.Save(false));
    QFile f(m.FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(MessungJson, DescribesTheDocument) {
    TMessungInfo m;
    m.StartTime = 39618.605613425925;
    m.Title = QStringLiteral("Probe \"A\"");
    m.Password = "x";
    m.SetChannelCount(1);
    m.SetChannel(0, TKanalInfo{QStringLiteral("Kanal 1"), 2, 1});
    m.AddMarker(1500, QStringLiteral("Tür"));
    m.AddRow({0, 215, 1});
    m.AddRow({500, 217, 1});

    // The second argument decides whether rows are written; the last check shows that false leaves
    // out "Rows".
    const QJsonObject o = QJsonDocument::fromJson(MessungToJson(m, true)).object();
    EXPECT_EQ(o["Title"].toString(), QStringLiteral("Probe \"A\""));
    // The same OLE day number is given twice: as ISO text to the millisecond and as the exact
    // double.
    EXPECT_EQ(o["StartTime"].toString(), QStringLiteral("2008-06-19T14:32:05.000"));
    EXPECT_EQ(o["StartTimeOle"].toDouble(), 39618.605613425925);
    // Only the fact that a password is set is exported; the password itself is not.
    EXPECT_EQ(o["Protected"], QJsonValue(true));
    EXPECT_FALSE(o.contains("Password"));
    EXPECT_EQ(o["Channels"][0]["DeviceChannel"].toInt(), 2);
    EXPECT_EQ(o["Markers"][0]["Text"].toString(), QStringLiteral("Tür"));
    EXPECT_EQ(o["RowCount"].toInt(), 2);
    EXPECT_EQ(o["ValueMax"].toInt(), 217);
    EXPECT_EQ(o["TimeMax"].toInt(), 10000);
    // Each row is written as its time followed by its channel values; the trailing 1 of {500, 217,
    // 1} does not appear.
    EXPECT_EQ(o["Rows"][1].toArray(), (QJsonArray{500, 217}));
    EXPECT_FALSE(QJsonDocument::fromJson(MessungToJson(m, false)).object().contains("Rows"));
}

// Every byte a string may hold, odd start times and full-range values survive the way
// through JSON into an identical file.
TEST(MessungJson, RoundTripGivesTheSameFileBytes) {
    TemporaryProgramFolder program;
    QTemporaryDir dir;
    ScopedScriptedDialogs d;
    // The fixed seed makes all twenty rounds repeatable.
    std::mt19937 rng(11);
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TMessungInfo m;
        m.StartTime = std::uniform_real_distribution<double>(-700000, 2958465)(rng);
        // The title holds all 256 byte values decoded as Windows-1252, so every character that
        // encoding can give passes through JSON escaping.
        m.Title = fromWin1252(allBytes);
        m.Description = QStringLiteral("a\\b\"c\r\nd\u00e4");
        // The channel count cycles through 0 to 3, so round 0 has no channels and no rows.
        const int channels = round % 4;
        m.SetChannelCount(channels);
        for (int c = 0; c < channels; ++c)
            m.SetChannel(c, TKanalInfo{QStringLiteral("K%1").arg(c), static_cast<quint16>(rng()),
                                       static_cast<quint8>(rng())});
        m.AddMarker(static_cast<quint32>(rng()), fromWin1252(allBytes.mid(round * 10, 10)));
        for (int r = 0; r < round; ++r) {
            // A row is the time, then one cell per channel, then a final cell of 1; the loop up to
            // channels fills the time and the values and keeps that last 1.
            TDataRow row(channels + 2, 1);
            for (int i = 0; i <= channels; ++i)
                row[i] = rng();
            m.AddRow(row);
        }
        const QByteArray original = savedBytes(m, dir);

        TMessungInfo back;
        ASSERT_EQ(MessungFromJson(MessungToJson(m, true), back), QString());
        EXPECT_EQ(savedBytes(back, dir), original);
    }
}

TEST(MessungJson, RefusesWhatItCannotRepresent) {
    // Each input must give a non-empty message: not an object, cut-off JSON, wrong types, rows
    // whose length does not fit the channels, negative row times, values outside signed 32 bits or
    // not whole, a device channel above 16 bits, and marker times outside the accepted range.
    const char* cases[] = {
        "[1, 2]",
        "{\"Title\": \"x\"",
        "{}", // no start time
        "{\"StartTimeOle\": 1, \"Protected\": true}",
        "{\"StartTimeOle\": 1, \"Title\": 5}",
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1]]}",
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[-1, 2]]}", // times unsigned
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1, 2147483648]]}",
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1, -2147483649]]}",
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1, 2.5]]}",
        "{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1, 4294967296]]}",
        "{\"StartTimeOle\": 1, \"Channels\": [{\"DeviceChannel\": 65536}]}",
        "{\"StartTimeOle\": 1, \"Markers\": [{\"Time\": 4294967296}]}",
        "{\"StartTimeOle\": 1, \"Markers\": [{\"Time\": -2147483649}]}",
        "{\"StartTimeOle\": 1, \"Markers\": 3}",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        TMessungInfo m;
        EXPECT_NE(MessungFromJson(json, m), QString());
    }
    TMessungInfo minimal;
    // A start time alone is enough, and it may be given as ISO text instead of the OLE number.
    EXPECT_EQ(MessungFromJson("{\"StartTime\": \"2008-06-19T14:32:05\"}", minimal), QString());
    EXPECT_EQ(OleDateToIso(minimal.StartTime), QStringLiteral("2008-06-19T14:32:05.000"));
}

// Temperatures below zero are negative numbers in the JSON and come back as the same bits.
TEST(MessungJson, ReadingsAroundZeroKeepTheirSign) {
    // Both ends of the signed 32-bit range are included; ValueCell stores each reading as the
    // cell's unsigned bits.
    const qint32 readings[] = {-400, -1, 0, 1, 32767, -2147483647 - 1, 2147483647};
    TMessungInfo m;
    m.StartTime = 1;
    m.SetChannelCount(1);
    for (std::size_t r = 0; r < std::size(readings); ++r)
        ASSERT_TRUE(m.AddRow({static_cast<quint32>(r), ValueCell(readings[r]), 1}));
    const QByteArray json = MessungToJson(m, true);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    for (std::size_t r = 0; r < std::size(readings); ++r)
        EXPECT_EQ(o["Rows"][int(r)][1].toDouble(), readings[r]);
    EXPECT_EQ(o["ValueMin"].toDouble(), -2147483648.0);

    TMessungInfo back;
    ASSERT_EQ(MessungFromJson(json, back), QString());
    EXPECT_EQ(back.RowTable(), m.RowTable());
    EXPECT_EQ(back.ValueMin, m.ValueMin);
    // Writing the reloaded document must give byte-for-byte the same JSON.
    EXPECT_EQ(MessungToJson(back, true), json);
}

// Marker times run as far as the rows' (49.7 days); a negative time, as times past 24.8 days
// were once printed, reads back as the same 32 bits.
TEST(MessungJson, MarkerTimesPastTwentyFiveDays) {
    struct Case {
        const char* time;
        quint32 read;
        const char* written;
    } cases[] = {
        {"2147483648", 2147483648u, "2147483648"},
        {"4294967295", 4294967295u, "4294967295"},
        {"-1294967296", 3000000000u, "3000000000"},
        {"-1", 4294967295u, "4294967295"},
        {"1500", 1500u, "1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        TMessungInfo m;
        ASSERT_EQ(MessungFromJson(QByteArray("{\"StartTimeOle\": 1, \"Markers\": [{\"Time\": ") +
                                      c.time + "}]}",
                                  m),
                  QString());
        ASSERT_EQ(m.MarkerCount(), 1);
        EXPECT_EQ(m.GetMarker(0)->Time, c.read);
        // Markers are written even when rows are left out.
        EXPECT_TRUE(MessungToJson(m, false).contains(QByteArray("{\"Time\": ") + c.written + ","));
    }
}

// Found by the fuzzer: a start time of -0.0 came back from the JSON as 0, so the JSON of
// the reloaded document differed from the JSON it was made from.
TEST(MessungJson, NegativeZeroStartTimeSurvivesTheJson) {
    TMessungInfo m;
    m.StartTime = -0.0;
    const QByteArray json = MessungToJson(m, true);
    TMessungInfo back;
    ASSERT_EQ(MessungFromJson(json, back), QString());
    EXPECT_EQ(MessungToJson(back, true), json);
    // -0.0 == 0.0 holds under IEEE comparison, so only the JSON comparison above can catch a lost
    // sign.
    EXPECT_EQ(back.StartTime, 0.0);
}
