#include "devices/ser_zolt.h"

#include "devices/com_port.h"
#include "devices/com_read_thread.h"
#include "platform/busy_indicator.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

namespace {
constexpr int kReadTimeoutMs = 100;
constexpr int kReplyAttempts = 6;
constexpr int kReplyMaxBytes = 1024;
constexpr int kWriteTimeoutMs = 100;
// A stored record "time,value\r" never needs more; the whole read-out stays below the cap.
constexpr qint64 kMaxRecordLine = 32;
constexpr qint64 kMaxReadOutBytes = qint64(1) << 28;

class BusyScope {
public:
    explicit BusyScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    ~BusyScope() { set_(false); }

private:
    std::function<void(bool)> set_;
};
} // namespace

static TSerZolt::Pacing& defaultPacing() {
    static TSerZolt::Pacing pacing;
    return pacing;
}

void TSerZolt::SetDefaultPacing(const Pacing& pacing) {
    defaultPacing() = pacing;
}

TSerZolt::TSerZolt(qint32 comPort, bool InitNow) : comPort_(comPort), pacing_(defaultPacing()) {
    Channels.assign(kSerChannels, false);
    if (InitNow) Initialize();
}

TSerZolt::~TSerZolt() = default;

void TSerZolt::Initialize() {
    PortName = QStringLiteral("COM%1").arg(comPort_);
    ClosePort();
    LogCommands = true;
    CommandLog.clear();
    Channels.assign(kSerChannels, true);
}

void TSerZolt::Release() {
    // A reader left running would hand rows to a receiver that is about to go.
    if (reader_) Stop();
    ClosePort();
    CommandLog.clear();
    TZolt::Release();
}

void TSerZolt::ReadValues(TDataRow& row) {
    row.assign(ActiveChannelCount() + 1u, 0);
}

void TSerZolt::SelectPort(int n) {
    PortName = PortNameOf(n);
}

QString TSerZolt::PortNameOf(int n) {
    return QStringLiteral("COM%1").arg(n >= 2 && n <= 6 ? n : 1);
}

QString TSerZolt::PortPath() const {
    return ResolveComPort(PortName);
}

QString TSerZolt::PortErrorText(const QString& reason) const {
    return tr("Die Schnittstelle %1 (%2) kann nicht geöffnet werden:\n%3\n"
              "Überprüfen Sie, ob das Zolt angeschlossen ist und die Schnittstelle von keinem "
              "anderen Programm benutzt wird.")
        .arg(PortName, PortPath(), reason);
}

bool TSerZolt::OpenPort(bool online) {
    ClosePort();
    auto* port = new QSerialPort(this);
    port->setPortName(PortPath());
    QString error;
    if (!OpenSerialPort(*port, online, &error)) {
        delete port;
        lastPortError_ = error;
        return false;
    }
    port_ = port;
    return true;
}

void TSerZolt::ClosePort() {
    if (!port_) return;
    port_->close();
    delete port_;
    port_ = nullptr;
}

bool TSerZolt::IsPortOpen() const {
    return port_ && port_->isOpen();
}

void TSerZolt::Log(const QString& text) {
    if (LogCommands) CommandLog << text;
}

void TSerZolt::SendCommand(const QString& text) {
    // After a cancel no new command starts; one begun is finished, so the device's line
    // never keeps half a command in front of the next one.
    if (cancel_) return;
    if (!IsPortOpen() && !OpenPort(false)) return;
    // The logger takes commands at typing speed.
    const QByteArray bytes = text.toLatin1();
    for (char c : bytes) {
        port_->write(&c, 1);
        port_->waitForBytesWritten(kWriteTimeoutMs);
        QThread::msleep(pacing_.charDelayMs);
    }
    port_->write("\r", 1);
    port_->waitForBytesWritten(kWriteTimeoutMs);
    QThread::msleep(pacing_.afterCommandMs);
    Log(text);
}

QString TSerZolt::ReadReply() {
    QByteArray data;
    if (IsPortOpen()) {
        for (int attempt = 0; attempt < kReplyAttempts && data.isEmpty() && !cancel_; ++attempt) {
            if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(kReadTimeoutMs)) continue;
            data = port_->read(kReplyMaxBytes);
            // A reply that is still arriving is not cut in two.
            while (data.size() < kReplyMaxBytes && !data.endsWith('\r') &&
                   (port_->bytesAvailable() > 0 || port_->waitForReadyRead(kReadTimeoutMs)))
                data += port_->read(kReplyMaxBytes - data.size());
        }
    }
    const QString reply = SerReplyText(data);
    Log(reply);
    return reply;
}

