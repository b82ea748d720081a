/*
 * Tests the JSON texts the publishers send: row and alarm messages, topic-level escaping, Home
 * Assistant discovery config, and ParseRowJson reading a row message back. The run starts one
 * second before the Berlin clock change, so time stamps across the gap can be checked.
 */
#include "publish/row_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

RunInfo berlinRun() {
    RunInfo run;
    // The quotes in the station name exercise both JSON escaping and topic escaping.
    run.station = QStringLiteral("Halle \"3\"");
    run.logger = QStringLiteral("Ofen");
    run.run = QStringLiteral("Halle_Ofen_2026-03-29_01-59-59");
    // One second before the clocks go forward in Berlin.
    run.start = QDateTime(QDate(2026, 3, 29), QTime(1, 59, 59), QTimeZone("Europe/Berlin"));
    run.channels = {QStringLiteral("Zone α"), QStringLiteral("Tür")};
    return run;
}

} // namespace

TEST(RowMessage, ValuesTimesAndNamesAsJsonReadsThem) {
    const RunInfo run = berlinRun();
    struct Case {
        quint32 ms;
        std::optional<qint32> first, second;
        const char* time;
        QJsonValue v1, v2;
    };
    // Values are tenths, so 215 gives 21.5 and a missing value gives null. 1500 ms after 01:59:59
    // is 02:00:00.5, which Berlin skips, so it is shown as 03:00:00.500+02:00. One hour in gives
    // 03:59:59+02:00.
    const Case cases[] = {
        {0, 215, -5, "2026-03-29T01:59:59.000+01:00", 21.5, -0.5},
        {1500, -187, std::nullopt, "2026-03-29T03:00:00.500+02:00", -18.7, QJsonValue::Null},
        {3'600'000, 0, 12345, "2026-03-29T03:59:59.000+02:00", 0.0, 1234.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        const QByteArray json = RowJson(run, {c.ms, {c.first, c.second}});
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(json, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.constData();
        EXPECT_EQ(o["station"].toString(), run.station);
        EXPECT_EQ(o["run"].toString(), run.run);
        EXPECT_EQ(o["time"].toString(), QString::fromLatin1(c.time));
        EXPECT_EQ(o["ms"].toInteger(), c.ms);
        const QJsonObject values = o["values"].toObject();
        EXPECT_EQ(values["Zone α"], c.v1);
        EXPECT_EQ(values["Tür"], c.v2);
    }
}

TEST(RowMessage, AlarmNamesChannelStateAndBand) {
    // Channel index 1 is Tür, false gives state "end", and the tenths -201, -200 and -150 become
    // -20.1, -20.0 and -15.0.
    const QByteArray json = AlarmJson(berlinRun(), {1, false, 2000, -201, -200, -150});
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o["state"].toString(), QStringLiteral("end"));
    EXPECT_EQ(o["channel"].toString(), QStringLiteral("Tür"));
    EXPECT_DOUBLE_EQ(o["value"].toDouble(), -20.1);
    EXPECT_DOUBLE_EQ(o["lower"].toDouble(), -20.0);
    EXPECT_DOUBLE_EQ(o["upper"].toDouble(), -15.0);
}

TEST(RowMessage, TopicLevelsCannotReachOtherTopics) {
    // Spaces, slashes and the MQTT wildcards # and + each become _. A name of spaces only gives a
    // single _.
    const std::pair<const char*, const char*> cases[] = {
        {"Ofen 1", "Ofen_1"}, {"a/b", "a_b"}, {"#", "_"}, {"+x", "_x"}, {"  ", "_"}};
    for (const auto& [name, level] : cases)
        EXPECT_EQ(TopicLevel(QString::fromUtf8(name)), QString::fromUtf8(level)) << name;
}

TEST(RowMessage, DiscoveryMakesEachChannelASensorOfItsRows) {
    const auto [topic, json] = DiscoveryMessage(berlinRun(), 1, QStringLiteral("zolt/H/O"));
    // The object id joins zolt_, the station, the logger and 2 for channel index 1, with the space
    // and both quotes of the station turned into _.
    EXPECT_EQ(topic, QStringLiteral("homeassistant/sensor/zolt_Halle__3__Ofen_2/config"));
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o["name"].toString(), QStringLiteral("Tür"));
    // The state and availability topics hang below the given base topic as rows and status.
    EXPECT_EQ(o["state_topic"].toString(), QStringLiteral("zolt/H/O/rows"));
    EXPECT_EQ(o["availability_topic"].toString(), QStringLiteral("zolt/H/O/status"));
    // The template picks the channel by its JSON-quoted name from the row's values object.
    EXPECT_EQ(o["value_template"].toString(),
              QStringLiteral("{{ value_json['values'][\"Tür\"] }}"));
    EXPECT_EQ(o["unit_of_measurement"].toString(), QStringLiteral("°C"));
    EXPECT_EQ(o["device"].toObject()["identifiers"].toArray().first().toString(),
              QStringLiteral("zolt_Halle__3__Ofen"));
}

// What the watching page reads is what the station wrote: run, start, channels in their
// order (not the alphabet's), values and a missing one.
TEST(RowMessage, ARowReadBackIsTheRowWritten) {
    // Zone 10 after Zone 2, and a name with a comma and quotes, check that order and names survive
    // the round trip.
    RunInfo run = berlinRun();
    run.channels = {QStringLiteral("Zone 2"), QStringLiteral("Zone 10"),
                    QStringLiteral("A, \"B\"")};
    const PublishedRow written{1500, {-187, std::nullopt, 12345}};
    const auto read = ParseRowJson(RowJson(run, written));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->run.run, run.run);
    EXPECT_EQ(read->run.station, run.station);
    EXPECT_EQ(read->run.channels, run.channels);
    EXPECT_EQ(read->run.start.toMSecsSinceEpoch(), run.start.toMSecsSinceEpoch());
    EXPECT_EQ(read->row.ms, written.ms);
    EXPECT_EQ(read->row.tenths, written.tenths);
    // Empty text, a non-object, a negative ms and an unreadable time each make parsing fail.
    for (const char* bad : {"", "[]", "{\"ms\":-1}", "{\"ms\":1,\"time\":\"x\",\"values\":{}}"})
        EXPECT_FALSE(ParseRowJson(bad)) << bad;
}
