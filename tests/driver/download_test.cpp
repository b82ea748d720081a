/*
 * Runs DeviceFunctions' Intel HEX and binary downloads against a recording transport, the
 * simulated device, or a simulated device that corrupts one address on read-back. A download
 * parses the whole file first, writes each record into device RAM with block writes, then reads it
 * back with vendor reads to compare. A bad file or a mismatch ends the download with 0 and one
 * message box. RecordedMessageBoxes catches those boxes so each test can check their caption and
 * text.
 */
#include "driver/device_functions.h"
#include "driver/recording_transport.h"
#include "driver/simulated_device.h"
#include "driver_test_support.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolt3;
using Op = RecordingTransport::Op;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Device RAM that reads one address back wrong.
class CorruptingDevice : public SimulatedDevice {
public:
    explicit CorruptingDevice(std::uint16_t faulty) : faulty_(faulty) {}
    // Lets the simulated RAM answer first, then flips bit 0x40 of the faulty byte in any
    // device-to-host read whose range covers it. Reading 16 bytes from 0x10 with faulty_ 0x10
    // turns reply[0] from 0x10 into 0x50.
    bool VendorRequest(const VendorRequestRecord& record, std::uint8_t* reply) override {
        const bool ok = SimulatedDevice::VendorRequest(record, reply);
        if (record.direction == VendorRequestRecord::DeviceToHost && faulty_ >= record.value &&
            faulty_ < record.value + record.length) {
            reply[faulty_ - record.value] ^= 0x40;
        }
        return ok;
    }

private:
    std::uint16_t faulty_;
};

// An Intel HEX data record with its checksum.
QByteArray record(std::uint16_t address, const Bytes& data, std::uint8_t type = 0) {
    // Count, address (high byte first) and type lead the data. The last byte makes the whole
    // record sum to 0 mod 256, so {2, 1, 0} at address 0 sums to 3 + 2 + 1 = 6 and gets checksum
    // 0xFA.
    Bytes all{std::uint8_t(data.size()), std::uint8_t(address >> 8), std::uint8_t(address), type};
    all.insert(all.end(), data.begin(), data.end());
    int sum = 0;
    for (auto b : all)
        sum += b;
    all.push_back(std::uint8_t(-sum));
    QByteArray line(":");
    for (auto b : all)
        line += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    return line + '\n';
}

const QByteArray endRecord = ":00000001FF\n";

class DownloadTest : public ::testing::Test {
protected:
    // Writes content into the temporary directory and returns the full path. The file is closed
    // when the QFile goes out of scope.
    QString write(const QByteArray& content, const QString& name = QStringLiteral("image.hex")) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QTemporaryDir dir;
    RecordedMessageBoxes boxes;
};

TEST_F(DownloadTest, OneRecordIsWrittenAndReadBack) {
    RecordingTransport transport;
    DeviceFunctions f(transport);
    // The queued reply is the read-back of the three written bytes, so verification passes.
    transport.vendorReply({0x02, 0x01, 0x00});
    EXPECT_EQ(f.DownloadIntelHex(write(":03000000020100FA\n:00000001FF\n")), 1u);
    EXPECT_TRUE(boxes.shown.empty());
    const auto writes = transport.requests(Op::RamBlockWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].input, (Bytes{0, 0}));
    EXPECT_EQ(writes[0].data, (Bytes{0x02, 0x01, 0x00}));
    const auto reads = transport.requests(Op::Vendor);
    ASSERT_EQ(reads.size(), 1u);
    // The verify read covers the whole record: address 0, length 3, direction 1.
    EXPECT_EQ(reads[0].input, (Bytes{0xA0, 0, 0, 0, 0, 0, 3, 0, 1, 0}));
}

// Each case corrupts one address of a 32-byte image split into two 16-byte records. The message
// names the first differing address as four lowercase hex digits. For 0x10, a second line lists
// bytes 0x0E to 0x10 as sent and as read, the last read as 0x10 ^ 0x40 = 0x50.
TEST_F(DownloadTest, VerifyErrorsNameTheFirstDifference) {
    struct Case {
        std::uint16_t faulty;
        QString text;
    } cases[] = {
        {2, QStringLiteral("Verify Error :0002\n")},
        {0x10, QStringLiteral("Verify Error :0010\nOut=0e,0f,10/ In=0e,0f,50\n")},
    };
    Bytes image;
    for (int i = 0; i < 0x20; ++i)
        image.push_back(std::uint8_t(i));
    const QString path = write(record(0, Bytes(image.begin(), image.begin() + 16)) +
                               record(16, Bytes(image.begin() + 16, image.end())) + endRecord);
    for (const Case& c : cases) {
        boxes.shown.clear();
        CorruptingDevice device(c.faulty);
        DeviceFunctions f(device);
        EXPECT_EQ(f.DownloadIntelHex(path), 0u);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Vantic ZOLT III"));
        EXPECT_EQ(boxes.shown[0].text, c.text);
    }
}