QString SerReplyText(const QByteArray& data) {
    // A reply cut off at the size limit has no carriage return and loses nothing.
    return QString::fromLatin1(data.endsWith('\r') ? data.chopped(1) : data);
}

QStringList SerReplyLines(const QByteArray& data) {
    QStringList lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '\r') continue;
        lines << QString::fromLatin1(data.mid(begin, i - begin));
        begin = i + 1;
    }
    // A reply closed by a carriage return ends with an empty line; an unterminated last
    // line is kept as it is. Either way the last line is not a complete record.
    if (!data.isEmpty()) lines << QString::fromLatin1(data.mid(begin));
    return lines;
}

std::optional<QTime> ParseClockReply(const QString& reply) {
    // "Z=hh:mm:ss": two digits each, nothing a number parser would also take ("+1", " 1").
    if (reply.size() < 10) return std::nullopt;
    int fields[3] = {};
    for (int f = 0; f < 3; ++f) {
        const QChar hi = reply[2 + 3 * f], lo = reply[3 + 3 * f];
        if (hi < QLatin1Char('0') || hi > QLatin1Char('9') || lo < QLatin1Char('0') ||
            lo > QLatin1Char('9'))
            return std::nullopt;
        fields[f] = (hi.unicode() - '0') * 10 + (lo.unicode() - '0');
    }
    const QTime time(fields[0], fields[1], fields[2]);
    if (!time.isValid()) return std::nullopt;
    return time;
}

std::optional<QDate> ParseDateReply(const QString& reply, const QLocale& locale) {
    const QString text = reply.mid(2).trimmed();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QDate date = locale.toDate(text, format);
    if (!date.isValid()) return std::nullopt;
    // Two-digit years mean this century and the last like the system does it (to 2029).
    if (!format.contains(QLatin1String("yyyy")) && date.year() < 1930) date = date.addYears(100);
    return date;
}

QStringList TSerZolt::ReadLines(qsizetype maxBytes) {
    QByteArray data;
    if (IsPortOpen()) {
        while (data.size() < maxBytes && !cancel_ &&
               (port_->bytesAvailable() > 0 || port_->waitForReadyRead(kReadTimeoutMs)))
            data += port_->read(maxBytes - data.size());
    }
    const QStringList lines = SerReplyLines(data);
    Log(lines.join(QLatin1Char('\n')));
    return lines;
}

bool TSerZolt::ExpectOK() {
    return ReadReply() == QLatin1String("OK!");
}

void TSerZolt::Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!cancel_ && clock.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, ms - clock.elapsed())));
}

bool TSerZolt::RunCommands(const QString& what, const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    // Already off the user-interface thread (inside a run, or a thread of the caller's).
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return !cancel_;
    }
    if (running_) return false;
    if (thread() != app->thread()) {
        work();
        return !cancel_;
    }
    running_ = true;
    cancel_ = false;
    // The port belongs to the thread that uses it: it is opened there and closed there.
    ClosePort();
    QThread* home = thread();
    std::unique_ptr<QThread> worker(QThread::create([this, &work, home] {
        work();
        ClosePort();
        moveToThread(home);
    }));
    moveToThread(worker.get());

    QEventLoop loop;
    bool finished = false;
    connect(worker.get(), &QThread::finished, &loop, [&finished] { finished = true; });
    BusyIndicator* indicator = busyIndicator();
    if (indicator) indicator->Begin(what);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(50);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!indicator) return;
        indicator->Tick(clock.elapsed());
        if (indicator->Cancelled()) cancel_ = true;
    });
    worker->start();
    tick.start();
    // Paint and timer events go on; what the user types or clicks waits, unless the
    // indicator shows a window for it (whose cancel button must be reachable).
    while (!finished) {
        QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
        if (!indicator || !indicator->TakesInput()) flags |= QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(flags);
    }
    worker->wait();
    tick.stop();
    if (indicator) indicator->End();
    running_ = false;
    return !cancel_;
}

TZoltResult TSerZolt::GetStatusText(QString& text) {
    RunCommands(tr("Status des Zolt wird abgefragt"), [this, &text] {
        SendCommand(QStringLiteral("S?"));
        Pause(pacing_.beforeStatusMs);
        text = ReadReply();
    });
    if (cancel_) {
        text = tr("Die Abfrage wurde abgebrochen.");
        return TZoltResult::Failed(TZoltResult::Code::Refused, text, false);
    }
    if (!text.isEmpty()) return {};
    text = tr("Zolt-Status kann nicht ermittelt werden!\nÜberprüfen Sie, ob das Zolt korrekt "
              "angeschlossen wurde und im RAM-Modus läuft.");
    return TZoltResult::Failed(TZoltResult::Code::NoDevice, text, false);
}

