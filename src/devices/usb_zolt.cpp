/*
 * Drives the USB loggers through the library's free functions. Initialize resets and starts the
 * device processor, loading the firmware image first for type 0, then decodes GetInfo into channel
 * flags, status and version. For an online acquisition, Start arms the base poll timer. Each tick
 * calls ReadValues, which turns one successful ReadTemp into a row of elapsed time plus one cell
 * per present channel, and gives up after kSilenceLimitMs without an answer. ReadMemory reads the
 * interval and record count parameters, then fetches the records one at a time and delivers each
 * with a computed time.
 */
#include "devices/usb_zolt.h"

#include "devices/device_preparation.h"
#include "driver/zolt3.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <QFile>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {
// The library hands each temperature as a 16-bit word: tenths of a degree in two's
// complement, so 0xFFCE is -5.0 °C.
quint32 CellOfWord(quint16 word) {
    return ValueCell(static_cast<qint16>(word));
}

// A function-local static shared by every device; Initialize reads it at each call, so SetDelays
// affects every later Initialize.
TUSBZolt::Delays& delays() {
    static TUSBZolt::Delays d;
    return d;
}
// Zero or negative delays mean no wait at all.
void wait(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}
} // namespace

// Initialize writes Channels by index 0..7, so the vector is sized first; without InitNow all
// channels stay absent and Status stays 0.
TUSBZolt::TUSBZolt(quint8 zoltType, bool InitNow) : zoltType_(zoltType) {
    Channels.assign(8, false);
    if (InitNow) Initialize();
}

void TUSBZolt::SetDelays(const Delays& d) {
    delays() = d;
}

void TUSBZolt::Initialize() {
    ProgReset();
    wait(delays().afterReset);
    if (zoltType_ == 0) {
        // The library reports a missing or unverifiable image itself.
        DownloadIntelHex(QFile::encodeName(CompanionFile(QStringLiteral("Zolt3.hex"))).constData());
        wait(delays().afterDownload);
    }
    ProgStart();
    wait(delays().afterStart);
    // GetInfo packs the channel mask into bits 0-7, the status into bits 8-15 and ten times the
    // version into bits 16-23.
    const quint32 info = GetInfo();
    Status = static_cast<quint8>((info >> 8) & 0xFF);
    const int v = static_cast<int>((info >> 16) & 0xFF);
    // A version byte of 23 gives "2.3", and 5 gives "0.5".
    Version = QStringLiteral("%1.%2").arg(v / 10).arg(v % 10);
    for (int i = 0; i < 8; ++i)
        Channels[i] = ((info >> i) & 1) != 0;
}

void TUSBZolt::ReadValues(TDataRow& row) {
    row.clear();
    const quint32 now = TickCount();
    if (!ReadTemp()) {
        // A failed read is no sample of zero degrees. A device that stays silent ends the
        // measurement; the rows received so far stay where they are.
        if (now - lastAnswer_ >= kSilenceLimitMs && IsRunning()) {
            Stop();
            SetGaveUp();
            dialogs().message(tr("Fehler"), LostConnectionText(), Dialogs::Icon::Error,
                              Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                              Dialogs::Owner::MainWindow);
            // Told after the poll has returned: the receiver may release the device.
            QTimer::singleShot(0, this, [this] { NotifyStopped(LostConnectionText()); });
        }
        return;
    }
    lastAnswer_ = now;
    row.reserve(ActiveChannelCount() + 1);
    // Elapsed ms since Start, modulo 2^32; the cells that follow are the present channels in order
    // 1..8.
    row.push_back(now - StartTick);
    for (int c = 1; c <= 8; ++c)
        if (Channels[c - 1]) row.push_back(CellOfWord(GetTemp(c)));
}

TZoltResult TUSBZolt::GetStatusText(QString& text) {
    // Status 0 means Initialize found no device.
    if (Status == 0) {
        text = NoDeviceText();
        return TZoltResult::Failed(TZoltResult::Code::NoDevice, text, false);
    }
    QString channels;
    for (int c = 1; c <= 8; ++c)
        channels += (Channels[c - 1] ? QStringLiteral("[X] ") : QStringLiteral("[  ] ")) +
                    tr("Kanal") + QString::number(c) + QLatin1Char('\n');
    qint32 sn = 0;
    ReadSimple(20, &sn);
    // A serial of -1 is shown as unknown.
    const QString serial = sn == -1 ? tr("Unbekannt") : QString::number(sn);
    text = QStringLiteral("ZOLT_Info: \nStatus: %1\nVersion: %2\nSN: %3\n")
               .arg(Status)
               .arg(Version, serial) +
           tr("Verfügbare Kanäle:") + QLatin1Char('\n') + channels;
    return {};
}

