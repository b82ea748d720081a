/*
 * Exercises Calibration, the channel adjustment logic on top of DeviceFunctions. The fixture
 * drives it against a SimulatedDevice with channels 1 and 3, and one test uses a
 * RecordingTransport that answers once and then stays silent. A trace hook keeps the first byte of
 * each outgoing message, so tests count commands by that byte. RecordedMessageBoxes captures every
 * message box and returns a set answer. Calibration keeps a grid read through Cell(column, row).
 * Column 0 holds the row labels and row 0 the channel headings. Rows 1 to 4 hold the low and high
 * adjust and measured values, filled by ReadAll after TakeMask or SetMask has fixed the present
 * channels.
 */
#include "driver/calibration.h"
#include "driver/recording_transport.h"
#include "driver/simulated_device.h"
#include "driver_test_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace zolt3;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The adjustment logic against the simulated logger with channels 1 and 3.
class CalibrationTest : public ::testing::Test {
protected:
    // The device and DeviceFunctions both read the same frozen `now`, so nothing depends on the
    // wall clock. Noise 0 keeps the readings repeatable.
    void SetUp() override {
        SimulatedDevice::Config config;
        config.channelMask = 0x05;
        config.noise = 0;
        device = std::make_unique<SimulatedDevice>(config, [this] { return now; });
        f = std::make_unique<DeviceFunctions>(*device, [this] { return now; });
        f->ProgReset();
        ASSERT_EQ(f->ProgStart(), 1);
        // Attached after the start, so `sent` holds only the commands the tests cause. Only
        // outgoing messages count, and only their first byte.
        f->setTrace(
            [this](DeviceFunctions::TraceDirection d, const std::uint8_t* b, std::size_t n) {
                if (d == DeviceFunctions::TraceDirection::Out && n > 0) sent.push_back(b[0]);
            });
        calibration = std::make_unique<Calibration>(*f);
        calibration->TakeMask();
    }
    // Reads one grid column from the label row down.
    std::vector<QString> column(int c) const {
        std::vector<QString> cells;
        for (int r = 0; r < Calibration::Rows; ++r)
            cells.push_back(calibration->Cell(c, r));
        return cells;
    }
    int sentCount(std::uint8_t command) const {
        return int(std::count(sent.begin(), sent.end(), command));
    }

    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<SimulatedDevice> device;
    std::unique_ptr<DeviceFunctions> f;
    std::unique_ptr<Calibration> calibration;
    std::vector<std::uint8_t> sent;
    RecordedMessageBoxes boxes;
};

TEST_F(CalibrationTest, GridLabelsInBothLanguages) {
    EXPECT_EQ(column(0), (std::vector<QString>{"Daten", "Justierwert-Lo", "Messwert-Lo",
                                               "Justierwert-Hi", "Messwert-Hi"}));
    // Channel headings follow the current language: "Kanal7" in German, "Chan.1" in English.
    EXPECT_EQ(calibration->Cell(7, 0), "Kanal7");
    EXPECT_EQ(calibration->texts().caption, "Vantic ZOLT III - Justieren");
    calibration->SetEnglish(true);
    EXPECT_EQ(column(0),
              (std::vector<QString>{"Data", "Adjust-Lo", "Measure-Lo", "Adjust-Hi", "Measure-Hi"}));
    EXPECT_EQ(calibration->Cell(1, 0), "Chan.1");
    EXPECT_EQ(calibration->texts().caption, "Vantic ZOLT III - Adjustment");
}

TEST_F(CalibrationTest, ReadingFillsPresentChannelsAndMarksTheOthers) {
    ASSERT_EQ(calibration->Mask(), 0x05);
    // The high point first: a low point above the stored high one is refused.
    calibration->AdjustHi("1", "950", false);
    calibration->AdjustLo("1", "250", false);
    int repaints = 0;
    calibration->ReadAll([&repaints] { ++repaints; });
    EXPECT_EQ(repaints, 7);
    EXPECT_EQ(calibration->Cell(1, 1), "250");
    EXPECT_EQ(calibration->Cell(1, 3), "950");
    bool measured = false;
    const int low = calibration->Cell(1, 2).toInt(&measured);
    EXPECT_TRUE(measured);
    EXPECT_GT(low, 100) << "the uncorrected reading at the time of adjustment";
    // Channel 3 is present but never adjusted, so every value reads "0". Absent channels read
    // "---" in every row.
    EXPECT_EQ(column(3), (std::vector<QString>{"Kanal3", "0", "0", "0", "0"}));
    for (int c : {2, 4, 5, 6, 7})
        EXPECT_EQ(column(c),
                  (std::vector<QString>{QString("Kanal%1").arg(c), "---", "---", "---", "---"}))
            << c;
}