bool TSerZolt::Confirmed(const QString& command) {
    SendCommand(command);
    if (ExpectOK()) return true;
    lastUnconfirmed_ = command;
    return false;
}

bool TSerZolt::SetDeviceTime(const QTime& time) {
    bool ok = false;
    RunCommands(tr("Uhrzeit wird gesetzt"), [&] {
        ok = Confirmed(
            QString::asprintf("Z=%2.2d:%2.2d:%2.2d", time.hour(), time.minute(), time.second()));
    });
    return ok;
}

namespace {
// The clock's replies in the user's date format; nothing for any other reply.
std::optional<QTime> deviceTime(const QString& reply) {
    return ParseClockReply(reply);
}
std::optional<QDate> deviceDate(const QString& reply) {
    return ParseDateReply(reply, QLocale());
}
} // namespace

QTime TSerZolt::GetDeviceTime() {
    QString reply;
    RunCommands(tr("Uhrzeit wird gelesen"), [&] {
        SendCommand(QStringLiteral("Z?"));
        reply = ReadReply();
    });
    return deviceTime(reply).value_or(QTime(0, 0));
}

QDate TSerZolt::GetDeviceDate() {
    QString reply;
    RunCommands(tr("Datum wird gelesen"), [&] {
        SendCommand(QStringLiteral("D?"));
        reply = ReadReply();
    });
    return deviceDate(reply).value_or(QDate(1899, 12, 30));
}

QDateTime TSerZolt::ReadDeviceClock() {
    std::optional<QDate> before, date;
    std::optional<QTime> time;
    RunCommands(tr("Uhrzeit wird gelesen"), [&] {
        const auto ask = [this](const char* command) {
            SendCommand(QString::fromLatin1(command));
            return ReadReply();
        };
        before = deviceDate(ask("D?"));
        time = deviceTime(ask("Z?"));
        date = deviceDate(ask("D?"));
        // Midnight passed between the questions: the time is asked again, on the new day.
        if (date && before && *date != *before) time = deviceTime(ask("Z?"));
    });
    if (!date || !time) return {};
    return QDateTime(*date, *time);
}

bool TSerZolt::SendTriggerCommands(int channel, const std::function<QString(int)>& command) {
    int first = channel, last = channel;
    if (channel == AllChannels) {
        first = 1;
        last = kSerChannels;
    } else if (channel < 1 || channel > kSerChannels) {
        return false;
    }
    bool ok = true;
    RunCommands(tr("Trigger wird gesetzt"), [&] {
        for (int c = first; c <= last && ok; ++c)
            ok = Confirmed(command(c));
    });
    return ok && !cancel_;
}

bool TSerZolt::SetTrigger(int value, int channel) {
    return SendTriggerCommands(
        channel, [value](int c) { return QString::asprintf("T%d=%3.3dC", c, value); });
}

bool TSerZolt::SwitchTriggerOff(int channel) {
    return SendTriggerCommands(channel, [](int c) { return QStringLiteral("T%1=OFF").arg(c); });
}

bool TSerZolt::ClearMemory() {
    bool ok = false;
    RunCommands(tr("Speicher wird gelöscht"), [&] { ok = Confirmed(QStringLiteral("CLEAR")); });
    return ok && !cancel_;
}

bool TSerZolt::EndRecording() {
    bool ok = false;
    RunCommands(tr("Aufzeichnung wird beendet"), [&] { ok = Confirmed(QStringLiteral("E")); });
    return ok && !cancel_;
}

TZoltResult TSerZolt::Start() {
    TZolt::Start();
    if (!OnData) {
        const QString text = tr("Interner Fehler:\nDie Messung kann nicht gestartet werden, da "
                                "kein Datenhandler zugewiesen wurde!");
        dialogs().warning(tr("Fehler"), text);
        return TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
    }
    if (reader_) Stop();
    // The online mode needs other line settings, and the port is exclusive.
    ClosePort();
    auto* reader = new TComReadThread(PortPath(), StartTick, OnData, RowsOnAnyThread);
    reader->SetAwaitedChannels(Channels);
    reader->SetSilenceLimit(SilenceLimitMs);
    reader->SetLostHandler([this, reader](TComReadThread::Loss loss, quint32 silentMs) {
        // Not from inside the reader's own event: stopping deletes the reader.
        QTimer::singleShot(0, this, [this, reader, loss, silentMs] {
            if (reader_ != reader) return;
            ConnectionLost(loss == TComReadThread::Loss::Silent ? silentMs : 0);
        });
    });
    QString error;
    if (!reader->StartAndOpen(&error)) {
        delete reader;
        return Fail(TZoltResult::Code::NoDevice, PortErrorText(error));
    }
    reader_ = reader;
    return {};
}

