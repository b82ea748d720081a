#pragma once

#include "devices/ser_memory.h"
#include "devices/zolt.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <atomic>
#include <optional>

class QSerialPort;
class TComReadThread;

// The logger's replies as ReadReply and ReadLines take them from the line: the text before
// the closing carriage return (a reply cut off without one is kept whole), and the lines
// of a read-out.
QString SerReplyText(const QByteArray& data);
QStringList SerReplyLines(const QByteArray& data);
// "Z=hh:mm:ss", the device clock; nothing unless every field is two digits of a valid time.
std::optional<QTime> ParseClockReply(const QString& reply);
// "D=" and a date in the short date format of `locale`; nothing when it is no date.
std::optional<QDate> ParseDateReply(const QString& reply, const QLocale& locale);

// The serial six-channel logger: a line-oriented ASCII protocol on a COM port. Commands
// end with a carriage return and are answered with text; online values are streamed by
// the device and collected by a TComReadThread.
class TSerZolt : public TZolt {
    Q_OBJECT

public:
    // Channel selector of SetTrigger and SwitchTriggerOff: channels 1 to 6 in turn.
    static constexpr int AllChannels = -32768;

    // Command pacing of the device; the defaults are what the logger needs.
    struct Pacing {
        int charDelayMs = 25;      // after each character of a command
        int afterCommandMs = 100;  // after the closing carriage return
        int beforeLinesMs = 15;    // before reading the record lines of a read-out
        int beforeStatusMs = 1000; // before reading the status reply
    };

    // The logger streams its records at its own fixed pace, several a second. While
    // measuring online, no record for this long means the line is dead (a pulled cable
    // leaves the port open and simply silent).
    static constexpr quint32 kSilenceLimitMs = 5000;

    // `comPort` is the setting COMPort; Initialize derives PortName from it.
    explicit TSerZolt(qint32 comPort, bool InitNow = true);

    QString PortName;
    QStringList CommandLog;
    bool LogCommands = true;
    // No valid record for this long ends an online measurement (set before Start).
    quint32 SilenceLimitMs = kSilenceLimitMs;

    void ReadValues(TDataRow& row) override;
    void Initialize() override;
    TZoltResult GetStatusText(QString& text) override;
    // Stops a reader that is still running and closes the port before the object goes.
    void Release() override;
    TZoltResult Start() override;
    void Stop() override;
    TZoltResult ReadMemory() override;

    // "COM2" ... "COM6" for n = 2 ... 6, "COM1" otherwise.
    void SelectPort(int n);
    static QString PortNameOf(int n);
    // Opens PortName in command (9600 8N1) or online (4800 7E1) mode, closing it first.
    bool OpenPort(bool online);
    void ClosePort();
    bool IsPortOpen() const;
    // True while the online reader runs.
    bool IsReading() const { return reader_ != nullptr; }

    // The raw command I/O. Blocking: on the user-interface thread only inside RunCommands.
    void SendCommand(const QString& text);
    QString ReadReply();
    // Lines until 100 ms of silence, or until `maxBytes` have come (a device that keeps
    // sending never ends the reading otherwise).
    QStringList ReadLines(qsizetype maxBytes = kDefaultLinesLimit);
    bool ExpectOK();

    // Runs `work` (commands on this device) on a thread of its own while the calling
    // thread keeps handling events, the busy indicator shown; returns when it is done.
    // False when the user cancelled it or another run of this device is under way (then
    // `work` does not run). Inside a run, and on other threads, `work` runs at once.
    bool RunCommands(const QString& what, const std::function<void()>& work);
    // True while RunCommands waits for its thread.
    bool IsBusy() const { return running_; }
    // Whether the user cancelled the current or last run.
    bool Cancelled() const { return cancel_; }

    // The device operations below each run their commands through RunCommands.
    bool SetDeviceTime(const QTime& time);
    // 00:00:00 when the device does not answer sensibly.
    QTime GetDeviceTime();
    // 30.12.1899 (the zero date) when the device does not answer sensibly.
    QDate GetDeviceDate();
    // The device's date and time together (asked so that midnight between the two
    // questions does no harm); invalid when it does not answer sensibly.
    QDateTime ReadDeviceClock();
    // True when the device confirmed every command; stops at the first it does not
    // confirm. A channel that does not exist sends nothing and fails.
    bool SetTrigger(int value, int channel);
    bool SwitchTriggerOff(int channel);
    bool ClearMemory();
    bool EndRecording();
    // What the last failed trigger or memory command was, for a message.
    const QString& LastUnconfirmed() const { return lastUnconfirmed_; }

    static constexpr qsizetype kDefaultLinesLimit = 1 << 20;

    void SetPacing(const Pacing& pacing) { pacing_ = pacing; }
    // The pacing of every device created from now on (tests shorten it).
    static void SetDefaultPacing(const Pacing& pacing);
    const Pacing& CurrentPacing() const { return pacing_; }

    // The device path PortName stands for (see ResolveComPort).
    QString PortPath() const;
    // Why the last OpenPort failed.
    const QString& LastPortError() const { return lastPortError_; }
    // "Die Schnittstelle ... kann nicht geöffnet werden ..." for PortName.
    QString PortErrorText(const QString& reason) const;

protected:
    ~TSerZolt() override;

private:
    void Log(const QString& text);
    bool SendTriggerCommands(int channel, const std::function<QString(int)>& command);
    bool Confirmed(const QString& command);
    // Sleeps `ms` in small steps, ending early when cancelled.
    void Pause(int ms);
    // The reader lost the device: the port failed, or (silentMs > 0) the line stayed silent
    // that long.
    void ConnectionLost(quint32 silentMs);
    TZoltResult ReadStoredRecords(TSerMemory& memory);
    TZoltResult ReadOutError(TZoltResult::Code code, const QString& detail);
    // What a read-out that lost its connection kept and what it left out.
    static QString LostChannelsText(const TSerMemory& memory);

    qint32 comPort_;
    QSerialPort* port_ = nullptr;
    TComReadThread* reader_ = nullptr;
    QString lastPortError_;
    QString lastUnconfirmed_;
    Pacing pacing_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};