TZoltResult TUSBZolt::Start() {
    if (Status == 0) return Fail(TZoltResult::Code::NoDevice, NoDeviceText());
    TZolt::Start();
    // The silence limit counts from this start, not from an answer of an earlier acquisition.
    lastAnswer_ = StartTick;
    PollTimer()->start();
    return {};
}

void TUSBZolt::Stop() {
    PollTimer()->stop();
}

bool TUSBZolt::StillAnswers() {
    if (!ReadTemp()) return false;
    // A successful check also refreshes the silence clock used by ReadValues.
    lastAnswer_ = TickCount();
    return true;
}

bool TUSBZolt::SetTriggerValue(qint32 value) {
    // A nonzero return from the library counts as sent.
    return WriteSimple(17, value) != 0;
}

void TUSBZolt::ShowAdjustment(qint32 localeId) {
    ::Calibrate(CalibrateLanguage(localeId));
}

quint8 TUSBZolt::ReadChannelMask() {
    // The same low byte of GetInfo that Initialize decodes into Channels.
    return static_cast<quint8>(GetInfo() & 0xFF);
}

std::optional<std::array<quint16, 4>> TUSBZolt::ReadAdjustData(int channel) {
    std::array<quint16, 4> values = {};
    if (!::ReadAdjustData(static_cast<quint32>(channel), values.data())) return std::nullopt;
    return values;
}

QString TUSBZolt::NoDeviceText() {
    return tr("Es ist kein angeschlossenes Zolt erkannt worden!");
}

QString TUSBZolt::LostConnectionText() {
    return tr("Das Zolt antwortet nicht mehr. Die Messung wurde angehalten.");
}

TZoltResult TUSBZolt::ReadMemory() {
    if (zoltType_ == 0)
        return Fail(TZoltResult::Code::Refused,
                    tr("Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht "
                       "unterstützt!"),
                    true);
    // Without a device every parameter reads as 0: that is no empty memory.
    if (Status == 0) return Fail(TZoltResult::Code::NoDevice, NoDeviceText());
    qint32 iv = 0;
    if (!ReadSimple(15, &iv)) return Fail(TZoltResult::Code::NoDevice, NoDeviceText());
    // The cast to unsigned also rejects negatives: -1 becomes 4294967295, which is above 1200.
    if (static_cast<quint32>(iv) > 1200)
        return Fail(TZoltResult::Code::Incomplete,
                    tr("Ungültiger Wert für Messinterval gelesen (%1). Messung kann nicht "
                       "ausgelesen werden!")
                        .arg(iv));
    // The parameter counts 500 ms steps: 2 gives 1000 ms, and the maximum of 1200 gives 600000 ms.
    const quint32 interval = static_cast<quint32>(iv) * 500;
    qint32 n = 0;
    if (!ReadSimple(12, &n)) return Fail(TZoltResult::Code::NoDevice, NoDeviceText());
    // A record count of zero or less is a successful read-out with no rows.
    if (n <= 0) return {};

    SetBusy(true);
    // The row holds the time, one cell per active channel, and a last cell that stays 1 for every
    // record; the same row is reused for every record.
    TDataRow row(ActiveChannelCount() + 2);
    row.back() = 1;
    int shown = 0;
    TZoltResult result;
    for (qint32 k = 0; k < n; ++k) {
        if (Cancel && Cancel->load()) {
            // Told by the owner, who knows what it kept.
            result = TZoltResult::Failed(TZoltResult::Code::Incomplete, QString(), false);
            break;
        }
        if (!ReadMemTemp()) {
            // A record the device did not deliver ends the read-out; what came so far stays.
            result = Fail(TZoltResult::Code::Incomplete,
                          tr("Der Speicher konnte nicht vollständig ausgelesen werden "
                             "(%1 von %2 Datensätzen).")
                              .arg(k)
                              .arg(n));
            break;
        }
        // The product is taken in 64 bits: at 600000 ms, k = 7158 still fits (4294800000), while k
        // = 7159 gives 4295400000 and ends the read-out.
        const quint64 time = static_cast<quint64>(k) * interval;
        if (time > kMaxTimeMs) {
            // Rows beyond 49.7 days would wrap to the start in the file's 32-bit times.
            result = Fail(TZoltResult::Code::TimeLimit, TimeLimitText());
            break;
        }
        row[0] = static_cast<quint32>(time);
        std::size_t e = 1;
        for (int c = 1; c <= 8; ++c)
            if (Channels[c - 1]) row[e++] = CellOfWord(GetTemp(c));
        // The rounded percentage is shown only when it rises; for n = 3 that is 33 and then 67,
        // and 100 is never shown inside the loop.
        const int q = static_cast<int>(std::lround(k * 100.0 / n));
        if (q > shown) {
            shown = q;
            ShowProgress(q);
        }
        Deliver(row);
    }
    // Every break leads here, so OnBusy(false) always pairs the earlier true; the early returns
    // above come before SetBusy(true).
    SetBusy(false);
    return result;
}
