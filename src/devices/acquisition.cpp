/*
 * Runs one acquisition from a Zolt logger, USB or serial, into a TMessungInfo, either live or as a
 * memory read-out. Start picks the path from the type and mode in the settings, creates or reuses
 * the device, sets up channels and opens a recovery journal before any row can arrive; Stop,
 * Stopped and FinishReadout release the device and close the journal. Rows come in on device
 * threads: each one is checked against the time limit, buffered under journalInLock_ for the
 * journal thread and queued under inboxLock_ for the owner thread, where the callbacks receive it.
 * journal_ and journalTimer_ are handled through OnJournal, and a process-wide slot holds the
 * running acquisition so that a second one cannot start.
 */
#include "devices/acquisition.h"

#include "devices/device_thread.h"
#include "devices/ser_zolt.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/dialogs.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"
#include "settings/global_vars.h"

#include <QThread>
#include <QTimer>

namespace {
// A function-local static gives one slot per process; SetRunning fills and clears it, and the
// destructor clears it if it still holds this object.
TAcquisition*& runningAcquisition() {
    static TAcquisition* running = nullptr;
    return running;
}
} // namespace

// Without a factory CreateDevice is used. The duration timer is single-shot and owned by this
// object; when it fires, a timed measurement ends through Stop.
TAcquisition::TAcquisition(TMessungInfo& measurement, TGlobalVars& settings, Callbacks callbacks,
                           DeviceFactory factory)
    : measurement_(measurement), settings_(settings), cb_(std::move(callbacks)),
      factory_(factory ? std::move(factory) : DeviceFactory(&TAcquisition::CreateDevice)),
      tmrDuration(new QTimer(this)) {
    tmrDuration->setSingleShot(true);
    connect(tmrDuration, &QTimer::timeout, this, [this] { Stop(); });
}

// The journal stays on disk (closed, unlocked) when its rows were neither saved nor given
// up: the next start offers them.
TAcquisition::~TAcquisition() {
    // A running or still attached device is stopped quietly first. The journal timer is stopped
    // before the journal is dropped, so its last pump still writes buffered rows.
    if (running_ || device_) Stop(true);
    if (runningAcquisition() == this) runningAcquisition() = nullptr;
    StopJournalTimer();
    OnJournal([this] { journal_.reset(); });
}

// OpenJournal, DiscardJournal and AdoptJournal capture locals by reference and read journal_ right
// after this call, so they depend on the work having finished when it returns.
void TAcquisition::OnJournal(const std::function<void()>& work) {
    JournalThread().Run(work);
}

// The timer is created inside the journal thread's work, so its timeouts and PumpJournal run
// there. With kWriteMs at 2000 ms, for example, it would fire every 500 ms.
void TAcquisition::StartJournalTimer() {
    if (journalTimer_) return;
    OnJournal([this] {
        journalTimer_ = new QTimer;
        // Rows reach the disk at most a little over kWriteMs after they came, also when they
        // come seldom.
        journalTimer_->setInterval(static_cast<int>(RecoveryJournal::kWriteMs) / 4);
        connect(journalTimer_, &QTimer::timeout, journalTimer_, [this] { PumpJournal(); });
        journalTimer_->start();
    });
}

// The last pump after deleting the timer writes rows that came in since the previous tick.
void TAcquisition::StopJournalTimer() {
    if (!journalTimer_) return;
    OnJournal([this] {
        delete journalTimer_;
        journalTimer_ = nullptr;
        PumpJournal();
    });
}

// Producers hold the lock only for the swap; the disk writes happen outside it. Without a journal
// the taken rows are dropped. journaledRows_ only catches up with journalAppended_ once Tick
// leaves nothing pending: with 120 rows appended and some still pending it keeps its earlier
// value.
void TAcquisition::PumpJournal() {
    std::vector<TDataRow> rows;
    std::optional<JournalDocument> document;
    {
        QMutexLocker lock(&journalInLock_);
        rows.swap(journalRows_);
        document.swap(journalDocument_);
    }
    if (!journal_) return;
    for (const TDataRow& row : rows)
        journal_->Append(row);
    journalAppended_ += rows.size();
    if (document) journal_->AppendDocument(*document);
    journal_->Tick();
    if (!journal_->HasPending()) journaledRows_ = journalAppended_;
    if (!journal_->WriteError().isEmpty()) JournalFailed(journal_->WriteError());
}

