/*
 * Runs one logger unattended as a station. Each run records through a MeasurementSession, is saved
 * as a .zolt file in the configured folder when it ends, and rotates at midnight or after a set
 * number of rows. Rows that have reached the recovery journal are passed to an MQTT broker and a
 * database writer, along with alarms from a tolerance band. Per-run progress lives in outboxes,
 * kept in memory and as files under .recovery. MQTT acknowledgements are stored as one 64-bit key,
 * with the run key in the high 32 bits and the row time in ms in the low 32. Start must come
 * first; Stop ends the current run and releases the publishers.
 */
#include "station/station.h"

#include "model/messung_file.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "model/referenz_info.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"
#include "platform/settings_backend.h"
#include "publish/mqtt_publisher.h"
#include "publish/pg_writer.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Delay before another attempt to start a run after the logger failed to start or stopped on its
// own.
constexpr int kRestartMs = 10'000;
// A serial device given as a path is handed over through the ZOLT_COMn environment variable, with
// n this number, so the settings can name it as a COM port.
constexpr int kPortForPath = 1; // a device path is reached as this COM port (this process only)

// A band of fixed edges over the whole of a run (the rows' times end at 49.7 days).
std::optional<ToleranceBand> fixedBand(double lower, double upper) {
    TReferenzInfo reference;
    const auto tenths = [](double c) { return static_cast<qint32>(std::lround(c * 10)); };
    // The band is stored as a centre with distances above and below, in tenths of a degree. For
    // example, lower 2.0 and upper 8.1 give 20 and 81, so mid is 50 (integer division), above 31
    // and below 30. Rows at 0 and 0xFFFFFFFF ms keep these edges for the whole run.
    const qint32 mid = (tenths(lower) + tenths(upper)) / 2;
    const quint32 above = static_cast<quint32>(tenths(upper) - mid);
    const quint32 below = static_cast<quint32>(mid - tenths(lower));
    for (const quint32 t : {0u, 0xFFFFFFFFu})
        reference.AddRow({t, ValueCell(mid), above, below, 1});
    return ToleranceBand(reference);
}

QString runName(const StationConfig& c, const QDateTime& at) {
    // Names a run station_logger_date_time to the second, so runs of one station and logger sort
    // by their start.
    return QStringLiteral("%1_%2_%3")
        .arg(TopicLevel(c.name), TopicLevel(c.loggers.front().name),
             at.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
}

} // namespace

Station::Station(StationConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), logger_(config_.loggers.front()),
      backend_(std::make_unique<MemorySettingsBackend>()), midnight_(new QTimer(this)),
      restart_(new QTimer(this)), outboxTimer_(new QTimer(this)), durableTimer_(new QTimer(this)) {
    // Settings live in a MemorySettingsBackend owned by the station, and only the first configured
    // logger is used.
    settings_ = std::make_unique<TGlobalVars>(*backend_);
    settings_->SetZoltType(logger_.type);
    settings_->SetZoltMode(0);
    settings_->SetMeasDuration(0);
    settings_->SetMeasInterval(logger_.intervalMs);
    // Type 2 is the serial model. For example, "/dev/ttyUSB0" is reached as port 1 through
    // ZOLT_COM1, while "COM4" becomes port 4 via mid(3).
    if (logger_.type == 2) {
        if (logger_.port.startsWith(QLatin1Char('/'))) {
            qputenv(qPrintable(QStringLiteral("ZOLT_COM%1").arg(kPortForPath)),
                    QFile::encodeName(logger_.port));
            settings_->SetCOMPort(kPortForPath);
        } else {
            settings_->SetCOMPort(logger_.port.mid(3).toInt());
        }
    }
    topic_ = config_.TopicOf(logger_);
    midnight_->setSingleShot(true);
    connect(midnight_, &QTimer::timeout, this, &Station::Rotate);
    restart_->setSingleShot(true);
    restart_->setInterval(kRestartMs);
    // Each failed attempt re-arms the single-shot timer, so starts are retried every 10 s until
    // one succeeds.
    connect(restart_, &QTimer::timeout, this, [this] {
        QString problem;
        if (!StartRun(&problem)) {
            emit log(problem);
            restart_->start();
        }
    });
    // Journaled rows can lag behind appended rows, so this polls every 100 ms and delivers what
    // the journal has caught up with, even when no new rows arrive.
    durableTimer_->setInterval(100);
    connect(durableTimer_, &QTimer::timeout, this, [this] { DeliverDurable(false); });
    // Every 500 ms, outboxes of finished runs are checked and removed once fully delivered.
    outboxTimer_->setInterval(500);
    connect(outboxTimer_, &QTimer::timeout, this, &Station::CheckOutboxes);
}

