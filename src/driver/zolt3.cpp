// The exports of libZolt3.so: each one finds the device functions for the transport the
// environment names and never lets an exception reach the caller.
#include "driver/zolt3.h"

#include "driver/calibrate_form.h"
#include "driver/device_functions.h"
#include "driver/faulty_transport.h"
#include "driver/libusb_transport.h"
#include "driver/simulated_device.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

namespace {

using zolt3::DeviceFunctions;

// Writes one line, prefixed "Zolt3: ", to stderr in the local 8-bit encoding.
void warn(const QString& text) {
    std::fprintf(stderr, "Zolt3: %s\n", text.toLocal8Bit().constData());
}

// "sim" builds the simulator from ZOLT3_SIM_* variables and warns about each rejected one. Empty
// or "libusb" selects USB, and any other kind warns and falls back to USB.
std::unique_ptr<zolt3::Transport> makeTransport(const QString& kind, const QString& usbId) {
    if (kind == QLatin1String("sim")) {
        QStringList problems;
        auto config = zolt3::SimulatedDevice::Config::fromEnvironment(&problems);
        for (const QString& p : problems)
            warn(QStringLiteral("ignoring %1").arg(p));
        return std::make_unique<zolt3::SimulatedDevice>(std::move(config));
    }
    if (!kind.isEmpty() && kind != QLatin1String("libusb")) {
        warn(QStringLiteral("unknown ZOLT3_TRANSPORT=%1, using libusb").arg(kind));
    }
    // The default IDs stay when ZOLT3_USB_ID is empty or fails to parse.
    std::uint16_t vid = zolt3::LibusbTransport::DefaultVendorId;
    std::uint16_t pid = zolt3::LibusbTransport::DefaultProductId;
    if (!usbId.isEmpty()) {
        if (const auto id = zolt3::LibusbTransport::parseUsbId(usbId)) {
            std::tie(vid, pid) = *id;
        } else {
            warn(QStringLiteral("ignoring ZOLT3_USB_ID=%1 (expected vvvv:pppp)").arg(usbId));
        }
    }
    return std::make_unique<zolt3::LibusbTransport>(vid, pid);
}

// One line per message: "> 0D 00 00 00 02" sent, "< ..." received, "< -" no reply.
QByteArray traceLine(DeviceFunctions::TraceDirection direction, const std::uint8_t* bytes,
                     std::size_t count) {
    // NoReply ignores bytes and count.
    if (direction == DeviceFunctions::TraceDirection::NoReply) return "< -\n";
    QByteArray line(direction == DeviceFunctions::TraceDirection::Out ? ">" : "<");
    for (std::size_t i = 0; i < count; ++i)
        line += ' ' + QByteArray::number(bytes[i], 16).rightJustified(2, '0').toUpper();
    return line + '\n';
}

// The device state lives as long as the library; it starts afresh only when the
// environment names another transport or device.
struct Library {
    // The environment values the current transport was built from, joined with '|'.
    QString key;
    std::unique_ptr<zolt3::Transport> transport;
    std::unique_ptr<DeviceFunctions> functions;
};

DeviceFunctions& functions() {
    static Library library;
    zolt3::InstallQtMessageBox();
    // The environment is read again on every export call, so a variable changed between calls
    // takes effect at the next one.
    const QString kind = qEnvironmentVariable("ZOLT3_TRANSPORT").trimmed().toLower();
    const QString usbId = qEnvironmentVariable("ZOLT3_USB_ID");
    // ZOLT3_TRACE names a file that receives the message traffic, for diagnosis.
    const QString tracePath = qEnvironmentVariable("ZOLT3_TRACE");
    const QByteArray fault = qgetenv("ZOLT3_FAIL_TRANSFER");
    const QString key = kind + QLatin1Char('|') + usbId + QLatin1Char('|') + tracePath +
                        QLatin1Char('|') + QString::fromLatin1(fault);
    // A rebuild drops all device state held by the old transport and functions, including the
    // simulator's start time and adjustments.
    if (!library.functions || key != library.key) {
        // functions is built on *transport, so it is destroyed before the transport is replaced.
        library.functions.reset();
        library.transport = makeTransport(kind, usbId);
        std::uint64_t failAt = 0;
        bool andAfter = false;
        // A valid ZOLT3_FAIL_TRANSFER wraps whichever transport was chosen, so failures can be
        // injected into the simulator as well as into USB.
        if (zolt3::FaultyTransport::parse(fault.constData(), failAt, andAfter))
            library.transport = std::make_unique<zolt3::FaultyTransport>(
                std::move(library.transport), failAt, andAfter);
        else if (!fault.isEmpty())
            warn(QStringLiteral("ignoring ZOLT3_FAIL_TRANSFER=%1 (expected k or k+)")
                     .arg(QString::fromLatin1(fault)));
        library.functions = std::make_unique<DeviceFunctions>(*library.transport);
        library.functions->setTrace([tracePath](DeviceFunctions::TraceDirection d,
                                                const std::uint8_t* bytes, std::size_t n) {
            zolt3::AppendToDebugForm(d, bytes, n);
            if (tracePath.isEmpty()) return;
            QFile file(tracePath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(traceLine(d, bytes, n));
        });
        library.key = key;
    }
    return *library.functions;
}

// An exception of any type becomes the fallback value.
template <typename R, typename F> R guarded(R fallback, F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// The void form discards any exception.
template <typename F> void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

extern "C" {

void WrRAM(uint32_t address, uint32_t value) {
    // Address and value are cut to 16 and 8 bits, so address 0x12345 reaches the device as 0x2345.
    guarded([&] { functions().WrRAM(std::uint16_t(address), std::uint8_t(value)); });
}

uint8_t RdRAM(uint32_t address) {
    return guarded<uint8_t>(0, [&] { return functions().RdRAM(std::uint16_t(address)); });
}

void WriteRAMbytes(uint32_t address, uint32_t count, const uint8_t* data) {
    guarded([&] {
        // Counts above BufferSize are dropped without any transfer or warning.
        if (count <= DeviceFunctions::BufferSize) {
            functions().WriteRAMbytes(std::uint16_t(address), std::uint16_t(count), data);
        }
    });
}

void ReadRAMbytes(uint32_t address, uint32_t count, uint8_t* destination) {
    guarded([&] {
        functions().ReadRAMbytes(std::uint16_t(address), std::uint16_t(count), destination);
    });
}

uint32_t EP2Out(const uint8_t* buffer, uint32_t length) {
    return guarded<uint32_t>(1, [&] { return functions().EP2Out(buffer, std::uint16_t(length)); });
}

uint32_t EP2In(uint8_t* buffer, uint32_t length) {
    return guarded<uint32_t>(0, [&] { return functions().EP2In(buffer, std::uint16_t(length)); });
}

uint16_t ProgStart(void) {
    return guarded<uint16_t>(0, [] { return functions().ProgStart(); });
}

void ProgReset(void) {
    guarded([] { functions().ProgReset(); });
}

uint32_t DownloadIntelHex(const char* path) {
    return guarded<uint32_t>(0, [&] {
        // A null path becomes an empty QString; otherwise it is decoded from the local file-name
        // encoding.
        return functions().DownloadIntelHex(path ? QFile::decodeName(path) : QString());
    });
}

void DownloadBin(const char* path) {
    guarded([&] { functions().DownloadBin(path ? QFile::decodeName(path) : QString()); });
}

uint16_t ReadTemp(void) {
    return guarded<uint16_t>(0, [] { return functions().ReadTemp(); });
}

uint16_t ReadMemTemp(void) {
    return guarded<uint16_t>(0, [] { return functions().ReadMemTemp(); });
}

uint16_t GetTemp(int32_t index) {
    return guarded<uint16_t>(0, [&] { return functions().GetTemp(index); });
}

uint16_t WriteSimple(uint32_t index, int32_t value) {
    return guarded<uint16_t>(
        0, [&] { return functions().WriteSimple(std::uint8_t(index), std::uint32_t(value)); });
}

uint16_t ReadSimple(uint32_t index, int32_t* value) {
    return guarded<uint16_t>(0, [&]() -> uint16_t {
        // value is both input and output: its incoming value is passed to ReadSimple and replaced
        // by the result. A null pointer is accepted, and 0 is passed instead.
        std::uint32_t v = value ? std::uint32_t(*value) : 0;
        const std::uint16_t ok = functions().ReadSimple(std::uint8_t(index), v);
        if (value) *value = std::int32_t(v);
        return ok;
    });
}

uint32_t GetInfo(void) {
    return guarded<uint32_t>(0xFF, [] { return functions().GetInfo(); });
}

uint16_t SetInterface(uint32_t interfaceNumber, uint32_t alternateSetting) {
    return guarded<uint16_t>(0, [&] {
        return functions().SetInterface(std::uint8_t(interfaceNumber),
                                        std::uint8_t(alternateSetting));
    });
}

uint16_t ReadAdjustData(uint32_t channel, uint16_t* values) {
    return guarded<uint16_t>(0, [&]() -> uint16_t {
        DeviceFunctions::AdjustData data;
        const bool ok = functions().ReadAdjustData(std::uint8_t(channel), data);
        // On failure all four slots are set to 0, so the caller never keeps earlier contents.
        if (values) {
            values[0] = ok ? data.measuredLow : 0;
            values[1] = ok ? data.referenceLow : 0;
            values[2] = ok ? data.measuredHigh : 0;
            values[3] = ok ? data.referenceHigh : 0;
        }
        return ok ? 1 : 0;
    });
}

void Calibrate(uint32_t language) {
    guarded([&] {
        zolt3::TCalibrateForm* form = zolt3::CalibrateForm(functions());
        // A null form is reported, and the call returns without showing a dialog.
        if (!form) {
            warn(QStringLiteral("the adjustment dialog needs a running QApplication"));
            return;
        }
        // Only language 1 passes true; every other value passes false.
        form->set_window_language(language == 1);
        form->exec();
    });
}

} // extern "C"
