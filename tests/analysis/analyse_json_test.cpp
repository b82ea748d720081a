/*
 * Runs AnalysisJson over hand-built measurements and reads back the JSON document it returns. That
 * document holds the channel and its name, the row count, whether the analysis ran, each band with
 * its range, start, end and duration, the per-range band counts and totals, and the peak
 * temperature with the steepest rise and fall. The tests cover positive and below-zero data, a
 * measurement too short to analyse, and channel numbers the measurement lacks, which give no
 * document and an error text.
 */
#include "analysis/analyse_json.h"

#include "analysis/analyse_info.h"
#include "model/messung_info.h"
#include "support/qt_printers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// Channel 1, named Ofen, carries the samples; channel 0 holds 1.0 °C in every row.
void fill(TMessungInfo& m) {
    m.SetChannelCount(2);
    m.GetChannel(1)->Name = "Ofen";
    // In seconds and degrees: 0 s 20.0, 0.1 s 60.0, 0.3 s 65.0, 2.0 s 26.0, 3.0 s 70.0, 4.0 s
    // 25.0.
    const std::pair<quint32, quint32> samples[] = {{0, 200},    {100, 600},  {300, 650},
                                                   {2000, 260}, {3000, 700}, {4000, 250}};
    for (const auto& [t, v] : samples)
        ASSERT_TRUE(m.AddRow({t, 10, v, 1}));
}
} // namespace

// Only the range names and thresholds are set; the expected bands are those that a greater-than
// comparison against 50.0 °C would give.
TEST(AnalysisJson, BandsTotalsAndExtremes) {
    TMessungInfo m;
    fill(m);
    TAnalyseInfo a;
    // Each range is filled in as a local object and then copied into the slot that AddRange(-1)
    // returns.
    TAnalyseBereich hot;
    hot.Name = "Heiß";
    hot.Threshold = 500;
    TAnalyseBereich never;
    never.Name = "Nie";
    never.Threshold = 900;
    *a.Range(a.AddRange(-1)) = hot;
    *a.Range(a.AddRange(-1)) = never;

    QString error;
    // The channel goes in as an argument; the check below shows that AnalysisJson also stores it
    // in the TAnalyseInfo.
    const auto doc = AnalysisJson(m, a, 1, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(a.Channel, 1);
    const QJsonObject root = doc->object();
    EXPECT_EQ(root["channel"].toInt(), 1);
    EXPECT_EQ(root["channelName"].toString(), "Ofen");
    EXPECT_EQ(root["rows"].toInt(), 6);
    EXPECT_TRUE(root["analysed"].toBool());

    // 60.0 °C at 0.1 s starts the first band and 26.0 °C at 2.0 s ends it, a duration of 1.9 s;
    // 70.0 °C at 3.0 s to 25.0 °C at 4.0 s gives the second band.
    const QJsonArray bands = root["bands"].toArray();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].toObject(), (QJsonObject{{"range", "Heiß"},
                                                {"rangeIndex", 0},
                                                {"start", 0.1},
                                                {"end", 2.0},
                                                {"duration", 1.9}}));
    EXPECT_EQ(bands[1].toObject()["start"].toDouble(), 3.0);
    EXPECT_EQ(bands[1].toObject()["end"].toDouble(), 4.0);

    const QJsonArray ranges = root["ranges"].toArray();
    ASSERT_EQ(ranges.size(), 2);
    // The total is the sum of the durations, 1.9 + 1.0 = 2.9 s, and a range without bands still
    // appears with 0 bands and a total of 0.0.
    EXPECT_EQ(ranges[0].toObject(), (QJsonObject{{"name", "Heiß"}, {"bands", 2}, {"total", 2.9}}));
    EXPECT_EQ(ranges[1].toObject(), (QJsonObject{{"name", "Nie"}, {"bands", 0}, {"total", 0.0}}));

    EXPECT_EQ(root["maxTemperature"].toObject(),
              (QJsonObject{{"temperature", 70.0}, {"time", 3.0}}));
    // The steepest rise is 40.0 °C over 0.1 s, which is 400 °C/s at 0.05 s; it is compared with a
    // tolerance because dividing by 0.1 need not come out exact in binary.
    EXPECT_DOUBLE_EQ(root["steepestRise"].toObject()["slope"].toDouble(), 400.0);
    EXPECT_EQ(root["steepestRise"].toObject()["time"].toDouble(), 0.05);
    // The steepest fall is 70.0 to 25.0 °C over the last second, -45 °C/s at 3.5 s; the drop from
    // 65.0 to 26.0 °C over 1.7 s is only about -22.9.
    EXPECT_EQ(root["steepestFall"].toObject(), (QJsonObject{{"slope", -45.0}, {"time", 3.5}}));
}

