#pragma once

#include "model/data_row.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

// What a device operation or an acquisition came to: success, or what failed with the
// message for the user. `shown` says whether the user has been told already (a message
// box, or stderr in zoltctl); a result nobody has shown yet is for the caller to show.
struct TZoltResult {
    enum class Code {
        Ok,
        Refused,         // not with these settings or this model, or another one runs
        NoDevice,        // no device answers, or its port cannot be opened
        ConnectionLost,  // the device stopped answering during an online acquisition
        NothingReceived, // the acquisition ended without a single row
        Incomplete,      // a read-out ended early or got an answer it cannot use
        TimeLimit,       // the 49.7-day limit of the row times was reached
    };
    Code code = Code::Ok;
    QString message;
    bool shown = false;

    static TZoltResult Failed(Code code, QString message, bool shown) {
        return {code, std::move(message), shown};
    }
    explicit operator bool() const { return code == Code::Ok; }
};

// Monotonic millisecond tick count; 32 bits wide like the time stamps the devices keep,
// so differences are taken modulo 2^32.
quint32 TickCount();

// Abstract measuring device. Values leave a device only through OnData, one row at a
// time and always in the main thread. A device is disposed of only by Release
// (TZoltPtr does that on scope exit).
class TZolt : public QObject {
    Q_OBJECT

public:
    using DataHandler = std::function<void(const TDataRow& row)>;
    using TextHandler = std::function<void(const QString& text)>;
    using BusyHandler = std::function<void(bool busy)>;

    // Receives each row; it must copy what it keeps, the device reuses the row.
    // Unset: rows are appended to RowLog as comma-separated text.
    DataHandler OnData;
    // Text for the status line, e.g. the read-out progress.
    TextHandler OnStatusText;
    // How far a memory read-out has come, in percent (with its status text).
    std::function<void(int percent)> OnProgress;
    // A synchronous operation that blocks the user interface begins (true) or ends.
    BusyHandler OnBusy;
    // The device ended a running acquisition on its own (connection lost). The reason has
    // already been shown to the user and is passed along; the device is stopped and may
    // be released from inside the callback.
    TextHandler OnStopped;
    // The present channels changed before rows are delivered (a read-out that lost some
    // channels): the receiver sets its columns up anew from Channels.
    std::function<void()> OnChannelsChanged;

    // One presence flag per channel slot of the device.
    TChannel Channels;
    // Tick count taken by Start.
    quint32 StartTick = 0;
    // Set by the owner to let a read-out be cancelled between records (it keeps what it
    // delivered and ends with Incomplete).
    std::atomic<bool>* Cancel = nullptr;
    // Set by an owner whose OnData takes rows on any thread (the acquisition): a device
    // that reads on a thread of its own then delivers there, so rows reach the owner even
    // while the main thread is busy.
    bool RowsOnAnyThread = false;
    // The read-out's last percentage shown, for a progress window on another thread.
    std::atomic<int> LastProgress{-1};
    // Rows delivered while no data handler was set.
    QStringList RowLog;
    // Set by a read-out when the device can tell when its stored measurement began (local
    // time); invalid when it cannot.
    QDateTime RecordingStart;

    // One online sample into `row` (resized by the device); left empty when the device
    // did not answer, and then nothing is delivered.
    virtual void ReadValues(TDataRow& row) = 0;
    virtual void Initialize() = 0;
    // Device information for a message box into `text`; when there is none (no device),
    // a failure whose message is in `text` as well. Shows nothing itself.
    virtual TZoltResult GetStatusText(QString& text) = 0;
    // Disposes of the device; the object is gone afterwards.
    virtual void Release();
    // Starts an online acquisition; a failure when it could not be started (the user has
    // been told why).
    virtual TZoltResult Start();
    virtual void Stop();
    // Delivers every stored row through OnData before it returns; a failure when there is
    // no device or the read-out ended early (the user has been told why; rows delivered so
    // far stay delivered).
    virtual TZoltResult ReadMemory() = 0;

    // Whether a running online acquisition still has its device: asked at the stop, so a
    // device lost just before it is noticed too. A device without a way to ask says yes.
    virtual bool StillAnswers() { return true; }
    // The device gave a running acquisition up by itself (and said so).
    bool GaveUp() const { return gaveUp_; }

    // True while the poll timer runs.
    bool IsRunning() const;
    quint8 ActiveChannelCount() const;
    void SetPollInterval(int milliseconds);
    int PollInterval() const;
    // The poll timer's tick: one sample through ReadValues to OnData or RowLog.
    void Poll();

    // "Daten werden aus dem Speicher ausgelesen (%d %)".
    static QString ProgressText(int percent);
    // Row times are 32-bit milliseconds: nothing is measured past 49.7 days.
    static constexpr quint64 kMaxTimeMs = 0xFFFFFFFFu;
    // Why a measurement ended at that limit.
    static QString TimeLimitText();

protected:
    TZolt();
    ~TZolt() override;

    // To OnData, or to RowLog when no handler is set.
    void Deliver(const TDataRow& row);
    void ShowProgress(int percent);
    void ShowStatusText(const QString& text);
    void SetBusy(bool busy);
    // Tells the receiver that the device stopped a running acquisition by itself; the
    // caller must not touch the device afterwards (the receiver may release it).
    void NotifyStopped(const QString& reason);
    // Shows `text` as an error (or as information) and returns it as a shown failure.
    static TZoltResult Fail(TZoltResult::Code code, const QString& text, bool information = false);

    QTimer* PollTimer() const { return pollTimer_; }
    void SetGaveUp() { gaveUp_ = true; }

private:
    QTimer* pollTimer_;
    bool gaveUp_ = false;
};

// Releases a device on scope exit, so every path out of an acquisition frees it.
struct TZoltRelease {
    void operator()(TZolt* device) const {
        if (device) device->Release();
    }
};
template <typename T = TZolt> using TZoltPtr = std::unique_ptr<T, TZoltRelease>;
