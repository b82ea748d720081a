#include "devices/acquisition.h"

#include "devices/ser_zolt.h"
#include "devices/usb_zolt.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"
#include "settings/global_vars.h"

#include <QTimer>

namespace {
TAcquisition*& runningAcquisition() {
    static TAcquisition* running = nullptr;
    return running;
}
} // namespace

TAcquisition::TAcquisition(TMessungInfo& measurement, TGlobalVars& settings, Callbacks callbacks,
                           DeviceFactory factory)
    : measurement_(measurement), settings_(settings), cb_(std::move(callbacks)),
      factory_(factory ? std::move(factory) : DeviceFactory(&TAcquisition::CreateDevice)),
      tmrDuration(new QTimer(this)), tmrJournal(new QTimer(this)) {
    tmrDuration->setSingleShot(true);
    connect(tmrDuration, &QTimer::timeout, this, [this] { Stop(); });
    // Rows that arrive seldom reach the disk without waiting for the next one.
    tmrJournal->setInterval(static_cast<int>(RecoveryJournal::kWriteMs) / 2);
    connect(tmrJournal, &QTimer::timeout, this, [this] {
        if (journal_) journal_->Tick();
    });
}

// The journal stays on disk (closed, unlocked) when its rows were neither saved nor given
// up: the next start offers them.
TAcquisition::~TAcquisition() {
    if (running_ || device_) Stop(true);
    if (runningAcquisition() == this) runningAcquisition() = nullptr;
}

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
    journal_ = RecoveryJournal::Create(RecoveryFolder(), header, &error);
    if (!journal_) {
        // The measurement runs all the same, only unprotected: say so once per acquisition.
        dialogs().warning(tr("Info"),
                          tr("Die Messwerte werden ohne Wiederherstellungsdatei aufgezeichnet "
                             "und gehen bei einem Absturz verloren.\n%1")
                              .arg(error),
                          Dialogs::Owner::ActiveWindow);
        return;
    }
    journalWarned_ = false;
    tmrJournal->start();
}

void TAcquisition::CloseJournal(bool keep) {
    tmrJournal->stop();
    if (!journal_) return;
    if (keep) {
        journal_->Flush();
        return;
    }
    journal_->Remove();
    journal_.reset();
}

void TAcquisition::DiscardJournal() {
    if (!journal_) return;
    if (!running_) {
        CloseJournal(false);
        return;
    }
    const JournalHeader header = journal_->Header();
    journal_->Remove();
    QString error;
    journal_ = RecoveryJournal::Create(RecoveryFolder(), header, &error);
}

void TAcquisition::AdoptJournal(std::unique_ptr<RecoveryJournal> journal) {
    CloseJournal(false);
    journal_ = std::move(journal);
}

TAcquisition* TAcquisition::Running() {
    return runningAcquisition();
}

int TAcquisition::PollIntervalFor(qint32 measInterval) {
    return measInterval < 100 ? 100 : measInterval;
}

TDataRow TAcquisition::MapRow(const TMessungInfo& measurement, const TDataRow& source) {
    const int channels = measurement.ChannelCount();
    TDataRow row(channels + 2);
    row[0] = source.empty() ? 0 : source[0];
    for (int i = 0; i < channels; ++i) {
        const quint16 dc = measurement.GetChannel(i)->DeviceChannel;
        row[i + 1] = dc < source.size() ? source[dc] : 0;
    }
    row[channels + 1] = 1;
    return row;
}

TZolt* TAcquisition::CreateDevice(quint8 type, const TGlobalVars& settings) {
    if (type == 2) return new TSerZolt(settings.COMPort(), true);
    return new TUSBZolt(type, true);
}

void TAcquisition::Status(const QString& text) {
    if (cb_.OnStatusText) cb_.OnStatusText(text);
}

void TAcquisition::Refuse(const QString& text) {
    dialogs().message(tr("Info"), text, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                      Dialogs::Answer::Ok, Dialogs::Owner::ActiveWindow);
    result_ = TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
}