// zoltctl analyse on a freezer: signed temperatures and a threshold at -18 °C.
TEST(AnalysisJson, BelowZero) {
    TMessungInfo m;
    m.SetChannelCount(1);
    m.GetChannel(0)->Name = "Truhe";
    // In degrees: 4.0, -12.0, -18.5, -19.0 and -17.5 °C, one second apart, on a single channel.
    const std::pair<quint32, qint32> samples[] = {
        {0, 40}, {1000, -120}, {2000, -185}, {3000, -190}, {4000, -175}};
    for (const auto& [t, v] : samples)
        ASSERT_TRUE(m.AddRow({t, ValueCell(v), 1}));
    TAnalyseInfo a;
    TAnalyseBereich cold;
    cold.Name = "Tiefgekühlt";
    cold.Condition = TAnalyseBereich::Less;
    // The threshold is -18.0 °C in signed tenths; kleiner counts readings at or below it.
    cold.Threshold = ValueCell(-180);
    *a.Range(a.AddRange(-1)) = cold;

    // A null error pointer is accepted when the caller does not want the message.
    const auto doc = AnalysisJson(m, a, 0, nullptr);
    ASSERT_TRUE(doc);
    const QJsonObject root = doc->object();
    const QJsonArray bands = root["bands"].toArray();
    ASSERT_EQ(bands.size(), 1);
    // -18.5 °C at 2 s starts the band, -19.0 °C keeps it, and -17.5 °C at 4 s ends it.
    EXPECT_EQ(bands[0].toObject()["start"].toDouble(), 2.0);
    EXPECT_EQ(bands[0].toObject()["end"].toDouble(), 4.0);
    EXPECT_EQ(root["maxTemperature"].toObject(),
              (QJsonObject{{"temperature", 4.0}, {"time", 0.0}}));
    // The fall of 4.0 to -12.0 °C in the first second is the steepest, at -16 °C/s at 0.5 s. The
    // only rise, -19.0 to -17.5 °C, gives 1.5 °C/s at 3.5 s.
    EXPECT_EQ(root["steepestFall"].toObject(), (QJsonObject{{"slope", -16.0}, {"time", 0.5}}));
    EXPECT_EQ(root["steepestRise"].toObject(), (QJsonObject{{"slope", 1.5}, {"time", 3.5}}));
}

// One row and one default range, called through the overload without an error argument.
TEST(AnalysisJson, NothingToAnalyseAndMissingChannels) {
    TMessungInfo m;
    m.SetChannelCount(1);
    ASSERT_TRUE(m.AddRow({0, 300, 1}));
    TAnalyseInfo a;
    a.AddRange(-1);
    a.Range(0)->Name = "Zone";

    const auto doc = AnalysisJson(m, a, 0);
    ASSERT_TRUE(doc);
    const QJsonObject root = doc->object();
    // A single row is below the three rows that AnalyseRanges needs, yet a document is still
    // produced.
    EXPECT_FALSE(root["analysed"].toBool()) << "one row is too few";
    EXPECT_TRUE(root["bands"].toArray().isEmpty());
    EXPECT_EQ(root["ranges"].toArray().size(), 1) << "every range still reports its total";
    // The peak temperature is still taken from the single row: 300 tenths gives 30.0 °C.
    EXPECT_EQ(root["maxTemperature"].toObject()["temperature"].toDouble(), 30.0);

    // Channel 1 is past the only channel and -1 is negative; both give no document and an error
    // naming the number.
    for (int channel : {1, -1}) {
        QString error;
        EXPECT_FALSE(AnalysisJson(m, a, channel, &error));
        EXPECT_TRUE(error.contains(QString::number(channel))) << error.toStdString();
    }
}