TEST_F(CalibrationTest, ChannelNumberSkipsAbsentChannelsAndWraps) {
    struct Case {
        std::uint8_t mask;
        const char* typed;
        std::optional<QString> settled;
    } cases[] = {
        {0x05, "1", "1"}, {0x05, "2", "3"},          {0x05, "4", "1"},         {0x05, "8", "1"},
        {0xFF, "8", "1"}, {0x80, "1", "0"},          {0x00, "8", "0"},         {0x00, "13", "5"},
        {0x00, "3", "3"}, {0x05, "x", std::nullopt}, {0x05, "", std::nullopt},
    };
    // SettledChannel steps typed text up to the next present channel and wraps. With mask 0x05,
    // "2" becomes "3", and "4" or "8" becomes "1". With an empty mask it only wraps: "13" becomes
    // "5" and "8" becomes "0". Text that is no number gives nothing.
    for (const Case& c : cases)
        EXPECT_EQ(Calibration::SettledChannel(c.typed, c.mask), c.settled)
            << int(c.mask) << " " << c.typed;
}

TEST_F(CalibrationTest, AutoIncrementWalksThePresentChannels) {
    QString channel = "1";
    std::vector<QString> walked;
    for (int i = 0; i < 3; ++i) {
        // With auto-increment set, each adjustment returns the next channel, and SettledChannel
        // maps it onto a present one. Starting at 1, the walk goes 3, 1, 3.
        const auto outcome = calibration->AdjustLo(channel, "0", true);
        ASSERT_FALSE(outcome.refused);
        ASSERT_TRUE(outcome.nextChannel);
        channel = *Calibration::SettledChannel(QString::number(*outcome.nextChannel), 0x05);
        walked.push_back(channel);
    }
    EXPECT_EQ(walked, (std::vector<QString>{"3", "1", "3"}));
    // Without auto-increment, no next channel is returned.
    EXPECT_FALSE(calibration->AdjustLo("1", "0", false).nextChannel);
}

TEST_F(CalibrationTest, ReferencesMustStayOnTheirSide) {
    calibration->AdjustHi("1", "900", false);
    calibration->AdjustLo("1", "300", false);
    sent.clear();
    struct Case {
        bool low;
        const char* value;
        bool refused;
        const char* message;
    } cases[] = {
        {false, "299", true, "Wert nicht kleiner als niedrige Temperatur"},
        {true, "901", true, "Wert nicht grösser als hohe Temperatur"},
        {false, "300", false, nullptr},
        {true, "300", false, nullptr},
    };
    // The cases change the stored references as they run. The accepted high of 300 makes the later
    // low of 300 equal to the high, which is still allowed. A refused value sends no command.
    for (const Case& c : cases) {
        boxes.shown.clear();
        sent.clear();
        const auto outcome = c.low ? calibration->AdjustLo("1", c.value, false)
                                   : calibration->AdjustHi("1", c.value, false);
        EXPECT_EQ(outcome.refused, c.refused) << c.value;
        // 0x02 is the byte counted for a low adjustment and 0x03 for a high one.
        EXPECT_EQ(sentCount(c.low ? 0x02 : 0x03), c.refused ? 0 : 1) << c.value;
        if (c.refused) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "Fehler");
            EXPECT_EQ(boxes.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
    calibration->SetEnglish(true);
    boxes.shown.clear();
    // Both references are now 300, so a high of 10 is refused, this time with English texts.
    calibration->AdjustHi("1", "10", false);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text, "Value not smaller than low temperature!");
}

TEST_F(CalibrationTest, TextsThatAreNoNumbersStopWithAMessage) {
    // A channel that is no number, and a value with a decimal comma, are both refused before
    // anything is sent, even with auto-increment on.
    for (const auto& [channel, value] : {std::pair{"eins", "250"}, std::pair{"1", "2,5"}}) {
        boxes.shown.clear();
        sent.clear();
        EXPECT_TRUE(calibration->AdjustLo(channel, value, true).refused);
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.contains("kein gültiger ganzzahliger Wert"));
    }
}

