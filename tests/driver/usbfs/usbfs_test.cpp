// LibusbTransport against an emulated device: umockdev stands in for usbfs, and the
// ioctl handler below plays the device's side of every request, backed by the
// simulated firmware. The requests are recorded field by field.

// GLib before Qt: GLib uses "signals" as a name, which Qt defines as a keyword.
#include <umockdev.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include "driver/device_functions.h"
#include "driver/libusb_transport.h"
#include "driver/message_box.h"
#include "driver/simulated_device.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace zolt3;

namespace {

constexpr const char* PreloadLibrary = "libumockdev-preload.so.0";
constexpr const char* ReexecMarker = "ZOLT3_USBFS_TEST_PRELOADED";

// The emulation needs umockdev's preload library from the start of the process, as
// umockdev-wrapper would give it; start over with it when it is missing.
__attribute__((constructor)) void reexecWithPreload(int, char** argv, char**) {
    // Runs before main because of the constructor attribute, so the exec below replaces the
    // process before any test or GLib state exists.
    const char* preload = std::getenv("LD_PRELOAD");
    // Returns when the process was already restarted once, even if the preload then failed to
    // load, which would otherwise loop forever; also returns when LD_PRELOAD already names
    // umockdev, as under umockdev-wrapper.
    if (std::getenv(ReexecMarker) || (preload && std::strstr(preload, "libumockdev-preload"))) {
        return;
    }
    std::string value = PreloadLibrary;
    // Any libraries already preloaded are kept, after umockdev's, so they still load in the
    // restarted process.
    if (preload && *preload) value += std::string(":") + preload;
    // Set before the exec so the new image inherits both variables through the environment that
    // execv passes on.
    setenv(ReexecMarker, "1", 1);
    setenv("LD_PRELOAD", value.c_str(), 1);
    // On success execv never returns and the same binary starts again with the same arguments; on
    // failure control falls through, and SetUp finds no mock environment.
    execv("/proc/self/exe", argv);
    // Could not start over: the tests report themselves skipped.
}

// One recorded request. Which fields are filled depends on the request: SETINTERFACE fills the
// interface pair, CLEAR_HALT the endpoint, SUBMITURB the type, endpoint, setup fields and data.
// type stays -1 for the others.
struct Seen {
    unsigned long request = 0;
    int type = -1;         // URB type (2 control, 3 bulk)
    unsigned endpoint = 0; // URB endpoint, or the endpoint of a clear-halt
    std::uint8_t requestType = 0, bRequest = 0;
    std::uint16_t value = 0, index = 0, length = 0; // control setup, or bulk buffer length
    std::vector<std::uint8_t> data;                 // bytes sent, or bytes returned
    unsigned interfaceNumber = 0, alternateSetting = 0;
};

// The device's side of usbfs. Runs on umockdev's worker thread while the caller waits
// in its ioctl; client memory is the test's own, so it is written directly.
class EmulatedDevice {
public:
    // noise is set to 0 before the simulated firmware is built.
    EmulatedDevice() {
        SimulatedDevice::Config config;
        config.noise = 0;
        device_ = std::make_unique<SimulatedDevice>(config);
    }

    // Returned as a copy under the lock, because handle appends to seen_ from umockdev's worker
    // thread while the test thread reads.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void clearSeen() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }
    // Read the ready byte as 0 this many times more before the truth.
    void holdReady(int polls) {
        std::lock_guard lock(mutex_);
        holdReady_ = polls;
    }
    // After this many more URBs every request fails as if the cable was pulled.
    void unplugAfter(int urbs) {
        std::lock_guard lock(mutex_);
        unplugAfter_ = urbs;
    }