void TAcquisition::FinishReadout(TZoltResult result) {
    ReleaseDevice();
    CloseJournal(rowsReceived_ > 0);
    Status(QString());
    if (result && rowsReceived_ == 0)
        result = TZoltResult::Failed(TZoltResult::Code::NothingReceived,
                                     tr("Der Speicher des Zolt enthält keine Messwerte."), false);
    result_ = std::move(result);
    if (cb_.OnReadoutDone) cb_.OnReadoutDone(result_);
}

void TAcquisition::SetRunning(bool running) {
    running_ = running;
    if (running)
        runningAcquisition() = this;
    else if (runningAcquisition() == this)
        runningAcquisition() = nullptr;
    if (cb_.OnRunningChanged) cb_.OnRunningChanged(running);
}

void TAcquisition::AttachDevice(TZolt* device, bool usb) {
    device_ = device;
    usb_ = usb;
    device_->OnData = [this](const TDataRow& row) {
        if (!WithinTimeLimit(row)) return;
        ++rowsReceived_;
        if (journal_) {
            journal_->Append(row);
            if (!journalWarned_ && !journal_->WriteError().isEmpty()) {
                journalWarned_ = true;
                Status(journal_->WriteError());
            }
        }
        if (cb_.OnRow) cb_.OnRow(row);
    };
    device_->OnStatusText = [this](const QString& text) { Status(text); };
    device_->OnBusy = [this](bool busy) {
        if (cb_.OnBusy) cb_.OnBusy(busy);
    };
    // The device gave up on its own (it has told the user why): end like a stop.
    device_->OnStopped = [this](const QString& reason) {
        result_ = TZoltResult::Failed(TZoltResult::Code::ConnectionLost, reason, true);
        tmrDuration->stop();
        ReleaseDevice();
        CloseJournal(rowsReceived_ > 0);
        Status(QString());
        SetRunning(false);
    };

    device_->OnChannelsChanged = [this] { SetUpChannels(); };
    SetUpChannels();
}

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

void TAcquisition::FollowTime(bool on) {
    followTime_ = on;
    elapsedMs_ = 0;
    lastTime_ = 0;
    haveTime_ = false;
    pastTimeLimit_ = false;
}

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

void TAcquisition::ReleaseDevice() {
    if (!device_) return;
    TZolt* device = device_;
    device_ = nullptr;
    device->OnData = nullptr;
    device->OnStopped = nullptr;
    device->Release();
}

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

    if (type <= 1 && mode == 0) {
        if (!device_) AttachDevice(factory_(type, settings_), true);
        device_->SetPollInterval(PollIntervalFor(settings_.MeasInterval()));
        FollowTime(true);
        OpenJournal(0);
        if (TZoltResult started = device_->Start(); !started) {
            // No device: it said so.
            CloseJournal(false);
            ReleaseDevice();
            result_ = std::move(started);
            return Outcome::Refused;
        }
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
        if (!device_) AttachDevice(factory_(type, settings_), true);
        // A read-out checks the limit itself, with the device's own record count.
        FollowTime(false);
        OpenJournal(1);
        FinishReadout(device_->ReadMemory());
        return Outcome::ReadOut;
    }
    if (mode == 0) { // serial, online: the device paces itself
        if (!device_) {
            AttachDevice(factory_(type, settings_), false);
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
        AttachDevice(factory_(type, settings_), false);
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

void TAcquisition::Stop(bool quiet) {
    const bool wasRunning = running_;
    // An acquisition that ran and got nothing did not succeed, however it ended.
    if (running_ && result_ && rowsReceived_ == 0)
        result_ = TZoltResult::Failed(TZoltResult::Code::NothingReceived,
                                      tr("Es wurden keine Messwerte empfangen."), false);
    running_ = false;
    if (!device_) {
        if (!quiet)
            dialogs().message(
                tr("Info"),
                tr("Messung kann nicht gestoppt werden, da keine Messhardware initialisiert ist."),
                Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                Dialogs::Owner::ActiveWindow);
    } else if (!usb_) {
        device_->Stop();
        ReleaseDevice();
    } else if (device_->IsRunning()) {
        device_->Stop();
        ReleaseDevice();
    } else if (quiet) {
        ReleaseDevice();
    }
    tmrDuration->stop();
    // An acquisition that got nothing leaves nothing to recover.
    if (wasRunning) CloseJournal(rowsReceived_ > 0);
    Status(QString());
    SetRunning(false);
}
