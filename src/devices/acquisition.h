#pragma once

#include "devices/zolt.h"
#include "model/data_row.h"
#include "model/recovery_journal.h"

#include <QCoreApplication>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class TGlobalVars;
class TMessungInfo;
class TSerZolt;
class TUSBZolt;

// One acquisition into a measurement, as the measurement session runs it: the device of the
// configured type is created for it and released after it, online rows arrive until Stop
// (or the set duration), a memory read-out runs to its end inside Start. What the rows and
// texts look like on screen is left to the callbacks.
//
// USB devices live on the device thread (see DeviceThread): they are started, polled, read
// out, stopped and released there, and their rows come to this object's thread through a
// queue, each with the time it was taken, so a busy user-interface thread loses none. The
// callbacks always run on this object's thread.
class TAcquisition : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        // A row as the device delivered it: time, then one entry per device column.
        std::function<void(const TDataRow& source)> OnRow;
        std::function<void(const QString& text)> OnStatusText;
        // The measurement's channels were set up for a new device.
        std::function<void()> OnChannelsChanged;
        // An online acquisition started (true) or ended (false).
        std::function<void(bool running)> OnRunningChanged;
        // A memory read-out delivered its rows (also when it ended early or failed).
        std::function<void(const TZoltResult& result)> OnReadoutDone;
        // A blocking operation begins or ends (busy cursor).
        std::function<void(bool busy)> OnBusy;
        // How far a memory read-out has come, in percent.
        std::function<void(int percent)> OnProgress;
    };
    // Creates the device for a type (0, 1: USB; 2: serial), initialised. Called on the device
    // thread for USB types, where the device then lives.
    using DeviceFactory = std::function<TZolt*(quint8 type, const TGlobalVars& settings)>;

    enum class Outcome { Running, ReadOut, Refused };

    TAcquisition(TMessungInfo& measurement, TGlobalVars& settings, Callbacks callbacks,
                 DeviceFactory factory = {});
    // A running acquisition is stopped first; its rows stay in the measurement.
    ~TAcquisition() override;

    // The devices of the acquisitions from now on; unset: CreateDevice.
    void SetDeviceFactory(DeviceFactory factory) {
        factory_ = factory ? std::move(factory) : DeviceFactory(&TAcquisition::CreateDevice);
    }
    // Starts as the settings say. Refused (with a message) for invalid settings, for a
    // read-out on the 318.10, and while another acquisition of the program runs.
    Outcome Start();
    // Ends an online acquisition; with no device attached it says so (unless quiet).
    void Stop(bool quiet = false);
    bool IsRunning() const { return running_; }
    // What the last acquisition came to: why it was refused or failed, or that it ended
    // without a row; success while one runs or after one that received rows.
    const TZoltResult& Result() const { return result_; }

    // The journal that keeps this acquisition's rows on disk until they are saved or given
    // up (nullptr when there is none). It outlives the acquisition's end: the rows are in no
    // file yet. Only for use while no acquisition runs.
    RecoveryJournal* Journal() const { return journal_.get(); }
    // Rows of this acquisition written into its journal file: they survive a killed
    // process (the disk has them within RecoveryJournal::kSyncMs more).
    quint64 JournaledRows() const { return journaledRows_; }
    // Rows the device delivered that wait for this object's thread.
    int QueuedRows() const;
    // Hands the queued rows to OnRow now.
    void DeliverQueued();
    // The rows so far are saved or given up: the journal goes. A running acquisition
    // journals on in a fresh one.
    void DiscardJournal();
    // A recovered measurement keeps the journal it came from until it is saved or discarded.
    void AdoptJournal(std::unique_ptr<RecoveryJournal> journal);
    // The measurement's title, fields, channel names or markers changed: the journal keeps
    // them with the rows, so a recovery brings them back.
    void JournalDocumentChanged();

    // The online poll interval for a configured interval: never below 100 ms.
    static int PollIntervalFor(qint32 measInterval);
    // The measurement's row for a device row: each channel takes the device column its
    // DeviceChannel names (0 where the row has no such column), then the measured flag.
    static TDataRow MapRow(const TMessungInfo& measurement, const TDataRow& source);
    // The acquisition that is running in this program, if any.
    static TAcquisition* Running();
    // Whether the running acquisition measures online with the logger the device menu would
    // reach for `type` (0, 1: the USB logger; 2: the serial one on port `comPort`), which
    // must then be left alone.
    static bool MeasuresWith(quint8 type, qint32 comPort);
    // The default device factory: TUSBZolt for types 0 and 1, TSerZolt for type 2.
    static TZolt* CreateDevice(quint8 type, const TGlobalVars& settings);
    // "Das Auslesen wurde abgebrochen. …": a cancelled read-out and the rows it kept.
    static QString ReadoutCancelledText(quint64 rows);