    // Holds the lock for the whole request so seen_, done_ and both counters change together with
    // the test thread's calls. Each handled case completes the client with a result and errno and
    // returns TRUE; FALSE leaves the request unhandled here.
    gboolean handle(UMockdevIoctlClient* client) {
        std::lock_guard lock(mutex_);
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        // arg->data holds the ioctl's pointer argument; the address it holds is in this same
        // process, so the cases below read and write through it directly.
        void* argPointer = *reinterpret_cast<void**>(arg->data);
        // Unplugged: URBs already given back can still be reaped, as the kernel allows
        // (USBDEVFS_CAP_REAP_AFTER_DISCONNECT); everything else fails.
        const bool reap = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
        // Example with unplugAfter(1): the next SUBMITURB passes and drops the count to 0; the
        // reap of that URB still succeeds because done_ holds it, and every later request fails
        // with ENODEV.
        if (unplugAfter_ == 0 && !(reap && !done_.empty())) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        switch (request) {
        // REAP_AFTER_DISCONNECT is announced to match the reap rule above.
        case USBDEVFS_GET_CAPABILITIES:
            *static_cast<std::uint32_t*>(argPointer) = USBDEVFS_CAP_BULK_CONTINUATION |
                                                       USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                                       USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        // Accepted without a record, so the ProgStart test counts only the set-interface, the
        // clear-halts and the URBs.
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        // Recorded before the device is asked, so a refused selection still shows in seen().
        case USBDEVFS_SETINTERFACE: {
            const auto* s = static_cast<usbdevfs_setinterface*>(argPointer);
            Seen r;
            r.request = request;
            r.interfaceNumber = s->interface;
            r.alternateSetting = s->altsetting;
            seen_.push_back(r);
            const bool ok =
                device_->SelectInterface(std::uint8_t(s->interface), std::uint8_t(s->altsetting));
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EINVAL);
            return TRUE;
        }
        case USBDEVFS_CLEAR_HALT: {
            Seen r;
            r.request = request;
            // The argument is a pointer to the endpoint number.
            r.endpoint = *static_cast<unsigned*>(argPointer);
            seen_.push_back(r);
            // 0x82 maps to pipe 1, the pipe that bulk reads use in submit; any other endpoint maps
            // to pipe 2, the pipe of bulk writes.
            const bool ok = device_->ResetPipe(r.endpoint == 0x82 ? 1 : 2);
            umockdev_ioctl_client_complete(client, ok ? 0 : -1, ok ? 0 : EINVAL);
            return TRUE;
        }
        case USBDEVFS_SUBMITURB:
            // Decremented before submit, so the URB that brings the count to 0 still goes through
            // completely.
            if (unplugAfter_ > 0) --unplugAfter_;
            // submit finishes the URB at once and queues it in done_, so the next reap returns it
            // without waiting.
            submit(static_cast<usbdevfs_urb*>(argPointer));
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            // Every URB is already finished when it is submitted, so the blocking and the
            // non-blocking reap behave alike: EAGAIN when nothing is queued, else the oldest URB
            // first.
            if (done_.empty()) {
                umockdev_ioctl_client_complete(client, -1, EAGAIN);
            } else {
                *static_cast<void**>(argPointer) = done_.front();
                done_.pop_front();
                umockdev_ioctl_client_complete(client, 0, 0);
            }
            return TRUE;
        case USBDEVFS_DISCARDURB: {
            // Only URBs still waiting to be reaped can be discarded; once removed they are never
            // reaped.
            const auto it = std::find(done_.begin(), done_.end(), argPointer);
            if (it == done_.end()) {
                umockdev_ioctl_client_complete(client, -1, EINVAL);
            } else {
                done_.erase(it);
                umockdev_ioctl_client_complete(client, 0, 0);
            }
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

private:
    // Decodes a URB, runs it against the simulated device, records what was sent or returned, and
    // sets actual_length and status as usbfs would, with -EPIPE for a failed transfer.
    void submit(usbdevfs_urb* urb) {
        auto* buffer = static_cast<std::uint8_t*>(urb->buffer);
        Seen r;
        r.request = USBDEVFS_SUBMITURB;
        r.type = urb->type;
        r.endpoint = urb->endpoint;
        bool ok = false;
        int actual = 0;
        // A control URB carries the 8-byte setup packet at the start of its buffer, 16-bit fields
        // little-endian: bytes 0x92 0x7F at offsets 2 and 3 give value 0x7F92. The payload follows
        // it.
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            r.requestType = buffer[0];
            r.bRequest = buffer[1];
            r.value = std::uint16_t(buffer[2] | buffer[3] << 8);
            r.index = std::uint16_t(buffer[4] | buffer[5] << 8);
            r.length = std::uint16_t(buffer[6] | buffer[7] << 8);
            std::uint8_t* payload = buffer + 8;
            // 0x40 is a vendor request from host to device. A single byte goes through writeByte;
            // a longer payload is a RAM block written at address value. Every other request type
            // is served as a device-to-host read.
            if (r.requestType == 0x40) {
                r.data.assign(payload, payload + r.length);
                ok = r.length == 1 ? writeByte(r, payload[0])
                                   : device_->RamBlockWrite(r.value, payload, r.length);
            } else {
                VendorRequestRecord record;
                record.request = r.bRequest;
                record.value = r.value;
                record.length = r.length;
                record.direction = VendorRequestRecord::DeviceToHost;
                ok = device_->VendorRequest(record, payload);
                // holdReady(3) makes three successful ready reads return 0, so a caller polling
                // for it needs four reads, as the GetInfo test expects.
                if (ok && r.value == SimulatedDevice::ReadyByte && holdReady_ > 0) {
                    --holdReady_;
                    payload[0] = 0;
                }
                // Recorded after the override, so seen() shows what the host actually received.
                r.data.assign(payload, payload + r.length);
            }
            actual = ok ? r.length : 0;
        } else {
            // The recorded length keeps only 16 bits of the buffer length.
            r.length = std::uint16_t(urb->buffer_length);
            // 0x02 is the OUT endpoint: the bytes are recorded before they are written to pipe 2.
            // Any other endpoint is read from pipe 1, and the data is recorded only when the read
            // succeeded.
            if (urb->endpoint == 0x02) {
                r.data.assign(buffer, buffer + urb->buffer_length);
                ok = device_->BulkWrite(2, buffer, std::size_t(urb->buffer_length));
            } else {
                ok = device_->BulkRead(1, buffer, std::size_t(urb->buffer_length));
                if (ok) r.data.assign(buffer, buffer + urb->buffer_length);
            }
            actual = ok ? urb->buffer_length : 0;
        }
        seen_.push_back(std::move(r));
        urb->actual_length = actual;
        urb->status = ok ? 0 : -EPIPE;
        done_.push_back(urb);
    }

    bool writeByte(const Seen& r, std::uint8_t byte) {
        VendorRequestRecord record;
        record.request = r.bRequest;
        record.value = r.value;
        record.length = 1;
        // The single byte travels in the record itself, so no buffer is passed.
        record.data = byte;
        return device_->VendorRequest(record, nullptr);
    }

    std::mutex mutex_;
    std::unique_ptr<SimulatedDevice> device_;
    std::vector<Seen> seen_;
    // Finished URBs awaiting reap, in submission order.
    std::deque<void*> done_;
    int holdReady_ = 0;
    int unplugAfter_ = -1;
};

// Signal trampoline: the user data is the EmulatedDevice registered in SetUp.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer device) {
    return static_cast<EmulatedDevice*>(device)->handle(client);
}

// Messages of the library go nowhere here; the tests look at requests and results.
class QuietMessages : public MessageBox {
public:
    // Keeps the last text for assertions; confirm declines every question.
    void show(const QString&, const QString& text) override { last = text; }
    bool confirm(const QString&, const QString& text) override {
        last = text;
        return false;
    }
    QString last;
};

class UsbfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testbed_ = umockdev_testbed_new();
        // When skipping, testbed_ is cleared so that TearDown returns early.
        if (!umockdev_in_mock_environment()) {
            g_clear_object(&testbed_);
            GTEST_SKIP() << "umockdev's preload library is not active (" << PreloadLibrary
                         << " could not be loaded); run under umockdev-wrapper";
        }
        handler_ = umockdev_ioctl_base_new();
        // The handler gets the address of the fixture's device member.
        g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(onIoctl), &device);
        // Must match the DEVNAME in the device record added below.
        const char* node = "/dev/bus/usb/001/002";
        ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed_, node, handler_, nullptr));
        // An EZ-USB controller with its unprogrammed ids: interface 0 with alternate
        // setting 1 holding bulk endpoints 0x02 and 0x82.
        ASSERT_TRUE(
            umockdev_testbed_add_from_string(testbed_,
                                             "P: /devices/usb1/1-1\n"
                                             "N: bus/usb/001/002\n"
                                             "E: SUBSYSTEM=usb\n"
                                             "E: DEVTYPE=usb_device\n"
                                             "E: DEVNAME=/dev/bus/usb/001/002\n"
                                             "E: BUSNUM=001\n"
                                             "E: DEVNUM=002\n"
                                             "A: busnum=1\\n\n"
                                             "A: devnum=2\\n\n"
                                             "A: bConfigurationValue=1\\n\n"
                                             "A: speed=12\\n\n"
                                             "H: descriptors=120100020000004047053121010000000001"
                                             "09022900010100803209040000"
                                             "00ff00000009040001"
                                             "02ff000000"
                                             "07050202400000"
                                             "07058202400000\n",
                                             nullptr));
        // Created only after the device record exists, with the transport's default ids.
        transport = std::make_unique<LibusbTransport>(LibusbTransport::DefaultVendorId,
                                                      LibusbTransport::DefaultProductId);
        // The device functions read time from the fixture's clock, so every wait advances by fixed
        // steps instead of real time.
        f = std::make_unique<DeviceFunctions>(*transport, [this] { return clock(); });
        // The previous box is kept for TearDown to restore.
        previousBox_ = setMessageBox(&messages);
    }
    void TearDown() override {
        if (!testbed_) return;
        setMessageBox(previousBox_);
        // f holds a reference to *transport, so it goes first; both go before the testbed that
        // emulates their device.
        f.reset();
        transport.reset();
        g_clear_object(&testbed_);
        g_clear_object(&handler_);
    }

    std::vector<Seen> urbs(int type) {
        std::vector<Seen> out;
        for (const Seen& s : device.seen()) {
            if (s.request == USBDEVFS_SUBMITURB && s.type == type) out.push_back(s);
        }
        return out;
    }

    // Moves on 100 ms per reading so a wait for the ready byte ends after 30 polls.
    std::chrono::steady_clock::time_point clock() { return now_ += std::chrono::milliseconds(100); }
    // The time the device functions have waited on that clock so far.
    std::chrono::milliseconds waited() const {
        // now_ starts at the epoch and moves only through clock(), so this is the total advance:
        // 30 readings give 3000 ms.
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch());
    }

    EmulatedDevice device;
    QuietMessages messages;
    std::unique_ptr<LibusbTransport> transport;
    std::unique_ptr<DeviceFunctions> f;