TEST_F(CalibrationTest, AReferenceTheDeviceCannotHoldIsNotSent) {
    // 70000 would arrive as 4464: the device keeps 16 signed bits.
    for (const char* value : {"70000", "32768", "-32769"}) {
        boxes.shown.clear();
        sent.clear();
        EXPECT_TRUE(calibration->AdjustHi("1", value, false).refused) << value;
        EXPECT_EQ(sentCount(0x03), 0) << value;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  QStringLiteral("'%1' ist kein gültiger ganzzahliger Wert (erlaubt: -32768 bis "
                                 "32767)")
                      .arg(value));
    }
    // A low point below zero is kept and shown as it was given.
    boxes.shown.clear();
    EXPECT_FALSE(calibration->AdjustLo("1", "-200", false).refused);
    EXPECT_FALSE(calibration->AdjustHi("1", "32767", false).refused);
    EXPECT_TRUE(boxes.shown.empty());
    // ReadAll reads back what the device stored, and the cells show -200 and 32767 as given.
    calibration->ReadAll();
    EXPECT_EQ(calibration->Cell(1, 1), "-200");
    EXPECT_EQ(calibration->Cell(1, 3), "32767");
    calibration->SetEnglish(true);
    calibration->AdjustLo("1", "abc", false);
    EXPECT_EQ(boxes.shown.back().text,
              "'abc' is not a valid integer value (allowed: -32768 to 32767)");
}

TEST_F(CalibrationTest, ResetClearsOnlyAfterOK) {
    calibration->AdjustHi("3", "500", false);
    calibration->AdjustLo("3", "200", false);
    for (bool answer : {false, true}) {
        // First the answer is No: nothing is sent, and the old low of 200 is read again. Then it
        // is Yes: one 0x06 command is sent and the values read back as 0.
        boxes.answer = answer;
        boxes.shown.clear();
        sent.clear();
        calibration->Reset();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Sicherheitsabfrage");
        EXPECT_EQ(boxes.shown[0].text, "Justierwerte wirklich löschen ?");
        EXPECT_EQ(sentCount(0x06), answer ? 1 : 0);
        EXPECT_EQ(calibration->Cell(3, 1), answer ? "0" : "200") << "read again either way";
    }
}

TEST(CalibrationSilentDevice, InternalTemperatureIsSignedAndMissingRepliesShowQuestionMarks) {
    RecordingTransport transport;
    SteppingClock clock{std::chrono::milliseconds(500)};
    DeviceFunctions f(transport, [&clock] { return clock(); });
    Calibration calibration(f);
    // One bulk reply, whose words are appended high byte first. The last word, 0xFFF6, read as
    // signed is -10, which is shown as "-1.0".
    Bytes reply{0x01, 1};
    for (int i = 0; i < 8; ++i) {
        const std::uint16_t word = i == 7 ? 0xFFF6 : 0;
        reply.push_back(std::uint8_t(word >> 8));
        reply.push_back(std::uint8_t(word));
    }
    transport.bulkReply(reply);
    EXPECT_EQ(calibration.MeasureInternal(), "-1.0");

    calibration.SetMask(0x01);
    calibration.ReadAll();
    EXPECT_EQ(calibration.Cell(1, 1), "???");
    EXPECT_EQ(calibration.Cell(1, 4), "???");
    EXPECT_EQ(calibration.Cell(2, 1), "---");
}

TEST(TrafficText, NamesTheCommand) {
    using D = DeviceFunctions::TraceDirection;
    const std::uint8_t trigger[] = {17, 0, 0, 1, 0x90};
    const std::uint8_t info[] = {0x0A, 0x05, 1, 21};
    // Outgoing bytes are written in hex with a description of the command. Incoming bytes are
    // written as hex only, and a missing reply gets its own text.
    EXPECT_EQ(TrafficText(D::Out, trigger, 5),
              "> 11 00 00 01 90   parameter 17 (start trigger, 1/10 °C)");
    EXPECT_EQ(TrafficText(D::In, info, 4), "< 0A 05 01 15");
    EXPECT_EQ(TrafficText(D::NoReply, nullptr, 0), "<  (no reply within 1.5 s)");
}

} // namespace