// Reached from the journal thread, so the warning is moved to the owner thread through Here; the
// atomic exchange lets only the first caller through.
void TAcquisition::JournalFailed(const QString& error) {
    // Told once per acquisition; the rows keep arriving, those journaled stay on disk.
    if (journalWarned_.exchange(true)) return;
    Here([error] {
        dialogs().warning(tr("Info"),
                          tr("Die Wiederherstellungsdatei kann nicht mehr geschrieben werden. Die "
                             "Messung läuft weiter; die Werte ab hier gehen bei einem Absturz "
                             "verloren.\n%1")
                              .arg(error),
                          Dialogs::Owner::ActiveWindow);
    });
}

// Called on the thread delivering rows; it only buffers them until the next pump.
void TAcquisition::JournalRow(const TDataRow& row) {
    QMutexLocker lock(&journalInLock_);
    journalRows_.push_back(row);
}

// The snapshot is taken on the calling thread. A newer snapshot replaces one not yet written, so
// only the latest document reaches the journal. Post queues the work without waiting.
void TAcquisition::JournalDocumentChanged() {
    const JournalDocument document = JournalDocument::Of(measurement_);
    {
        QMutexLocker lock(&journalInLock_);
        journalDocument_ = document;
    }
    // Between runs (rows read out or stopped, not yet saved) no timer writes it: now, then.
    if (!journalTimer_ && journal_)
        JournalThread().Post([this] {
            PumpJournal();
            if (journal_) journal_->Flush();
        });
}

// The header takes its channel names and device channels from the measurement, so Start attaches
// the device, which sets up the channels, before calling this. A previous journal is removed
// first.
void TAcquisition::OpenJournal(quint8 mode) {
    CloseJournal(false);
    JournalHeader header;
    header.StartTime = measurement_.StartTime;
    header.Interval = settings_.MeasInterval();
    header.DeviceType = settings_.ZoltType();
    header.Mode = mode;
    header.Origin = QCoreApplication::applicationName();
    for (int i = 0; i < measurement_.ChannelCount(); ++i) {
        const TKanalInfo* c = measurement_.GetChannel(i);
        header.Channels.push_back({c->Name, c->DeviceChannel});
    }
    QString error;
    const QString folder = RecoveryFolder();
    OnJournal([&] {
        journal_ = RecoveryJournal::Create(folder, header, &error);
        journalAppended_ = 0;
        journaledRows_ = 0;
    });
    // Reset so that each acquisition can warn once.
    journalWarned_ = false;
    if (!journal_) {
        // The measurement runs all the same, only unprotected: say so once per acquisition.
        journalWarned_ = true;
        dialogs().warning(tr("Info"),
                          tr("Die Messwerte werden ohne Wiederherstellungsdatei aufgezeichnet "
                             "und gehen bei einem Absturz verloren.\n%1")
                              .arg(error),
                          Dialogs::Owner::ActiveWindow);
        return;
    }
    // The document is written before the timer starts pumping rows.
    JournalDocumentChanged();
    StartJournalTimer();
}

// Stopping the timer pumps once more, so rows already buffered are written before the buffers are
// cleared. With keep the file is flushed and journal_ stays open for a later recovery; otherwise
// file and object are removed.
void TAcquisition::CloseJournal(bool keep) {
    StopJournalTimer();
    {
        QMutexLocker lock(&journalInLock_);
        journalRows_.clear();
        journalDocument_.reset();
    }
    if (!journal_) return;
    OnJournal([this, keep] {
        if (keep) {
            journal_->Flush();
            if (!journal_->WriteError().isEmpty()) JournalFailed(journal_->WriteError());
            return;
        }
        journal_->Remove();
        journal_.reset();
    });
}

// While a run goes on, the rows so far are dropped by replacing the file with a new one of the
// same header; the running timer then pumps into the new journal. Not running, it is a plain close
// without keeping.
void TAcquisition::DiscardJournal() {
    if (!journal_) return;
    if (!running_) {
        CloseJournal(false);
        return;
    }
    {
        QMutexLocker lock(&journalInLock_);
        journalRows_.clear();
        journalDocument_.reset();
    }
    QString error;
    const QString folder = RecoveryFolder();
    OnJournal([&] {
        const JournalHeader header = journal_->Header();
        journal_->Remove();
        journal_ = RecoveryJournal::Create(folder, header, &error);
    });
    if (!journal_) JournalFailed(error);
}

// The current journal is removed before the given one takes its place; no timer is started for it.
void TAcquisition::AdoptJournal(std::unique_ptr<RecoveryJournal> journal) {
    CloseJournal(false);
    OnJournal([&] { journal_ = std::move(journal); });
}

