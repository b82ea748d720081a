#pragma once

#include "model/excursions.h"
#include "publish/row_message.h"
#include "station/station_config.h"

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class MeasurementSession;
class MemorySettingsBackend;
class MqttPublisher;
class PgWriter;
class QTimer;
class TGlobalVars;

// An unattended station: runs its logger into measurement files in rotation (a new file
// each day or each N rows), keeps the recovery journal, and delivers every row to the
// broker and the database where the configuration names them. What a killed station's
// journal holds is saved and delivered on the next start; a run's delivery is remembered
// beside the journals (".recovery/<run>.outbox"), so rows reach the broker and the
// database once and in order across outages and restarts.
class Station : public QObject {
    Q_OBJECT

public:
    explicit Station(StationConfig config, QObject* parent = nullptr);
    ~Station() override;

    // Recovers what an earlier run left, then starts measuring. False, with the reason,
    // when the folder cannot be used or the logger refuses to start.
    bool Start(QString* problem);
    // Ends the run, saves its file, and delivers what it can within a few seconds.
    void Stop();

    // One line of health: rows, the current file, the broker's and the database's state.
    QString StatusLine() const;
    qint64 Rows() const { return rows_; }
    // The measurement files written so far (this process), oldest first.
    const QStringList& Files() const { return files_; }
    // Runs whose delivery is not finished (their outbox files).
    int OpenOutboxes() const;

Q_SIGNALS:
    // Something worth a line in the log.
    void log(const QString& line);
    void statusChanged();

private:
    struct Outbox {
        RunInfo info;
        quint64 runKey = 0; // upper 32 bits of the rows' delivery keys: grows run by run
        quint32 lastMs = 0;
        bool haveRows = false;
        bool ended = false;
        std::optional<quint32> mqtt; // delivered up to (row time)
    };
    bool StartRun(QString* problem);
    // Ends the run: the session stops, the file is saved, the journal goes.
    void EndRun();
    void Rotate();
    void RowsAppended(int first, int count);
    // Delivers the rows of the run that are safe in its journal (all: every row, once the
    // file is written), so a killed station never published a row its files lack.
    void DeliverDurable(bool all);
    void AcquisitionEnded();
    void ScheduleMidnight();
    // Saves what journals of a killed station hold, then delivers every open outbox.
    void RecoverEarlierRuns();
    void Deliver(Outbox& box, const TMessungInfo& m, int first, int count);
    void WriteOutbox(const QString& run);
    void Delivered(quint64 key);
    void CheckOutboxes();
    QString OutboxPath(const QString& run) const;
    // The key of a run beginning now: its start in seconds, past every earlier run's.
    quint64 NextRunKey(const QDateTime& start);
    QString RecoveryPath() const;
    RunInfo InfoOf(const TMessungInfo& m, const QString& run) const;
    bool Delivering() const { return mqtt_ || pg_; }

    StationConfig config_;
    const StationLogger& logger_;
    std::unique_ptr<MemorySettingsBackend> backend_;
    std::unique_ptr<TGlobalVars> settings_;
    std::unique_ptr<MeasurementSession> session_;
    std::unique_ptr<MqttPublisher> mqtt_;
    std::unique_ptr<PgWriter> pg_;
    std::optional<ToleranceBand> band_;
    std::unique_ptr<ExcursionWatcher> watcher_;
    QString topic_;
    QString run_; // the current run, empty between runs
    qint64 runRows_ = 0;
    int runDelivered_ = 0; // rows of the run handed to broker and database
    qint64 rows_ = 0;
    quint64 lastRunKey_ = 0;
    int markFd_ = -1; // ".recovery/mqtt.delivered": the newest key the broker acknowledged
    std::map<QString, Outbox> outboxes_;
    std::map<quint64, QString> runOfKey_;
    QStringList files_;
    QTimer* midnight_;
    QTimer* restart_;
    QTimer* outboxTimer_;
    QTimer* durableTimer_;
    bool stopping_ = false;
    bool ending_ = false; // EndRun at work: the session's end is ours
};
