/*
 * Exercises SimulatedDevice through DeviceFunctions the way the program drives a logger, checking
 * its temperature curves, parameters, memory records, adjustment points and environment
 * configuration. The fixture gives the device and the functions one clock, the member now, which
 * only the test moves, so a curve's value at a given second can be read exactly. start must run
 * before any other call, since it creates both objects and starts the processor with ProgReset
 * then ProgStart.
 */
#include "driver/device_functions.h"
#include "driver/simulated_device.h"
#include "driver_test_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zolt3;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Words are signed tenths, so 0xFFCE gives -5.0 and 250 gives 25.0.
double celsius(std::uint16_t word) {
    return std::int16_t(word) / 10.0;
}

// A simulated device on a clock the test moves by hand, started as the program does.
class SimulatedDeviceTest : public ::testing::Test {
protected:
    void start(SimulatedDevice::Config c = {}) {
        config = c;
        // Both lambdas read the same member now, so advancing it moves the device's curves and the
        // functions' waits together.
        device = std::make_unique<SimulatedDevice>(c, [this] { return now; });
        f = std::make_unique<DeviceFunctions>(*device, [this] { return now; });
        f->ProgReset();
        ASSERT_EQ(f->ProgStart(), 1);
    }
    // Returns the value ReadSimple stored (0 on failure) and, when ok is given, the call's result.
    std::uint32_t param(std::uint8_t index, std::uint16_t* ok = nullptr) {
        std::uint32_t v = 0;
        const auto r = f->ReadSimple(index, v);
        if (ok) *ok = r;
        return v;
    }

    std::chrono::steady_clock::time_point now{};
    SimulatedDevice::Config config;
    std::unique_ptr<SimulatedDevice> device;
    std::unique_ptr<DeviceFunctions> f;
};

TEST_F(SimulatedDeviceTest, DefaultMeasurementHeatsAndCools) {
    start();
    // Mask 0x0F, status 1 and version 21, packed as version << 16 | status << 8 | mask.
    EXPECT_EQ(f->GetInfo(), 0x0F | 1u << 8 | 21u << 16);
    std::array<double, 4> atStart{}, heated{}, cooled{};
    ASSERT_EQ(f->ReadTemp(), 1);
    for (int c = 0; c < 4; ++c)
        atStart[c] = celsius(f->GetTemp(c + 1));
    // Readings are taken at 0 s, 590 s and 990 s: at start, heated and cooled.
    now += seconds(590);
    ASSERT_EQ(f->ReadTemp(), 1);
    for (int c = 0; c < 4; ++c)
        heated[c] = celsius(f->GetTemp(c + 1));
    now += seconds(400);
    ASSERT_EQ(f->ReadTemp(), 1);
    for (int c = 0; c < 4; ++c)
        cooled[c] = celsius(f->GetTemp(c + 1));
    for (int c = 0; c < 4; ++c) {
        // The default channels start 0.4 degrees apart from 21.0.
        EXPECT_NEAR(atStart[c], 21.0 + 0.4 * c, 0.3) << c;
        EXPECT_GT(heated[c], 55.0) << c;
        EXPECT_LT(heated[c], 100.0) << c;
        EXPECT_LT(cooled[c], heated[c] - 20) << c;
        EXPECT_GT(cooled[c], atStart[c] - 0.5) << c;
    }
    // Absent channels read 0; the eighth value is the internal temperature.
    for (int c = 5; c <= 7; ++c)
        EXPECT_EQ(f->GetTemp(c), 0) << c;
    EXPECT_NEAR(celsius(f->GetTemp(8)), 28.5, 0.1);
    EXPECT_EQ(f->GetTemp(0), f->GetTemp(8));
    EXPECT_EQ(f->GetTemp(-2), 1);
}

TEST_F(SimulatedDeviceTest, CommandsNeedARunningProcessorAndTheBulkInterface) {
    start();
    // After ProgReset, commands fail, and parameter reads report the failure through ok. Writing 0
    // to ControlRegister restarts the processor, but with alternate setting 0 commands still fail
    // until SetInterface(0, 1). Other interfaces and settings are refused.
    f->ProgReset();
    EXPECT_EQ(f->ReadTemp(), 0);
    std::uint16_t ok = 1;
    EXPECT_EQ(param(20, &ok), 0u);
    EXPECT_EQ(ok, 0);
    f->WrRAM(SimulatedDevice::ControlRegister, 0);
    f->SetInterface(0, 0);
    EXPECT_EQ(f->ReadTemp(), 0);
    EXPECT_EQ(f->SetInterface(0, 1), 1);
    EXPECT_EQ(f->ReadTemp(), 1);
    EXPECT_EQ(f->SetInterface(1, 0), 0);
    EXPECT_EQ(f->SetInterface(0, 2), 0);
}