void TSerZolt::Stop() {
    if (reader_) {
        TComReadThread* reader = reader_;
        reader_ = nullptr;
        reader->StopAndDispose();
    }
    ClosePort();
    TZolt::Stop();
}

void TSerZolt::ConnectionLost(quint32 silentMs) {
    const QString text =
        silentMs > 0 ? tr("Vom Zolt an %1 sind seit %2 Sekunden keine Messwerte gekommen. Ist das "
                          "Kabel gezogen oder das Zolt ausgeschaltet?\n"
                          "Die Messung wurde angehalten; die Werte bis dahin bleiben erhalten.")
                           .arg(PortName, QLocale().toString(silentMs / 1000.0, 'f', 1))
                     : tr("Die Verbindung zum Zolt an %1 ist unterbrochen.\n"
                          "Die Messung wurde angehalten.")
                           .arg(PortName);
    Stop();
    dialogs().error(text);
    NotifyStopped(text);
}

TZoltResult TSerZolt::ReadOutError(TZoltResult::Code code, const QString& detail) {
    // Not shown here: the reading runs off the user-interface thread.
    return TZoltResult::Failed(
        code, tr("Der Speicher des Zolt kann nicht ausgelesen werden:\n%1").arg(detail), false);
}

TZoltResult TSerZolt::ReadStoredRecords(TSerMemory& memory) {
    SendCommand(QStringLiteral("N?"));
    const QString reply = ReadReply();
    if (reply.isEmpty())
        return ReadOutError(TZoltResult::Code::NoDevice, tr("Das Zolt antwortet nicht."));
    std::array<qint64, kSerChannels> counts{};
    if (!ParseRecordCounts(reply, counts))
        return ReadOutError(TZoltResult::Code::Incomplete,
                            tr("Ungültige Anzahl der Datensätze gelesen (\"%1\").").arg(reply));

    bool connected = true;
    for (int c = 0; c < kSerChannels; ++c) {
        if (counts[c] == 0) continue;
        // After a channel that did not arrive, the device is gone: no waiting for the rest.
        if (!connected) {
            memory.lostChannels.push_back(c + 1);
            continue;
        }
        SendCommand(QStringLiteral("K%1,1,%2?").arg(c + 1).arg(counts[c]));
        QThread::msleep(pacing_.beforeLinesMs);
        // No more than the announced records can fill, so a device that keeps sending
        // cannot make the reading grow without end.
        const qint64 limit = std::min<qint64>(counts[c] * kMaxRecordLine + 64, kMaxReadOutBytes);
        QStringList lines = ReadLines(static_cast<qsizetype>(limit));
        if (!lines.isEmpty()) {
            const qsizetype equals = lines.front().indexOf(QLatin1Char('='));
            if (equals >= 0) lines.front().remove(0, equals + 1);
            // The last line is no whole record: the empty one after the closing carriage
            // return, or one the connection cut in two.
            lines.removeLast();
        }
        if (lines.isEmpty()) {
            connected = false;
            memory.lostChannels.push_back(c + 1);
            continue;
        }
        // A channel cut short lost its connection on the way: its records so far are kept,
        // and nothing is read after it.
        if (lines.size() < counts[c]) {
            connected = false;
            memory.cut.channel = c + 1;
            memory.cut.received = lines.size();
            memory.cut.announced = counts[c];
        }
        memory.hasData[c] = true;
        // Never more records than announced.
        const qsizetype take = std::min<qsizetype>(lines.size(), counts[c]);
        TDataArray& records = memory.records[c];
        records.reserve(static_cast<std::size_t>(take));
        // Summed in 64 bits: a sum past the 32-bit row time ends the channel there.
        quint64 time = 0;
        for (qsizetype i = 0; i < take; ++i) {
            const QString& line = lines[i];
            qint64 dt = 0, v = 0;
            if (!ParseRecordLine(line, dt, v))
                return ReadOutError(TZoltResult::Code::Incomplete,
                                    tr("Ungültiger Datensatz %1 für Kanal %2 gelesen (\"%3\").")
                                        .arg(i + 1)
                                        .arg(c + 1)
                                        .arg(line));
            time += static_cast<quint64>(dt);
            if (time > kMaxTimeMs) {
                memory.pastTimeLimit = true;
                break;
            }
            records.push_back({ValueCell(static_cast<qint32>(v * 10)), static_cast<quint32>(time)});
        }
        if (memory.cut.channel == c + 1 && !records.empty())
            memory.cut.reached = records.back().time;
    }
    return {};
}