TAcquisition* TAcquisition::Running() {
    return runningAcquisition();
}

// True only while the running acquisition has a device. Types 0 and 1 match any USB acquisition;
// type 2 matches a serial device whose port name equals the one derived from comPort; any other
// type gives false.
bool TAcquisition::MeasuresWith(quint8 type, qint32 comPort) {
    const TAcquisition* running = Running();
    if (!running || !running->running_ || !running->device_) return false;
    if (type <= 1) return running->usb_;
    const auto* serial = qobject_cast<const TSerZolt*>(running->device_);
    return type == 2 && serial && serial->PortName == TSerZolt::PortNameOf(comPort);
}

// Polling never goes below 100 ms: 50 gives 100, 250 stays 250.
int TAcquisition::PollIntervalFor(qint32 measInterval) {
    return measInterval < 100 ? 100 : measInterval;
}

TDataRow TAcquisition::MapRow(const TMessungInfo& measurement, const TDataRow& source) {
    return measurement.MapDeviceRow(source);
}

// Type 2 is the serial logger on the configured COM port; every other type becomes a USB device of
// that type.
TZolt* TAcquisition::CreateDevice(quint8 type, const TGlobalVars& settings) {
    if (type == 2) return new TSerZolt(settings.COMPort(), true);
    return new TUSBZolt(type, true);
}

QString TAcquisition::ReadoutCancelledText(quint64 rows) {
    return tr("Das Auslesen wurde abgebrochen. Die %1 Zeilen bis dahin wurden übernommen.")
        .arg(rows);
}

// The serial device is built on the calling thread; a USB device is built on the device thread,
// with OnBusy around it.
TZolt* TAcquisition::MakeDevice(quint8 type) {
    if (type == 2) return factory_(type, settings_);
    TZolt* device = nullptr;
    if (cb_.OnBusy) cb_.OnBusy(true);
    // The start-up of a USB logger takes a second or more: the window goes on meanwhile.
    DeviceThread::Run([&] { device = factory_(type, settings_); });
    if (cb_.OnBusy) cb_.OnBusy(false);
    return device;
}

// Runs work on the device's thread when the device lives elsewhere, otherwise directly, including
// when there is no device.
void TAcquisition::OnDevice(const std::function<void()>& work) {
    if (device_ && device_->thread() != QThread::currentThread())
        DeviceThread::Run(work);
    else
        work();
}