TEST_F(SimulatedDeviceTest, Parameters) {
    SimulatedDevice::Config c;
    c.records = 1234;
    c.interval = 7;
    // -1 stored as serialNumber comes back as 0xFFFFFFFF, which casts back to -1.
    c.serialNumber = -1;
    start(c);
    std::uint16_t ok = 0;
    EXPECT_EQ(param(12, &ok), 1234u);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(param(15), 7u);
    EXPECT_EQ(std::int32_t(param(20)), -1);
    f->WriteSimple(13, 3);
    f->WriteSimple(17, std::uint32_t(-25));
    EXPECT_EQ(device->nextInterval(), 3u);
    EXPECT_EQ(std::int32_t(device->triggerValue()), -25);
    // Parameter 13 can be written but not read: the read fails and stores 0.
    EXPECT_EQ(param(13, &ok), 0u) << "write-only";
    EXPECT_EQ(ok, 0);
    // Reading a read-only parameter does not change it, whatever is sent along.
    std::uint32_t v = 99;
    f->ReadSimple(15, v);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(param(15), 7u);
    EXPECT_EQ(param(30, &ok), 0u);
    EXPECT_EQ(ok, 0);
}

TEST_F(SimulatedDeviceTest, MemoryRecordsFollowTheCurvesAndEnd) {
    SimulatedDevice::Config c;
    c.records = 5;
    // Record k is expected at k * 60 seconds on the curves, and the tolerance adds 0.051 for
    // rounding to tenths.
    c.interval = 120;     // 60 s
    c.channelMask = 0x0B; // channels 1, 2, 4
    start(c);
    ASSERT_EQ(param(12), 5u);
    for (std::uint32_t k = 0; k < 5; ++k) {
        ASSERT_EQ(f->ReadMemTemp(), 1) << k;
        EXPECT_EQ(f->GetTemp(-2), 1);
        for (int ch : {1, 2, 4}) {
            EXPECT_NEAR(celsius(f->GetTemp(ch)), device->curveTemperature(ch - 1, k * 60.0),
                        c.noise + 0.051)
                << k << "/" << ch;
        }
        EXPECT_EQ(f->GetTemp(3), 0);
        EXPECT_NEAR(celsius(f->GetTemp(-1)), 28.5, 0.1);
    }
    // Past the last record: an empty record with status 0.
    EXPECT_EQ(f->ReadMemTemp(), 1);
    EXPECT_EQ(f->GetTemp(-2), 0);
    EXPECT_EQ(f->GetTemp(1), 0);
    // Asking for the count again starts over.
    param(12);
    ASSERT_EQ(f->ReadMemTemp(), 1);
    EXPECT_NEAR(celsius(f->GetTemp(1)), device->curveTemperature(0, 0), c.noise + 0.051);

    SimulatedDevice::Config online = c;
    online.model = 10;
    // A model 10 device is built without running firmware.
    SimulatedDevice withoutMemory(online);
    EXPECT_FALSE(withoutMemory.firmwareRunning());
}

TEST_F(SimulatedDeviceTest, AdjustmentIsStoredAppliedAndCleared) {
    SimulatedDevice::Config c;
    c.noise = 0;
    // Channel 3 rises linearly from 20.0 at 0 s to 120.0 at 1000 s with no noise, so each reading
    // is exact.
    c.curves[2] = {{0, 20.0}, {1000, 120.0}};
    start(c);
    DeviceFunctions::AdjustData data;
    ASSERT_TRUE(f->ReadAdjustData(3, data));
    EXPECT_EQ(data.referenceLow, 0);

    // Each point message is the command, the channel and a big-endian reference in tenths. The
    // device takes the measured side from the curve at that moment: 200 at 0 s and 1200 at 1000 s.
    const std::uint8_t low[] = {0x02, 3, 0x00, 200}; // reference 20.0 °C at 20.0 measured
    f->EP2Out(low, 4);
    now += seconds(1000);
    const std::uint8_t high[] = {0x03, 3, 0x03, 0xE8}; // reference 100.0 °C at 120.0 measured
    f->EP2Out(high, 4);
    ASSERT_TRUE(f->ReadAdjustData(3, data));
    EXPECT_EQ(data.measuredLow, 200);
    EXPECT_EQ(data.referenceLow, 200);
    EXPECT_EQ(data.measuredHigh, 1200);
    EXPECT_EQ(data.referenceHigh, 1000);

    now -= seconds(500); // the curve reads 70.0 °C here
    // At 500 s, the raw 700 maps through the two points as 200 + (700 - 200) * (1000 - 200) /
    // (1200 - 200) = 600.
    ASSERT_EQ(f->ReadTemp(), 1);
    EXPECT_EQ(f->GetTemp(3), 600);

    const std::uint8_t clear[] = {0x06};
    // 0x06 clears the points, so the raw 700 comes back.
    f->EP2Out(clear, 1);
    ASSERT_TRUE(f->ReadAdjustData(3, data));
    EXPECT_EQ(data.measuredHigh, 0);
    ASSERT_EQ(f->ReadTemp(), 1);
    EXPECT_EQ(f->GetTemp(3), 700);
}