private:
    UMockdevTestbed* testbed_ = nullptr;
    UMockdevIoctlBase* handler_ = nullptr;
    MessageBox* previousBox_ = nullptr;
    std::chrono::steady_clock::time_point now_{};
};

// Reset first, then clear, so only the download's requests are checked. Writes must cover
// addresses 0 upward without gaps, 64 bytes at most each, before any read-back. The read-back then
// goes in 8-byte steps: 0x0213 = 531 bytes gives 66 reads of 8 and a last one of 3.
TEST_F(UsbfsTest, FirmwareDownloadWritesInBlocksAndReadsBackInEights) {
    const QString image = QCoreApplication::applicationDirPath() + QStringLiteral("/Zolt3.hex");
    f->ProgReset();
    device.clearSeen();
    // On failure the last message-box text is printed with the assertion.
    ASSERT_EQ(f->DownloadIntelHex(image), 1u) << messages.last.toStdString();
    const auto control = urbs(USBDEVFS_URB_TYPE_CONTROL);
    ASSERT_FALSE(control.empty());
    std::size_t written = 0, read = 0;
    for (const Seen& s : control) {
        EXPECT_EQ(s.bRequest, 0xA0);
        EXPECT_EQ(s.index, 0);
        EXPECT_EQ(s.endpoint, 0u);
        if (s.requestType == 0x40) {
            EXPECT_EQ(read, 0u) << "every write comes before the read-back";
            EXPECT_EQ(s.value, written);
            EXPECT_LE(s.length, 64);
            written += s.length;
        } else {
            EXPECT_EQ(s.requestType, 0xC0);
            EXPECT_EQ(s.value, read);
            EXPECT_EQ(s.length, std::min<std::size_t>(8, written - read));
            read += s.length;
        }
    }
    EXPECT_EQ(written, 0x0213u); // up to the last byte of the image
    EXPECT_EQ(read, written);
    EXPECT_TRUE(urbs(USBDEVFS_URB_TYPE_BULK).empty());
}