TZoltResult TSerZolt::ReadMemory() {
    BusyScope busy([this](bool on) { SetBusy(on); });
    TSerMemory memory;
    TZoltResult read;
    bool opened = true;
    QDateTime clock;
    RunCommands(tr("Speicher des Zolt wird ausgelesen"), [&] {
        opened = IsPortOpen() || OpenPort(false);
        if (!opened) return;
        clock = ReadDeviceClock();
        read = ReadStoredRecords(memory);
    });
    if (!opened) return Fail(TZoltResult::Code::NoDevice, PortErrorText(lastPortError_));
    if (cancel_)
        return Fail(TZoltResult::Code::Incomplete, tr("Das Auslesen wurde abgebrochen."), true);
    if (!read) return Fail(read.code, read.message);
    const bool broken = memory.cut.channel != 0 || !memory.lostChannels.empty();
    EndAtCut(memory);
    if (broken) {
        const bool anyRead =
            std::any_of(memory.hasData.begin(), memory.hasData.end(), [](bool has) { return has; });
        if (!anyRead) return Fail(TZoltResult::Code::ConnectionLost, LostChannelsText(memory));
        // Only the channels that arrived, whole or up to the break, become columns.
        for (int c = 0; c < kSerChannels; ++c)
            Channels[c] = memory.hasData[c];
        if (OnChannelsChanged) OnChannelsChanged();
    }
    ShowProgress(15);

    TSerRows merged = MergeMemoryRecords(memory);
    memory.records = {};
    ShowProgress(50);
    // The logger records until the read-out ends it, so its clock then, less the time of
    // the newest record, is when it began (to within one interval).
    RecordingStart = QDateTime();
    if (clock.isValid() && merged.count() > 0)
        RecordingStart =
            clock.addMSecs(-static_cast<qint64>(merged.rows[(merged.count() - 1) * kSerRowSize]));

    InterpolateMemoryRows(merged, memory.hasData);
    ShowProgress(80);
    TDataRow row(kSerRowSize);
    const std::vector<quint32>& rows = merged.rows;
    for (std::size_t i = 0; i + kSerRowSize <= rows.size(); i += kSerRowSize) {
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(i), kSerRowSize, row.begin());
        Deliver(row);
    }
    ShowProgress(90);
    merged = {};
    ShowProgress(100);
    if (memory.pastTimeLimit) return Fail(TZoltResult::Code::TimeLimit, TimeLimitText());
    if (broken) return Fail(TZoltResult::Code::ConnectionLost, LostChannelsText(memory));
    return {};
}

QString TSerZolt::LostChannelsText(const TSerMemory& memory) {
    const auto list = [](const std::vector<int>& channels) {
        QStringList names;
        for (int c : channels)
            names << QString::number(c);
        return names.join(QStringLiteral(", "));
    };
    const TSerMemory::Cut& cut = memory.cut;
    std::vector<int> complete;
    for (int c = 0; c < kSerChannels; ++c)
        if (memory.hasData[c] && c + 1 != cut.channel) complete.push_back(c + 1);
    QStringList lines;
    lines << tr("Die Verbindung zum Zolt ist während des Auslesens abgebrochen.");
    if (!complete.empty())
        lines << tr("Vollständig gelesen: Kanal %1.").arg(list(complete));
    else if (cut.channel == 0)
        lines << tr("Kein Kanal wurde vollständig gelesen.");
    if (cut.channel != 0) {
        const QString reached = QLocale().toString(cut.reached / 1000.0, 'f', 2);
        lines << tr("Unvollständig: Kanal %1 mit %2 von %3 Datensätzen, bis %4 s.")
                     .arg(cut.channel)
                     .arg(cut.received)
                     .arg(cut.announced)
                     .arg(reached);
        if (cut.othersShortened)
            lines << tr("Übernommen wird alles bis %1 s, so weit Kanal %2 reicht. Das Zolt "
                        "behält seinen Speicher; lesen Sie ihn für den Rest erneut aus.")
                         .arg(reached)
                         .arg(cut.channel);
    }
    if (!memory.lostChannels.empty())
        lines << tr("Nicht gelesen: Kanal %1.").arg(list(memory.lostChannels));
    return lines.join(QLatin1Char('\n'));
}