private:
    // Makes the device of a type: USB devices on the device thread (their start-up waits
    // there too), the serial one here.
    TZolt* MakeDevice(quint8 type);
    // Runs `work` where the device lives and waits for it (events go on meanwhile).
    void OnDevice(const std::function<void()>& work);
    // Runs `work` on this object's thread: at once when already there, else queued.
    void Here(std::function<void()> work);
    // A row from the device, on whatever thread delivers it.
    void Received(const TDataRow& row);
    void Stopped(const QString& reason);
    void AttachDevice(TZolt* device, bool usb);
    // The measurement's columns from the device's present channels.
    void SetUpChannels();
    void ReleaseDevice();
    void Status(const QString& text);
    void SetRunning(bool running);
    void StartDuration();
    // Shows `text` and makes it the result of a refused start.
    void Refuse(const QString& text);
    // A read-out's result from the device's; an empty memory is no success.
    void FinishReadout(TZoltResult result);
    // Starts (or ends) following the row times of an online acquisition.
    void FollowTime(bool on);
    // False for a row past the 49.7-day limit of the row times (and every row after it);
    // the first such row ends the acquisition with a message.
    bool WithinTimeLimit(const TDataRow& row);
    // A fresh journal for the acquisition that starts (the previous one's rows were saved
    // or given up before a new acquisition could begin).
    void OpenJournal(quint8 mode);
    void CloseJournal(bool keep);
    // Journal work runs on the journal thread: the disk never holds up this thread or the
    // device's.
    void OnJournal(const std::function<void()>& work);
    void StartJournalTimer();
    void StopJournalTimer();
    // On the journal thread: writes what was handed over and syncs when it is time.
    void PumpJournal();
    // A journal that cannot be written (any more): the user hears of it once.
    void JournalFailed(const QString& error);
    void JournalRow(const TDataRow& row);

    TMessungInfo& measurement_;
    TGlobalVars& settings_;
    Callbacks cb_;
    DeviceFactory factory_;
    TZolt* device_ = nullptr;
    bool usb_ = false;
    bool running_ = false;
    QTimer* tmrDuration;
    QString durationText_;
    bool followTime_ = false;
    bool haveTime_ = false;
    bool pastTimeLimit_ = false;
    quint32 lastTime_ = 0;
    quint64 elapsedMs_ = 0;
    std::atomic<quint64> rowsReceived_{0};
    TZoltResult result_;
    mutable QMutex inboxLock_;
    std::vector<TDataRow> inbox_;
    // Rows and the document's state on their way to the journal thread.
    QMutex journalInLock_;
    std::vector<TDataRow> journalRows_;
    std::optional<JournalDocument> journalDocument_;
    // Touched on the journal thread only (the accessor aside, for when nothing runs).
    std::unique_ptr<RecoveryJournal> journal_;
    QTimer* journalTimer_ = nullptr; // lives on the journal thread
    std::atomic<bool> journalWarned_{false};
    quint64 journalAppended_ = 0; // the journal thread's count of rows handed to the journal
    std::atomic<quint64> journaledRows_{0};
};
