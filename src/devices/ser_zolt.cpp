#include "devices/ser_zolt.h"

#include "devices/com_port.h"
#include "devices/com_read_thread.h"
#include "platform/dialogs.h"

#include <QLocale>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kReadTimeoutMs = 100;
constexpr int kReplyAttempts = 6;
constexpr int kReplyMaxBytes = 1024;
constexpr int kWriteTimeoutMs = 100;

class BusyScope {
public:
    explicit BusyScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    ~BusyScope() { set_(false); }

private:
    std::function<void(bool)> set_;
};
} // namespace

TSerZolt::TSerZolt(qint32 comPort, bool InitNow) : comPort_(comPort) {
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
    PortName = QStringLiteral("COM%1").arg(n >= 2 && n <= 6 ? n : 1);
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
        for (int attempt = 0; attempt < kReplyAttempts && data.isEmpty(); ++attempt) {
            if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(kReadTimeoutMs)) continue;
            data = port_->read(kReplyMaxBytes);
            // A reply that is still arriving is not cut in two.
            while (data.size() < kReplyMaxBytes && !data.endsWith('\r') &&
                   (port_->bytesAvailable() > 0 || port_->waitForReadyRead(kReadTimeoutMs)))
                data += port_->read(kReplyMaxBytes - data.size());
        }
    }
    const QString reply = data.isEmpty() ? QString() : QString::fromLatin1(data.chopped(1));
    Log(reply);
    return reply;
}

QStringList TSerZolt::ReadLines() {
    QByteArray data;
    if (IsPortOpen()) {
        while (port_->bytesAvailable() > 0 || port_->waitForReadyRead(kReadTimeoutMs))
            data += port_->readAll();
    }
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
    Log(lines.join(QLatin1Char('\n')));
    return lines;
}

bool TSerZolt::ExpectOK() {
    return ReadReply() == QLatin1String("OK!");
}

TZoltResult TSerZolt::GetStatusText(QString& text) {
    SendCommand(QStringLiteral("S?"));
    QThread::msleep(pacing_.beforeStatusMs);
    text = ReadReply();
    if (!text.isEmpty()) return {};
    text = tr("Zolt-Status kann nicht ermittelt werden!\nÜberprüfen Sie, ob das Zolt korrekt "
              "angeschlossen wurde und im RAM-Modus läuft.");
    return TZoltResult::Failed(TZoltResult::Code::NoDevice, text, false);
}

bool TSerZolt::SetDeviceTime(const QTime& time) {
    SendCommand(
        QString::asprintf("Z=%2.2d:%2.2d:%2.2d", time.hour(), time.minute(), time.second()));
    return ExpectOK();
}

QTime TSerZolt::GetDeviceTime() {
    SendCommand(QStringLiteral("Z?"));
    const QString reply = ReadReply();
    bool okH = false, okM = false, okS = false;
    const int h = reply.mid(2, 2).toInt(&okH);
    const int m = reply.mid(5, 2).toInt(&okM);
    const int s = reply.mid(8, 2).toInt(&okS);
    const QTime time(h, m, s);
    if (reply.size() < 10 || !okH || !okM || !okS || !time.isValid()) return QTime(0, 0);
    return time;
}

QDate TSerZolt::GetDeviceDate() {
    SendCommand(QStringLiteral("D?"));
    const QString text = ReadReply().mid(2).trimmed();
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    QDate date = QLocale().toDate(text, format);
    // Two-digit years mean this century and the last like the system does it (to 2029).
    if (date.isValid() && !format.contains(QLatin1String("yyyy"))) {
        if (date.year() < 1930) date = date.addYears(100);
    }
    return date.isValid() ? date : QDate(1899, 12, 30);
}

void TSerZolt::SendTriggerCommands(int channel, const std::function<QString(int)>& command) {
    if (channel == AllChannels) {
        for (int c = 1; c <= kSerChannels; ++c) {
            SendCommand(command(c));
            ExpectOK();
        }
    } else if (channel >= 1 && channel <= kSerChannels) {
        SendCommand(command(channel));
        ExpectOK();
    }
}

void TSerZolt::SetTrigger(int value, int channel) {
    SendTriggerCommands(channel,
                        [value](int c) { return QString::asprintf("T%d=%3.3dC", c, value); });
}

void TSerZolt::SwitchTriggerOff(int channel) {
    SendTriggerCommands(channel, [](int c) { return QStringLiteral("T%1=OFF").arg(c); });
}

bool TSerZolt::ClearMemory() {
    SendCommand(QStringLiteral("CLEAR"));
    return ExpectOK();
}

bool TSerZolt::EndRecording() {
    SendCommand(QStringLiteral("E"));
    return ExpectOK();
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
    auto* reader = new TComReadThread(PortPath(), StartTick, OnData);
    reader->SetLostHandler([this, reader] {
        // Not from inside the reader's own event: stopping deletes the reader.
        QTimer::singleShot(0, this, [this, reader] {
            if (reader_ == reader) ConnectionLost();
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

void TSerZolt::ConnectionLost() {
    const QString text = tr("Die Verbindung zum Zolt an %1 ist unterbrochen.\n"
                            "Die Messung wurde angehalten.")
                             .arg(PortName);
    Stop();
    dialogs().error(text);
    NotifyStopped(text);
}

TZoltResult TSerZolt::ReadOutError(TZoltResult::Code code, const QString& detail) {
    return Fail(code, tr("Der Speicher des Zolt kann nicht ausgelesen werden:\n%1").arg(detail));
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

    for (int c = 0; c < kSerChannels; ++c) {
        if (counts[c] == 0) continue;
        memory.hasData[c] = true;
        SendCommand(QStringLiteral("K%1,1,%2?").arg(c + 1).arg(counts[c]));
        QThread::msleep(pacing_.beforeLinesMs);
        QStringList lines = ReadLines();
        if (lines.isEmpty())
            return ReadOutError(
                TZoltResult::Code::Incomplete,
                tr("Das Zolt hat keine Datensätze für Kanal %1 geliefert.").arg(c + 1));
        const qsizetype equals = lines.front().indexOf(QLatin1Char('='));
        if (equals >= 0) lines.front().remove(0, equals + 1);
        lines.removeLast();
        // Never more records than announced; fewer are taken as they came.
        const qsizetype take = std::min<qint64>(lines.size(), counts[c]);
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
    }
    return {};
}

TZoltResult TSerZolt::ReadMemory() {
    BusyScope busy([this](bool on) { SetBusy(on); });
    if (!IsPortOpen() && !OpenPort(false))
        return Fail(TZoltResult::Code::NoDevice, PortErrorText(lastPortError_));
    TSerMemory memory;
    if (TZoltResult read = ReadStoredRecords(memory); !read) return read;
    ShowProgress(15);

    TSerRows merged = MergeMemoryRecords(memory);
    memory.records = {};
    ShowProgress(50);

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
    return {};
}