// Off the owner thread, the work is queued as an event to this object and runs later on its
// thread.
void TAcquisition::Here(std::function<void()> work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Only the row that finds the inbox empty queues a DeliverQueued, so three rows arriving before
// the owner thread runs cost one queued call that delivers all three.
void TAcquisition::Received(const TDataRow& row) {
    if (QThread::currentThread() == thread()) {
        if (cb_.OnRow) cb_.OnRow(row);
        return;
    }
    bool wake = false;
    {
        QMutexLocker lock(&inboxLock_);
        wake = inbox_.empty();
        inbox_.push_back(row);
    }
    if (wake)
        QMetaObject::invokeMethod(
            this, [this] { DeliverQueued(); }, Qt::QueuedConnection);
}

int TAcquisition::QueuedRows() const {
    QMutexLocker lock(&inboxLock_);
    return static_cast<int>(inbox_.size());
}

// Callbacks run outside the lock, so a slow receiver never holds up the device thread. Stop paths
// call this directly so queued rows arrive before the result.
void TAcquisition::DeliverQueued() {
    std::vector<TDataRow> rows;
    {
        QMutexLocker lock(&inboxLock_);
        rows.swap(inbox_);
    }
    for (const TDataRow& row : rows)
        if (cb_.OnRow) cb_.OnRow(row);
}

void TAcquisition::Status(const QString& text) {
    Here([this, text] {
        if (cb_.OnStatusText) cb_.OnStatusText(text);
    });
}

// The refusal becomes result_, which the Start caller can read after Outcome::Refused.
void TAcquisition::Refuse(const QString& text) {
    dialogs().message(tr("Info"), text, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                      Dialogs::Answer::Ok, Dialogs::Owner::ActiveWindow);
    result_ = TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
}

// Queued rows are delivered first, so the measurement is complete before its start time is set. A
// successful read-out with no rows becomes NothingReceived; the journal stays only when rows came.
void TAcquisition::FinishReadout(TZoltResult result) {
    DeliverQueued();
    // The rows count from when the logger began recording. Where it cannot tell, the start
    // stays the moment of the read-out, and the measurement says so.
    if (device_ && device_->RecordingStart.isValid()) {
        measurement_.StartTime = toOleDate(device_->RecordingStart);
        measurement_.StartIs = TMessungInfo::StartKind::LoggerClock;
    } else {
        measurement_.StartIs = TMessungInfo::StartKind::ReadOutTime;
    }
    ReleaseDevice();
    CloseJournal(rowsReceived_ > 0);
    Status(QString());
    if (result && rowsReceived_ == 0)
        result = TZoltResult::Failed(TZoltResult::Code::NothingReceived,
                                     tr("Der Speicher des Zolt enthält keine Messwerte."), false);
    result_ = std::move(result);
    if (cb_.OnReadoutDone) cb_.OnReadoutDone(result_);
}

// The global slot is cleared only while it holds this object, so another acquisition's claim
// survives.
void TAcquisition::SetRunning(bool running) {
    running_ = running;
    if (running)
        runningAcquisition() = this;
    else if (runningAcquisition() == this)
        runningAcquisition() = nullptr;
    if (cb_.OnRunningChanged) cb_.OnRunningChanged(running);
}

// OnData runs on the delivering thread. Rows past the time limit are dropped before being counted
// or journaled; the others go to the journal buffer and then to the owner thread's inbox.
void TAcquisition::AttachDevice(TZolt* device, bool usb) {
    device_ = device;
    usb_ = usb;
    device_->RowsOnAnyThread = true;
    // These run where the device delivers: the device thread for USB, the serial reader's
    // own thread for the serial logger's online records.
    device_->OnData = [this](const TDataRow& row) {
        if (!WithinTimeLimit(row)) return;
        ++rowsReceived_;
        JournalRow(row);
        Received(row);
    };
    device_->OnStatusText = [this](const QString& text) { Status(text); };
    device_->OnProgress = [this](int percent) {
        Here([this, percent] {
            if (cb_.OnProgress) cb_.OnProgress(percent);
        });
    };
    device_->OnBusy = [this](bool busy) {
        Here([this, busy] {
            if (cb_.OnBusy) cb_.OnBusy(busy);
        });
    };
    // The device gave up on its own (it has told the user why): end like a stop.
    device_->OnStopped = [this](const QString& reason) {
        Here([this, reason] { Stopped(reason); });
    };

    // From another thread the device waits until the owner thread has rebuilt the channels, so
    // later rows map onto the new layout; on the owner thread a blocking queued call would
    // deadlock, hence the direct call.
    device_->OnChannelsChanged = [this] {
        if (QThread::currentThread() == thread())
            SetUpChannels();
        else
            QMetaObject::invokeMethod(
                this, [this] { SetUpChannels(); }, Qt::BlockingQueuedConnection);
    };
    SetUpChannels();
}

// Ignored once the device is gone, as after a Stop that came first.
void TAcquisition::Stopped(const QString& reason) {
    if (!device_) return;
    result_ = TZoltResult::Failed(TZoltResult::Code::ConnectionLost, reason, true);
    tmrDuration->stop();
    DeliverQueued();
    ReleaseDevice();
    CloseJournal(rowsReceived_ > 0);
    Status(QString());
    SetRunning(false);
}

// With present slots 2 and 3, USB gives channel 0 device channel 1 named Kanal 2 and channel 1
// device channel 2 named Kanal 3; serial gives device channels 2 and 3. The loop ends when the
// measurement has no further channel.
void TAcquisition::SetUpChannels() {
    const bool usb = usb_;
    measurement_.SetChannelCount(device_->ActiveChannelCount());
    // USB: the i-th present slot j feeds channel i and gives it its name; serial: slot j
    // feeds and names its channel (all six, unless a read-out lost some).
    int i = 0;
    for (int j = 1; j <= static_cast<int>(device_->Channels.size()); ++j) {
        if (!device_->Channels[j - 1]) continue;
        TKanalInfo* channel = measurement_.GetChannel(i);
        if (!channel) break;
        ++i;
        channel->DeviceChannel = static_cast<quint16>(usb ? i : j);
        channel->Name = tr("Kanal %1").arg(j);
    }
    if (cb_.OnChannelsChanged) cb_.OnChannelsChanged();
}

// Clearing pastTimeLimit_ lets a new run accept rows again.
void TAcquisition::FollowTime(bool on) {
    followTime_ = on;
    elapsedMs_ = 0;
    lastTime_ = 0;
    haveTime_ = false;
    pastTimeLimit_ = false;
}

// Once the limit is passed, this row and every later one is refused until FollowTime resets.
bool TAcquisition::WithinTimeLimit(const TDataRow& row) {
    if (pastTimeLimit_) return false;
    if (!followTime_ || row.empty()) return true;
    // Device times are 32-bit milliseconds that wrap after 49.7 days; followed in 64 bits
    // (steps between rows are short), the wrap shows as passing the limit.
    elapsedMs_ = haveTime_ ? elapsedMs_ + static_cast<quint32>(row[0] - lastTime_) : row[0];
    lastTime_ = row[0];
    haveTime_ = true;
    if (elapsedMs_ <= TZolt::kMaxTimeMs) return true;
    pastTimeLimit_ = true;
    // Not from inside the device's delivery: stopping releases the device.
    QTimer::singleShot(0, this, [this] {
        if (!running_) return;
        result_ = TZoltResult::Failed(TZoltResult::Code::TimeLimit, TZolt::TimeLimitText(), true);
        Stop(true);
        dialogs().message(tr("Info"), TZolt::TimeLimitText(), Dialogs::Icon::Information,
                          Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::MainWindow);
    });
    return false;
}

// The callbacks are cleared on the device thread before Release, so no row can be added after
// device_ is cleared.
void TAcquisition::ReleaseDevice() {
    if (!device_) return;
    TZolt* device = device_;
    OnDevice([device] {
        device->OnData = nullptr;
        device->OnStopped = nullptr;
        device->Release();
    });
    device_ = nullptr;
    // Rows the device sent before it let go are kept; none come after.
    DeliverQueued();
}

// The duration is in milliseconds; zero or less means a measurement without end. For 90000 the
// timer stops after 90 s and the text shows 90.00 in the locale's format.
void TAcquisition::StartDuration() {
    const qint32 duration = settings_.MeasDuration();
    if (duration <= 0) {
        durationText_ = tr("Dauermessung aktiv");
        return;
    }
    tmrDuration->start(duration);
    durationText_ =
        tr("Messung über %1 Sekunden aktiv").arg(QLocale().toString(duration / 1000.0, 'f', 2));
}

// A start while this acquisition already runs is refused without a message. Result and row count
// are reset before the type and mode checks, which refuse types above 2 and modes above 1.
TAcquisition::Outcome TAcquisition::Start() {
    if (TAcquisition* other = Running(); other && other != this) {
        Refuse(tr("Es läuft bereits eine Messung. Bitte stoppen Sie diese zuerst."));
        return Outcome::Refused;
    }
    if (running_) return Outcome::Refused;
    result_ = {};
    rowsReceived_ = 0;
    const quint8 type = settings_.ZoltType();
    const quint8 mode = settings_.ZoltMode();
    if (type > 2) {
        Refuse(
            tr("Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ ausgewählt ist!"));
        return Outcome::Refused;
    }
    if (mode > 1) {
        Refuse(tr(
            "Messung kann nicht gestartet werden, da ein ungültiger Zolt-Modus ausgewählt ist!"));
        return Outcome::Refused;
    }

    // USB online: an attached device is reused. It is attached before OpenJournal so the header
    // has its channels, and time tracking is reset before rows flow.
    if (type <= 1 && mode == 0) {
        if (!device_) AttachDevice(MakeDevice(type), true);
        FollowTime(true);
        OpenJournal(0);
        TZoltResult started;
        OnDevice([this, &started] {
            device_->SetPollInterval(PollIntervalFor(settings_.MeasInterval()));
            started = device_->Start();
        });
        // Journal and device are let go, and the device's failure is kept as the result.
        if (!started) {
            // No device: it said so.
            CloseJournal(false);
            ReleaseDevice();
            result_ = std::move(started);
            return Outcome::Refused;
        }
        // The duration timer starts only after the device started.
        StartDuration();
        Status(durationText_);
        SetRunning(true);
        return Outcome::Running;
    }
    if (type <= 1) { // memory read-out
        if (type == 0) {
            Refuse(tr(
                "Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht unterstützt!"));
            return Outcome::Refused;
        }
        Status(TZolt::ProgressText(0));
        if (!device_) AttachDevice(MakeDevice(type), true);
        // A read-out checks the limit itself, with the device's own record count.
        FollowTime(false);
        OpenJournal(1);
        TZoltResult read;
        // The cancel flag lives on this stack, so the device's pointer to it is cleared right
        // after the read.
        std::atomic<bool> cancel{false};
        device_->Cancel = &cancel;
        device_->LastProgress.store(-1);
        if (device_->thread() != QThread::currentThread())
            DeviceThread::Run([this, &read] { read = device_->ReadMemory(); },
                              tr("Speicher des Zolt wird ausgelesen"), &cancel,
                              &device_->LastProgress);
        else
            read = device_->ReadMemory();
        device_->Cancel = nullptr;
        // A cancel the device has not shown yet: the queued rows are delivered first so the count
        // covers them, then the user learns how many rows were kept.
        if (cancel.load() && read.code == TZoltResult::Code::Incomplete && !read.shown) {
            DeliverQueued();
            const QString text = ReadoutCancelledText(rowsReceived_);
            dialogs().info(text);
            read = TZoltResult::Failed(TZoltResult::Code::Incomplete, text, true);
        }
        FinishReadout(std::move(read));
        return Outcome::ReadOut;
    }
    // Serial online: the port is selected when the device is made; the duration timer runs before
    // Start and is stopped again on failure.
    if (mode == 0) { // serial, online: the device paces itself
        if (!device_) {
            AttachDevice(MakeDevice(type), false);
            static_cast<TSerZolt*>(device_)->SelectPort(settings_.COMPort());
        }
        StartDuration();
        Status(durationText_);
        FollowTime(true);
        OpenJournal(0);
        if (TZoltResult started = device_->Start(); !started) {
            // The device told the user why (port not to be opened, ...).
            CloseJournal(false);
            tmrDuration->stop();
            ReleaseDevice();
            Status(QString());
            result_ = std::move(started);
            return Outcome::Refused;
        }
        SetRunning(true);
        return Outcome::Running;
    }
    // Serial, memory read-out.
    if (!device_) {
        AttachDevice(MakeDevice(type), false);
        static_cast<TSerZolt*>(device_)->SelectPort(settings_.COMPort());
    }
    auto* serial = static_cast<TSerZolt*>(device_);
    serial->SelectPort(settings_.COMPort());
    serial->EndRecording();
    Status(TZolt::ProgressText(0));
    FollowTime(false);
    OpenJournal(1);
    FinishReadout(serial->ReadMemory());
    return Outcome::ReadOut;
}

// quiet suppresses the no-hardware message and makes a USB device be released even when it was not
// polling. The nothing-received check and the lost check come before anything is stopped.
void TAcquisition::Stop(bool quiet) {
    const bool wasRunning = running_;
    // An acquisition that ran and got nothing did not succeed, however it ended.
    if (running_ && result_ && rowsReceived_ == 0)
        result_ = TZoltResult::Failed(TZoltResult::Code::NothingReceived,
                                      tr("Es wurden keine Messwerte empfangen."), false);
    // A logger pulled out shortly before the stop (the end of the duration, Ctrl-C) is lost
    // all the same: whether it still answers is asked before it is stopped.
    bool lost = false, toldLost = false;
    if (running_ && usb_ && device_)
        OnDevice([this, &lost, &toldLost] {
            toldLost = device_->GaveUp();
            lost = toldLost || (device_->IsRunning() && !device_->StillAnswers());
        });
    running_ = false;
    if (!device_) {
        if (!quiet)
            dialogs().message(
                tr("Info"),
                tr("Messung kann nicht gestoppt werden, da keine Messhardware initialisiert ist."),
                Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                Dialogs::Owner::ActiveWindow);
    } else if (!usb_) {
        // A serial device is always stopped and released.
        device_->Stop();
        ReleaseDevice();
    } else {
        bool wasPolling = false;
        OnDevice([this, &wasPolling] {
            wasPolling = device_->IsRunning();
            if (wasPolling) device_->Stop();
        });
        // A USB device that was not polling and the stop was not quiet stays attached, and the
        // next Start reuses it.
        if (wasPolling || quiet) ReleaseDevice();
    }
    tmrDuration->stop();
    // An acquisition that got nothing leaves nothing to recover.
    if (wasRunning) CloseJournal(rowsReceived_ > 0);
    if (lost) {
        result_ = TZoltResult::Failed(TZoltResult::Code::ConnectionLost,
                                      TUSBZolt::LostConnectionText(), true);
        // A device that noticed the loss itself has told of it already.
        if (!toldLost)
            dialogs().message(tr("Fehler"), result_.message, Dialogs::Icon::Error,
                              Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                              Dialogs::Owner::MainWindow);
    }
    Status(QString());
    // The running callback comes last, once result_ has its final value.
    SetRunning(false);
}