TEST(SimulatedDeviceConfig, ReadsTheEnvironmentAndKeepsDefaultsForBadValues) {
    const char* names[] = {"ZOLT3_SIM_MODEL",    "ZOLT3_SIM_CHANNELS", "ZOLT3_SIM_RECORDS",
                           "ZOLT3_SIM_INTERVAL", "ZOLT3_SIM_SERIAL",   "ZOLT3_SIM_VERSION",
                           "ZOLT3_SIM_NOISE",    "ZOLT3_SIM_CURVE2",   "ZOLT3_SIM_CURVE3",
                           "ZOLT3_SIM_INTERNAL", "ZOLT3_SIM_PROFILE"};
    const auto clearAll = [&] {
        for (const char* n : names)
            qunsetenv(n);
    };
    clearAll();
    // Every value here is valid: "318.10" yields model 10, the mask may be given in hex, and the
    // curve may contain spaces.
    qputenv("ZOLT3_SIM_MODEL", "318.10");
    qputenv("ZOLT3_SIM_CHANNELS", "0x83");
    qputenv("ZOLT3_SIM_RECORDS", "100000");
    qputenv("ZOLT3_SIM_INTERVAL", "1201");
    qputenv("ZOLT3_SIM_SERIAL", "-1");
    qputenv("ZOLT3_SIM_NOISE", "0");
    qputenv("ZOLT3_SIM_CURVE2", "0:20, 60:80.5,120:-5");
    qputenv("ZOLT3_SIM_INTERNAL", "31.5");
    qputenv("ZOLT3_SIM_PROFILE", "Freezer");
    QStringList problems;
    auto c = SimulatedDevice::Config::fromEnvironment(&problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(' ').toStdString();
    EXPECT_EQ(c.model, 10);
    EXPECT_EQ(c.channelMask, 0x83);
    EXPECT_EQ(c.records, 100000u);
    EXPECT_EQ(c.interval, 1201u);
    EXPECT_EQ(c.serialNumber, -1);
    EXPECT_EQ(c.noise, 0.0);
    EXPECT_EQ(c.internalTemperature, 31.5);
    SimulatedDevice device(c);
    // Curve 2 interpolates linearly between points: at 30 s, halfway from 20 to 80.5, it gives
    // 50.25. After the last point it holds -5, and before the first it holds 20.
    EXPECT_DOUBLE_EQ(device.curveTemperature(1, 30), 50.25);
    EXPECT_DOUBLE_EQ(device.curveTemperature(1, 500), -5);
    EXPECT_DOUBLE_EQ(device.curveTemperature(1, -1), 20);
    // The freezer profile: channels without a curve of their own cool below zero, each
    // towards its own set point, and warm back.
    EXPECT_TRUE(c.freezer);
    EXPECT_DOUBLE_EQ(device.curveTemperature(0, 0), 21.0);
    EXPECT_LT(device.curveTemperature(0, 590), -17.9);
    EXPECT_GT(device.curveTemperature(0, 590), -18.0);
    EXPECT_LT(device.curveTemperature(3, 680), -20.9);
    EXPECT_GT(device.curveTemperature(0, 1190), 15.0) << "warmed back";

    clearAll();
    const SimulatedDevice::Config defaults;
    // Six bad values give one problem each, and every one leaves its default in place. CURVE3
    // fails because its times go backwards.
    qputenv("ZOLT3_SIM_MODEL", "12");
    qputenv("ZOLT3_SIM_CHANNELS", "256");
    qputenv("ZOLT3_SIM_RECORDS", "many");
    qputenv("ZOLT3_SIM_VERSION", "-1");
    qputenv("ZOLT3_SIM_CURVE3", "10:20,5:30");
    qputenv("ZOLT3_SIM_PROFILE", "arctic");
    problems.clear();
    c = SimulatedDevice::Config::fromEnvironment(&problems);
    EXPECT_EQ(problems.size(), 6);
    EXPECT_EQ(c.freezer, defaults.freezer);
    EXPECT_EQ(c.model, defaults.model);
    EXPECT_EQ(c.channelMask, defaults.channelMask);
    EXPECT_EQ(c.records, defaults.records);
    EXPECT_EQ(c.version, defaults.version);
    EXPECT_TRUE(c.curves[2].empty());
    // Clears the variables again so later tests start from the defaults.
    clearAll();
}

TEST(SimulatedDeviceNoise, IsSmallAndReproducible) {
    SimulatedDevice::Config c;
    c.records = 200;
    c.curves[0] = {{0, 50.0}};
    std::vector<std::uint16_t> first, second;
    // Two devices with the same configuration must give the same 200 readings, so the noise
    // repeats from construction.
    for (auto* out : {&first, &second}) {
        SimulatedDevice device(c);
        DeviceFunctions f(device);
        f.ProgStart();
        std::uint32_t n = 0;
        f.ReadSimple(12, n);
        for (std::uint32_t k = 0; k < n; ++k) {
            f.ReadMemTemp();
            out->push_back(f.GetTemp(1));
        }
    }
    EXPECT_EQ(first, second);
    const auto [lo, hi] = std::minmax_element(first.begin(), first.end());
    // A constant 50.0 curve stays within 49.8 to 50.2 but does vary.
    EXPECT_GE(*lo, 498);
    EXPECT_LE(*hi, 502);
    EXPECT_LT(*lo, *hi);
}

} // namespace