// ProgStart: a one-byte write of 0 to 0x7F92, then interface 0 alternate setting 1, then the halts
// are cleared on 0x82 and 0x02 in that order.
TEST_F(UsbfsTest, StartReadTempGetInfoAndParameters) {
    f->ProgReset();
    device.clearSeen();
    ASSERT_EQ(f->ProgStart(), 1);
    auto seen = device.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].requestType, 0x40);
    EXPECT_EQ(seen[0].value, 0x7F92);
    EXPECT_EQ(seen[0].data, std::vector<std::uint8_t>{0});
    EXPECT_EQ(seen[1].request, (unsigned long)USBDEVFS_SETINTERFACE);
    EXPECT_EQ(seen[1].interfaceNumber, 0u);
    EXPECT_EQ(seen[1].alternateSetting, 1u);
    EXPECT_EQ(seen[2].request, (unsigned long)USBDEVFS_CLEAR_HALT);
    EXPECT_EQ(seen[2].endpoint, 0x82u);
    EXPECT_EQ(seen[3].request, (unsigned long)USBDEVFS_CLEAR_HALT);
    EXPECT_EQ(seen[3].endpoint, 0x02u);

    device.clearSeen();
    // ReadTemp sends the single command byte 0x01 to 0x02 and reads an 18-byte reply from 0x82.
    ASSERT_EQ(f->ReadTemp(), 1);
    auto bulk = urbs(USBDEVFS_URB_TYPE_BULK);
    ASSERT_EQ(bulk.size(), 2u);
    EXPECT_EQ(bulk[0].endpoint, 0x02u);
    EXPECT_EQ(bulk[0].data, std::vector<std::uint8_t>{0x01});
    EXPECT_EQ(bulk[1].endpoint, 0x82u);
    EXPECT_EQ(bulk[1].length, 18);
    EXPECT_NEAR(std::int16_t(f->GetTemp(1)) / 10.0, 21.0, 1.0);

    device.clearSeen();
    // Three held polls plus the true one give four one-byte ready reads. The expected info packs
    // 0x0F, 1 and 21 into bytes 0, 1 and 2, that is 0x15010F.
    device.holdReady(3);
    EXPECT_EQ(f->GetInfo(), 0x0F | 1u << 8 | 21u << 16);
    const auto polls = urbs(USBDEVFS_URB_TYPE_CONTROL);
    ASSERT_EQ(polls.size(), 4u);
    for (const Seen& s : polls) {
        EXPECT_EQ(s.requestType, 0xC0);
        EXPECT_EQ(s.value, 0x1FB9);
        EXPECT_EQ(s.length, 1);
    }
    bulk = urbs(USBDEVFS_URB_TYPE_BULK);
    ASSERT_EQ(bulk.size(), 2u);
    EXPECT_EQ(bulk[0].data, std::vector<std::uint8_t>{0x0A});
    EXPECT_EQ(bulk[1].endpoint, 0x82u);
    EXPECT_EQ(bulk[1].length, 4);

    device.clearSeen();
    std::uint32_t serial = 0;
    // The 5-byte command is 20 followed by four zeros, and the reply is 5 bytes.
    EXPECT_EQ(f->ReadSimple(20, serial), 1);
    EXPECT_EQ(serial, 104711u);
    bulk = urbs(USBDEVFS_URB_TYPE_BULK);
    ASSERT_EQ(bulk.size(), 2u);
    EXPECT_EQ(bulk[0].data, (std::vector<std::uint8_t>{20, 0, 0, 0, 0}));
    EXPECT_EQ(bulk[1].length, 5);

    device.clearSeen();
    const std::vector<std::uint8_t> block(100, 0x00);
    // 100 bytes go out as a 64-byte URB and then a 36-byte one.
    f->EP2Out(block.data(), 100);
    bulk = urbs(USBDEVFS_URB_TYPE_BULK);
    ASSERT_EQ(bulk.size(), 2u);
    EXPECT_EQ(bulk[0].length, 64);
    EXPECT_EQ(bulk[1].length, 36);
    EXPECT_EQ(bulk[1].endpoint, 0x02u);
}