Station::~Station() {
    // The mark file descriptor is closed only after Stop has released the publisher whose
    // delivered hook writes to it.
    if (!stopping_) Stop();
    if (markFd_ >= 0) ::close(markFd_);
}

quint64 Station::NextRunKey(const QDateTime& start) {
    // Run keys strictly increase even when runs start in the same second or the clock goes back.
    // For example, last key 1000 and a start of 995 give 1001.
    lastRunKey_ =
        std::max<quint64>(static_cast<quint64>(start.toSecsSinceEpoch()), lastRunKey_ + 1);
    return lastRunKey_;
}

QString Station::RecoveryPath() const {
    return QDir(config_.folder).filePath(QStringLiteral(".recovery"));
}

QString Station::OutboxPath(const QString& run) const {
    return QDir(RecoveryPath()).filePath(run + QStringLiteral(".outbox"));
}

bool Station::Start(QString* problem) {
    // A folder that cannot be created or written fails the start before any publisher is opened.
    if (!QDir().mkpath(RecoveryPath()) || !QFileInfo(config_.folder).isWritable()) {
        *problem = tr("Der Ordner \"%1\" kann nicht beschrieben werden.").arg(config_.folder);
        return false;
    }
    // A reference file takes precedence over fixed band edges; with neither, no alarms are
    // watched.
    if (!logger_.reference.isEmpty()) {
        TReferenzInfo reference;
        if (!reference.Load(logger_.reference)) {
            *problem = tr("Die Referenz \"%1\" kann nicht geladen werden.").arg(logger_.reference);
            return false;
        }
        band_ = ToleranceBand(reference);
    } else if (logger_.band) {
        band_ = fixedBand(logger_.band->first, logger_.band->second);
    }
    // The journals of this station live beside its files.
    SetRecoveryFolderOverride(RecoveryPath());
    if (config_.mqtt) {
        const QByteArray mark =
            QFile::encodeName(QDir(RecoveryPath()).filePath(QStringLiteral("mqtt.delivered")));
        // The mark file holds one 8-byte key at offset 0, the last acknowledged row key. Its high
        // 32 bits restore lastRunKey_, so a restarted station does not reuse a run key the broker
        // has already seen.
        markFd_ = ::open(mark.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        quint64 key = 0;
        if (markFd_ >= 0 && ::pread(markFd_, &key, sizeof key, 0) == sizeof key)
            lastRunKey_ = key >> 32;
        mqtt_ = std::make_unique<MqttPublisher>(*config_.mqtt, topic_ + QStringLiteral("/status"));
        // Written the moment the broker acknowledges: a killed station publishes nothing
        // twice after its restart.
        mqtt_->SetDeliveredHook([fd = markFd_](quint64 delivered) {
            if (fd >= 0 && ::pwrite(fd, &delivered, sizeof delivered, 0) != sizeof delivered)
                return;
        });
        if (!mqtt_->Start(problem)) {
            *problem = tr("[mqtt] host %1, port %2: %3")
                           .arg(config_.mqtt->host)
                           .arg(config_.mqtt->port)
                           .arg(*problem);
            mqtt_.reset();
            return false;
        }
        // A broker that answers and refuses (user, password, TLS) is a mistake of the
        // configuration, not an outage: the station does not start.
        QElapsedTimer waited;
        waited.start();
        // Events are pumped for up to 5 s so the publisher can report a connection or a refusal. A
        // broker that does not answer within that time lets the start go on, as an outage.
        while (waited.elapsed() < 5000 && !mqtt_->Connected() && !mqtt_->Refused()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        if (mqtt_->Refused()) {
            *problem = tr("[mqtt] user, password_file: %1").arg(mqtt_->LastProblem());
            mqtt_->Stop(0);
            mqtt_.reset();
            return false;
        }
        connect(mqtt_.get(), &MqttPublisher::delivered, this, &Station::Delivered);
        connect(mqtt_.get(), &MqttPublisher::connectedChanged, this, [this](bool on) {
            emit log(on ? tr("MQTT: verbunden mit %1:%2.")
                              .arg(config_.mqtt->host)
                              .arg(config_.mqtt->port)
                        : tr("MQTT: %1").arg(mqtt_->LastProblem()));
            emit statusChanged();
        });
    }
    // An empty conninfo means no database writer.
    if (!config_.conninfo.isEmpty()) {
        pg_ = std::make_unique<PgWriter>(config_.conninfo);
        connect(pg_.get(), &PgWriter::connectedChanged, this, [this](bool on) {
            emit log(on ? tr("Datenbank: verbunden.")
                        : tr("Datenbank: %1").arg(pg_->LastProblem()));
            emit statusChanged();
        });
        pg_->Start();
    }
    // Earlier runs are recovered before the first new run, with the publishers already up. This
    // lets their keys raise lastRunKey_ before NextRunKey is asked, and their outboxes occupy
    // their names before the new run's name is checked.
    RecoverEarlierRuns();
    // A run that cannot start stops the station again, which closes the publishers just started.
    if (!StartRun(problem)) {
        Stop();
        return false;
    }
    outboxTimer_->start();
    durableTimer_->start();
    ScheduleMidnight();
    return true;
}

RunInfo Station::InfoOf(const TMessungInfo& m, const QString& run) const {
    RunInfo info;
    info.station = config_.name;
    info.logger = logger_.name;
    info.run = run;
    // Type 2 is the serial model and 1 and 0 the two USB models; the serial model reports an
    // interval of 0.
    info.model = QString::fromLatin1(logger_.type == 2   ? "serial"
                                     : logger_.type == 1 ? "USB-Zolt 318.14"
                                                         : "USB-Zolt 318.10");
    info.start = fromOleDate(m.StartTime);
    info.intervalMs = logger_.type == 2 ? 0 : logger_.intervalMs;
    for (int c = 0; c < m.ChannelCount(); ++c)
        info.channels << m.GetChannel(c)->Name;
    return info;
}

bool Station::StartRun(QString* problem) {
    const QDateTime now = QDateTime::currentDateTime();
    // Each candidate is rebuilt from the base name, so suffixes do not pile up: base, base_2,
    // base_3 and so on, skipping any name that has an outbox or a .zolt file.
    run_ = runName(config_, now);
    // Two runs within one second (a short rotation) keep their own files.
    for (int n = 2; outboxes_.count(run_) > 0 ||
                    QFile::exists(QDir(config_.folder).filePath(run_ + QStringLiteral(".zolt")));
         ++n)
        run_ = runName(config_, now) + QStringLiteral("_%1").arg(n);
    runRows_ = 0;
    runDelivered_ = 0;
    // Each run gets a new session. Whenever its channels change, the logger's configured names
    // replace the device's names, and empty entries leave a channel's name alone.
    session_ = std::make_unique<MeasurementSession>(*settings_);
    TMessungInfo& m = session_->Document();
    m.StartTime = toOleDate(now);
    m.Title = run_;
    m.User = config_.name;
    m.Description = tr("Station %1, Logger %2").arg(config_.name, logger_.name);
    connect(session_.get(), &MeasurementSession::channelsChanged, this, [this] {
        for (int c = 0; c < logger_.channels.size() && c < session_->Document().ChannelCount();
             ++c) {
            if (!logger_.channels[c].isEmpty()) session_->RenameChannel(c, logger_.channels[c]);
        }
    });
    connect(session_.get(), &MeasurementSession::rowsAppended, this, &Station::RowsAppended);
    connect(session_.get(), &MeasurementSession::statusText, this, [this](const QString& text) {
        if (!text.isEmpty()) emit log(text);
    });
    connect(session_.get(), &MeasurementSession::runningChanged, this, [this](bool running) {
        // ending_ and stopping_ keep a deliberate stop from being taken for the logger quitting on
        // its own.
        if (!running && !stopping_ && !ending_ && !run_.isEmpty()) AcquisitionEnded();
    });
    // On failure, the journal of the attempt is discarded and run_ cleared, so callbacks and
    // RowsAppended see no run.
    if (session_->Start() != TAcquisition::Outcome::Running) {
        *problem = tr("Der Logger \"%1\" startet nicht: %2")
                       .arg(logger_.name, session_->Acquisition().Result().message);
        session_->Acquisition().DiscardJournal();
        session_.reset();
        run_.clear();
        return false;
    }
    session_->DocumentChanged();
    if (band_) watcher_ = std::make_unique<ExcursionWatcher>(*band_, m.ChannelCount());
    Outbox& box = outboxes_[run_];
    box.info = InfoOf(m, run_);
    // The run key maps back to the run name, because acknowledgements carry only the key.
    box.runKey = NextRunKey(now);
    runOfKey_[box.runKey] = run_;
    // The outbox file is written at once, so a kill during the run still leaves the run's key on
    // disk.
    if (Delivering()) WriteOutbox(run_);
    if (pg_) pg_->BeginRun(box.info);
    // Home Assistant discovery messages go out retained, one per channel, at every run start.
    if (mqtt_ && config_.homeAssistant) {
        for (int c = 0; c < box.info.channels.size(); ++c) {
            const auto [topic, payload] = DiscoveryMessage(box.info, c, topic_);
            mqtt_->PublishOther(topic, payload, true);
        }
    }
    emit log(tr("Lauf %1 begonnen.").arg(run_));
    emit statusChanged();
    return true;
}

void Station::RowsAppended(int first, int count) {
    // Rows arriving after EndRun has cleared the run are ignored.
    if (run_.isEmpty()) return;
    const TMessungInfo& m = session_->Document();
    Outbox& box = outboxes_[run_];
    // A channel renamed during the run: the database hears of it.
    if (QStringList names = InfoOf(m, run_).channels; box.info.channels != names) {
        box.info.channels = std::move(names);
        if (pg_) pg_->BeginRun(box.info);
    }
    // Delivery follows the journal, not this batch, so only rows already journaled go out here.
    DeliverDurable(false);
    if (watcher_) {
        // Every new row is fed to the watcher. A channel that just left the band raises an alarm
        // begin, and one that came back raises an alarm end. Each alarm is logged and sent, not
        // retained, to the broker and the database, with the band's edges at that row's time, or 0
        // where the band has none.
        for (int r = first; r < first + count; ++r) {
            const quint32* row = m.RowData(r);
            watcher_->Feed(row);
            const auto alarm = [&](int channel, bool begin) {
                const auto edges = band_->At(row[0]);
                AlarmEvent a{channel,
                             begin,
                             row[0],
                             CellValue(row[1 + channel]),
                             edges ? static_cast<qint32>(std::lround(edges->lower)) : 0,
                             edges ? static_cast<qint32>(std::lround(edges->upper)) : 0};
                emit log(
                    tr("Alarm %1: %2 bei %3 ms, %4 °C")
                        .arg(begin ? tr("Beginn") : tr("Ende"), box.info.channels.value(channel))
                        .arg(row[0])
                        .arg(QString::fromLatin1(TenthsText(a.tenths))));
                if (mqtt_)
                    mqtt_->PublishOther(topic_ + QStringLiteral("/alarm"), AlarmJson(box.info, a),
                                        false);
                if (pg_) pg_->Alarm(run_, a);
            };
            for (const int c : watcher_->JustLeft())
                alarm(c, true);
            for (const int c : watcher_->JustReturned())
                alarm(c, false);
        }
    }
    rows_ += count;
    runRows_ += count;
    // Rotation is queued, not called, because EndRun destroys the session that is emitting this
    // signal. With rotateRows 1000, the batch that takes runRows_ from 990 to 1010 triggers it
    // once this handler returns.
    if (config_.rotateRows > 0 && runRows_ >= config_.rotateRows)
        QMetaObject::invokeMethod(this, &Station::Rotate, Qt::QueuedConnection);
    emit statusChanged();
}

void Station::DeliverDurable(bool all) {
    if (!session_ || run_.isEmpty() || !Delivering()) return;
    const TMessungInfo& m = session_->Document();
    // Unless all is asked, delivery stops at the journaled rows, so nothing is published that a
    // crash could lose. For example, 120 rows, 100 journaled and 80 delivered send rows 80 to 99
    // and leave runDelivered_ at 100.
    const int safe =
        all ? m.RowCount()
            : static_cast<int>(std::min<quint64>(static_cast<quint64>(m.RowCount()),
                                                 session_->Acquisition().JournaledRows()));
    if (safe <= runDelivered_) return;
    Deliver(outboxes_[run_], m, runDelivered_, safe - runDelivered_);
    runDelivered_ = safe;
}

void Station::Deliver(Outbox& box, const TMessungInfo& m, int first, int count) {
    for (int r = first; r < first + count; ++r) {
        const quint32* cells = m.RowData(r);
        PublishedRow row;
        row.ms = cells[0];
        row.tenths.reserve(static_cast<std::size_t>(m.ChannelCount()));
        for (int c = 0; c < m.ChannelCount(); ++c)
            row.tenths.emplace_back(CellValue(cells[1 + c]));
        if (box.haveRows && row.ms <= box.lastMs) continue; // a run's times only grow
        box.haveRows = true;
        box.lastMs = row.ms;
        // Rows up to the acknowledged time in box.mqtt are not sent again to the broker. The key
        // packs the run key above the row time, so run key 5 and 1200 ms give (5 << 32) | 1200,
        // which Delivered and the mark file decode.
        if (mqtt_ && (!box.mqtt || row.ms > *box.mqtt))
            mqtt_->PublishRow((box.runKey << 32) | row.ms, topic_ + QStringLiteral("/rows"),
                              RowJson(box.info, row));
        // The database gets every row that passed the time check, whatever the broker has
        // acknowledged.
        if (pg_) pg_->AppendRow(box.info.run, row);
    }
}

void Station::EndRun() {
    if (!session_) return;
    const QString run = run_;
    // ending_ holds while the session stops, so its runningChanged does not call AcquisitionEnded.
    ending_ = true;
    if (session_->IsRunning()) session_->Stop(true);
    session_->FlushRows();
    TMessungInfo& m = session_->Document();
    DeliverDurable(true); // the rows are in the file or stay in the journal
    // run_ is cleared before the file is written, so later RowsAppended and DeliverDurable calls
    // do nothing.
    run_.clear();
    ending_ = false;
    Outbox& box = outboxes_[run];
    box.ended = true;
    if (m.RowCount() > 0) {
        const QString path = QDir(config_.folder).filePath(run + QStringLiteral(".zolt"));
        const MessungFileStatus status = SaveMessungFile(m, path, QByteArray());
        if (status.result == MessungFileStatus::Result::Ok) {
            files_ << path;
            // The journal is dropped only once the file is written; after a failed save it stays
            // for RecoverEarlierRuns at the next start.
            session_->Acquisition().DiscardJournal();
            emit log(tr("%1 Zeilen in \"%2\" gespeichert.").arg(m.RowCount()).arg(path));
        } else {
            emit log(tr("\"%1\" kann nicht geschrieben werden; die Messwerte bleiben im "
                        "Journal.")
                         .arg(path));
        }
        // The run's end time is its start plus the last row's time.
        if (pg_) pg_->EndRun(run, box.info.start.addMSecs(m.GetTime(m.RowCount() - 1)));
    } else {
        // An empty run writes no file and drops its journal.
        session_->Acquisition().DiscardJournal();
    }
    // The outbox is rewritten with ended=1, which CheckOutboxes requires before it removes an
    // outbox.
    if (Delivering()) WriteOutbox(run);
    watcher_.reset();
    session_.reset();
}

void Station::Rotate() {
    // Called by the midnight timer and by the row limit; if the new run fails to start, the 10 s
    // retry takes over.
    if (stopping_ || run_.isEmpty()) return;
    EndRun();
    QString problem;
    if (!StartRun(&problem)) {
        emit log(problem);
        restart_->start();
    }
    ScheduleMidnight();
}

void Station::AcquisitionEnded() {
    // The logger stopped on its own (lost, silent): keep what came and try again.
    emit log(tr("Der Logger \"%1\" misst nicht mehr; neuer Versuch in %2 s.")
                 .arg(logger_.name)
                 .arg(kRestartMs / 1000));
    EndRun();
    restart_->start();
}

void Station::ScheduleMidnight() {
    // Midnight rotation is used only without a row limit. The delay is clamped to 1 s to 24 h, so
    // a timer armed at 23:59:59.5 fires at 00:00:00.5 rather than almost at once.
    if (config_.rotateRows > 0) return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    midnight_->start(static_cast<int>(std::clamp<qint64>(now.msecsTo(next), 1000, 86'400'000)));
}

void Station::Stop() {
    if (stopping_) return;
    // stopping_ makes a second call, Rotate and the runningChanged handler do nothing.
    stopping_ = true;
    restart_->stop();
    midnight_->stop();
    outboxTimer_->stop();
    durableTimer_->stop();
    // The run ends while the publishers still run, so its last rows are handed to them.
    EndRun();
    // What is still on its way gets a few seconds; the rest waits in the outboxes.
    if (pg_) pg_->Stop(5000);
    if (mqtt_) {
        mqtt_->Stop(3000);
        // The last acknowledgements came after the publisher last said so.
        if (const auto key = mqtt_->DeliveredUpTo()) Delivered(*key);
    }
    // This must run before the publishers are reset, because outboxes are removed only while at
    // least one publisher exists.
    CheckOutboxes();
    pg_.reset();
    mqtt_.reset();
}

void Station::WriteOutbox(const QString& run) {
    const Outbox& box = outboxes_[run];
    // QSaveFile replaces the file whole, so a kill leaves either the old or the new content. Only
    // logger, key and ended are stored; broker progress comes from the mark file and database
    // progress from the writer.
    QSaveFile file(OutboxPath(run));
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray text = "logger=" + logger_.name.toUtf8() + '\n';
    text += "key=" + QByteArray::number(box.runKey) + '\n';
    text += "ended=" + QByteArray(box.ended ? "1" : "0") + '\n';
    file.write(text);
    file.commit();
}

void Station::Delivered(quint64 key) {
    // The acknowledged key splits into the run key (high 32 bits) and the row time (low 32). Keys
    // of runs no longer tracked are ignored.
    const auto it = runOfKey_.find(key >> 32);
    if (it == runOfKey_.end()) return;
    // Every run before this one is delivered whole.
    for (auto& [name, box] : outboxes_) {
        // Only outboxes whose recorded progress changes are rewritten.
        if (box.runKey < (key >> 32) && box.haveRows && box.mqtt != box.lastMs) {
            box.mqtt = box.lastMs;
            WriteOutbox(name);
        }
    }
    Outbox& box = outboxes_[it->second];
    box.mqtt = static_cast<quint32>(key & 0xFFFFFFFFu);
    WriteOutbox(it->second);
}

void Station::CheckOutboxes() {
    for (auto it = outboxes_.begin(); it != outboxes_.end();) {
        const Outbox& box = it->second;
        // An outbox is removed once its run has ended and every active publisher has all its rows:
        // the broker acknowledged lastMs and the database stored up to it. A run without rows
        // counts as done, and with neither publisher nothing is removed.
        const bool mqttDone = !mqtt_ || !box.haveRows || box.mqtt == box.lastMs;
        const bool pgDone =
            !pg_ || !box.haveRows || pg_->StoredUpTo(it->first) == std::optional(box.lastMs);
        if (box.ended && mqttDone && pgDone && (mqtt_ || pg_)) {
            QFile::remove(OutboxPath(it->first));
            runOfKey_.erase(box.runKey);
            it = outboxes_.erase(it);
        } else {
            ++it;
        }
    }
}

int Station::OpenOutboxes() const {
    // Counts outbox files on disk, including that of a run still open.
    return static_cast<int>(
        QDir(RecoveryPath()).entryList({QStringLiteral("*.outbox")}, QDir::Files).size());
}

void Station::RecoverEarlierRuns() {
    // Journals of a station that was killed: their rows become the run's file.
    for (const QString& path : RecoveryJournal::Find(RecoveryPath())) {
        if (RecoveryJournal::IsLive(path)) continue; // another station of this folder
        JournalContents contents;
        QString error;
        // An unreadable journal is left in place and tried again at the next start.
        if (!RecoveryJournal::Read(path, contents, &error)) {
            emit log(tr("Das Journal \"%1\" ist unlesbar: %2").arg(path, error));
            continue;
        }
        TMessungInfo m;
        RecoveryJournal::Rebuild(contents, m);
        // The run name is the title stored in the journal, or else the journal's file name without
        // its extension.
        const QString run = m.Title.isEmpty() ? QFileInfo(path).completeBaseName() : m.Title;
        // A journal without rows is removed and makes no file.
        if (m.RowCount() == 0) {
            QFile::remove(path);
            continue;
        }
        const QString file = QDir(config_.folder).filePath(run + QStringLiteral(".zolt"));
        if (SaveMessungFile(m, file, QByteArray()).result != MessungFileStatus::Result::Ok) {
            emit log(tr("\"%1\" kann nicht geschrieben werden; das Journal \"%2\" bleibt.")
                         .arg(file, path));
            continue;
        }
        if (const QString damage = RecoveryJournal::DamageText(contents, path); !damage.isEmpty())
            emit log(damage);
        emit log(tr("%1 Zeilen aus dem Journal in \"%2\" gerettet.").arg(m.RowCount()).arg(file));
        files_ << file;
        // A recovered run that has no outbox gets one on disk only; the loop below reads it back,
        // assigns its key and delivers its rows.
        if (Delivering() && !QFile::exists(OutboxPath(run))) {
            outboxes_[run].ended = true;
            WriteOutbox(run);
            outboxes_.erase(run);
        }
        QFile::remove(path);
    }
    // Runs whose rows did not all reach the broker or the database.
    const QStringList boxes =
        QDir(RecoveryPath()).entryList({QStringLiteral("*.outbox")}, QDir::Files, QDir::Name);
    // Outboxes are handled in name order, which for one station and logger is start order, so keys
    // assigned here follow that order.
    for (const QString& name : boxes) {
        const QString run = QFileInfo(name).completeBaseName();
        // Without any publisher, outbox files are deleted rather than kept.
        if (!Delivering()) {
            QFile::remove(OutboxPath(run));
            continue;
        }
        QFile boxFile(OutboxPath(run));
        quint64 runKey = 0;
        if (boxFile.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : boxFile.readAll().split('\n'))
                if (line.startsWith("key=")) runKey = line.mid(4).toULongLong();
        }
        TMessungInfo m;
        const QString file = QDir(config_.folder).filePath(run + QStringLiteral(".zolt"));
        QFile input(file);
        const bool read = input.open(QIODevice::ReadOnly) && ReadMessungFile(input, m).ok();
        // Without its file a run cannot be resent, so its outbox is deleted.
        if (!read) {
            emit log(tr("Die Datei \"%1\" des Laufs fehlt oder ist unlesbar; er wird nicht "
                        "nachgeliefert.")
                         .arg(file));
            QFile::remove(OutboxPath(run));
            continue;
        }
        Outbox& box = outboxes_[run];
        box.info = InfoOf(m, run);
        box.ended = true;
        // A missing or zero key gets a fresh one, and lastRunKey_ is raised past every recovered
        // key so that new runs come after them.
        if (runKey == 0) runKey = NextRunKey(box.info.start);
        lastRunKey_ = std::max(lastRunKey_, runKey);
        box.runKey = runKey;
        // How far the broker has it: the newest key it acknowledged says so for every run.
        quint64 mark = 0;
        // A mark from a later run sets box.mqtt to the last row time, which counts as fully
        // delivered. A mark from this run gives the acknowledged row time. An earlier mark leaves
        // box.mqtt unset, so every row goes to the broker again.
        if (markFd_ >= 0 && ::pread(markFd_, &mark, sizeof mark, 0) == sizeof mark) {
            if ((mark >> 32) > runKey && m.RowCount() > 0)
                box.mqtt = m.GetTime(m.RowCount() - 1);
            else if ((mark >> 32) == runKey)
                box.mqtt = static_cast<quint32>(mark & 0xFFFFFFFFu);
        }
        runOfKey_[box.runKey] = run;
        if (pg_) pg_->BeginRun(box.info);
        // All rows are passed to Deliver, which skips for the broker those up to box.mqtt; the
        // database writer gets them all again.
        Deliver(box, m, 0, m.RowCount());
        if (pg_ && m.RowCount() > 0)
            pg_->EndRun(run, box.info.start.addMSecs(m.GetTime(m.RowCount() - 1)));
        if (!box.haveRows || box.mqtt == box.lastMs) WriteOutbox(run);
        emit log(tr("Lauf %1 wird nachgeliefert.").arg(run));
    }
}

QString Station::StatusLine() const {
    QStringList parts;
    // rows_ counts the rows of every run since the station started, not just the current one.
    parts << tr("%1 Zeilen").arg(rows_);
    if (!run_.isEmpty()) parts << run_;
    if (mqtt_) parts << (mqtt_->Connected() ? tr("MQTT verbunden") : tr("MQTT getrennt"));
    if (pg_) parts << (pg_->Connected() ? tr("Datenbank verbunden") : tr("Datenbank getrennt"));
    return parts.join(QStringLiteral(", "));
}