TEST_F(DownloadTest, WithoutADeviceEvenZeroBytesFailVerification) {
    RecordingTransport transport; // no replies: nothing comes back
    DeviceFunctions f(transport);
    EXPECT_EQ(f.DownloadIntelHex(write(record(0, {0x00, 0x00}) + endRecord)), 0u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // With no reply, the read-back does not count as matching, even though the image is all zero.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Verify Error :0000\n"));
}

TEST_F(DownloadTest, BadFilesEndTheDownloadBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        QByteArray content;
        const char* fragment;
    } cases[] = {
        {"address at the end of RAM", record(0x2000, {1}) + endRecord, "außerhalb"},
        {"record crossing the end", record(0x1FFE, {1, 2, 3}) + endRecord, "außerhalb"},
        {"linear base address", record(0, {0x00, 0x01}, 4) + record(0, {1}) + endRecord,
         "außerhalb"},
        {"no colon", "03000000020100FA\n" + endRecord, "Zeile 1"},
        {"truncated", record(0, {1, 2}) + ":0300000002\n" + endRecord, "Zeile 2"},
        {"lower case", ":0a010000758160e4901fb9f080fee5\n" + endRecord, "Zeile 1"},
        {"count too large", ":05000000020100FA\n" + endRecord, "Zeile 1"},
        {"checksum", ":03000000020100FB\n" + endRecord, "Prüfsumme"},
        {"unknown type", record(0, {1}, 7) + endRecord, "Zeile 1"},
        {"no end record", record(0, {1, 2, 3}), "Ende-Datensatz"},
        {"only the end record", endRecord, "keine Daten"},
        {"empty file", "", "Ende-Datensatz"},
    };
    // For every bad file nothing reaches the transport, the download buffer is unchanged, and one
    // box names the file and contains the case's fragment. A type-4 record with a nonzero base
    // counts as outside RAM, while one with base 0 passes in HarmlessVariantsAreAccepted.
    for (const Case& c : cases) {
        boxes.shown.clear();
        RecordingTransport transport;
        DeviceFunctions f(transport);
        const auto before = f.downloadBuffer();
        EXPECT_EQ(f.DownloadIntelHex(write(c.content)), 0u) << c.what;
        EXPECT_TRUE(transport.requests().empty()) << c.what;
        EXPECT_EQ(f.downloadBuffer(), before) << c.what;
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.fragment)))
            << c.what << ": " << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("image.hex"))) << c.what;
    }

    boxes.shown.clear();
    RecordingTransport transport;
    DeviceFunctions f(transport);
    const QString missing = dir.filePath(QStringLiteral("missing.hex"));
    EXPECT_EQ(f.DownloadIntelHex(missing), 0u);
    EXPECT_TRUE(transport.requests().empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    // A missing file gets its own message, which carries the full path.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Datei %1 nicht gefunden").arg(missing));
}

TEST_F(DownloadTest, HarmlessVariantsAreAccepted) {
    SimulatedDevice device;
    DeviceFunctions f(device);
    // CR LF, blank lines, a base address of 0, a start address, trailing text after the end.
    const QByteArray content = "\r\n" + record(0, {0, 0}, 4).replace("\n", "\r\n") +
                               record(0x0100, {0xAA, 0xBB}) + "\n" + record(0, {0, 0, 1, 0}, 5) +
                               endRecord + "garbage after the end\n";
    // Only the data record reaches RAM, so 0x0101 reads back 0xBB.
    EXPECT_EQ(f.DownloadIntelHex(write(content)), 1u);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(f.RdRAM(0x0101), 0xBB);
}

// Model 10 starts with no firmware: its status byte is 0 until the shipped image is downloaded and
// started. After that the status is 1 and the mask equals the configured one. The 500 ms clock
// lets GetInfo's wait end without sleeping.
TEST_F(DownloadTest, TheShippedFirmwareStartsTheModelWithoutFirmware) {
    SimulatedDevice::Config config;
    config.model = 10;
    SimulatedDevice device(config);
    SteppingClock clock(std::chrono::milliseconds(500));
    DeviceFunctions f(device, [&clock] { return clock(); });
    f.ProgReset();
    f.ProgStart();
    EXPECT_EQ(f.GetInfo() >> 8 & 0xFF, 0u) << "answers without firmware";

    const QString image = QCoreApplication::applicationDirPath() + QStringLiteral("/Zolt3.hex");
    ASSERT_TRUE(QFile::exists(image)) << "the build puts Zolt3.hex beside the programs";
    f.ProgReset();
    EXPECT_EQ(f.DownloadIntelHex(image), 1u);
    EXPECT_TRUE(boxes.shown.empty());
    f.ProgStart();
    EXPECT_TRUE(device.firmwareRunning());
    const std::uint32_t info = f.GetInfo();
    EXPECT_EQ(info >> 8 & 0xFF, 1u);
    EXPECT_EQ(info & 0xFF, config.channelMask);
}

TEST_F(DownloadTest, DownloadBin) {
    Bytes content;
    // Each byte is i * 7 truncated to 8 bits, so address 299 holds 2093 mod 256 = 0x2D.
    for (int i = 0; i < 300; ++i)
        content.push_back(std::uint8_t(i * 7));
    const QString path =
        write(QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size())),
              QStringLiteral("image.bin"));
    {
        SimulatedDevice device;
        DeviceFunctions f(device);
        f.DownloadBin(path);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Download OK\n"));
        EXPECT_EQ(f.RdRAM(299), std::uint8_t(299 * 7));
    }
    {
        boxes.shown.clear();
        CorruptingDevice device(0x12B);
        DeviceFunctions f(device);
        f.DownloadBin(path);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // 0x12B is 299, the last byte, and the binary download prints the address in lowercase.
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Download Verify Error :012b\n"));
    }
    // A missing file and an 8193-byte file are both refused before any request is sent.
    for (const QString& bad : {dir.filePath(QStringLiteral("missing.bin")),
                               write(QByteArray(8193, '\x01'), QStringLiteral("large.bin"))}) {
        boxes.shown.clear();
        RecordingTransport transport;
        DeviceFunctions f(transport);
        f.DownloadBin(bad);
        EXPECT_TRUE(transport.requests().empty()) << bad.toStdString();
        ASSERT_EQ(boxes.shown.size(), 1u) << bad.toStdString();
        EXPECT_NE(boxes.shown[0].text.toStdString(), "Download OK\n");
    }
}

} // namespace