TEST_F(UsbfsTest, ADeviceThatDisappearsGivesZeros) {
    f->ProgReset();
    ASSERT_EQ(f->ProgStart(), 1);
    ASSERT_EQ(f->ReadTemp(), 1);
    // The command URB is submitted and reaped; the reply URB is refused with ENODEV.
    device.unplugAfter(1); // the command goes out, the reply never comes
    EXPECT_EQ(f->ReadTemp(), 0);
    // Indices outside the channel range are included and must give 0 as well.
    for (int i = -2; i <= 8; ++i)
        EXPECT_EQ(f->GetTemp(i), 0) << i;
    EXPECT_EQ(f->ReadMemTemp(), 0);
    std::uint32_t value = 5;
    // The output starts at 5 so the test shows that a failed read zeroes it.
    EXPECT_EQ(f->ReadSimple(12, value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(f->RdRAM(0x1FB9), 0);
    EXPECT_EQ(f->ProgStart(), 0);
    EXPECT_EQ(f->GetInfo() & 0xFFFF, 0xFFu);
    EXPECT_EQ(
        f->DownloadIntelHex(QCoreApplication::applicationDirPath() + QStringLiteral("/Zolt3.hex")),
        0u);
    // The read-back fails on the first address, which the message names.
    EXPECT_TRUE(messages.last.startsWith(QStringLiteral("Verify Error :0000")));
}

// The cable pulled at every request of a sample and of a parameter read: nothing waits for
// a device that is gone, the requests before the pull read true values, and nothing the
// device did not send is read as one.
TEST_F(UsbfsTest, UnpluggedAtEveryRequestNeverWaitsAndReadsNoGarbage) {
    // The count of requests in one clean sample bounds k: k = 0 fails the first request, and the
    // last k lets the whole sample through.
    f->ProgReset();
    ASSERT_EQ(f->ProgStart(), 1);
    struct Sample {
        std::uint16_t read = 0, memory = 0;
        std::uint16_t temp1 = 0;
        std::uint32_t simple = 0;
        std::uint16_t simpleOk = 0;
        bool operator==(const Sample&) const = default;
    };
    const auto sample = [&] {
        Sample s;
        s.read = f->ReadTemp();
        s.temp1 = f->GetTemp(1);
        s.simpleOk = f->ReadSimple(12, s.simple);
        return s;
    };
    device.clearSeen();
    const Sample clean = sample();
    ASSERT_EQ(clean.read, 1);
    ASSERT_EQ(clean.simpleOk, 1);
    const int urbs = static_cast<int>(device.seen().size());
    for (int k = 0; k <= urbs; ++k) {
        SCOPED_TRACE(k);
        device.unplugAfter(k);
        const auto before = waited();
        const Sample s = sample();
        // 2000 ms is 20 readings of the fixture clock, fewer than the 30 a full wait for the ready
        // byte would take.
        EXPECT_LT((waited() - before).count(), 2000) << "no wait for a device that is gone";
        // The built-in curve moves with the clock: a true reading lies near the clean one.
        if (s.read == 1) EXPECT_NEAR(s.temp1, clean.temp1, 30);
        if (s.read != 1) EXPECT_EQ(s.temp1, 0) << "no value the device did not send";
        if (s.simpleOk == 1) EXPECT_EQ(s.simple, clean.simple);
        if (s.simpleOk != 1) EXPECT_EQ(s.simple, 0u);
        // Plugged in again and restarted before the next k, so every round begins from a working
        // device.
        device.unplugAfter(-1);
        ASSERT_EQ(f->ProgStart(), 1) << "plugged in again";
    }
}

} // namespace
