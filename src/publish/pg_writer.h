#pragma once

#include "publish/row_message.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QTimer;
struct pg_conn;

// The tables a station writes, in the schema "zolt"; created on the first connection (one
// station at a time, under an advisory lock) and by `zoltctl db init`.
extern const char* const kStationSchema;

// Writes the rows of a station's runs into PostgreSQL, in batches through COPY, on a thread
// of its own so that a slow or absent database never holds up the station. Rows wait in
// memory while the database is unreachable; after a reconnect (or a restart of the station)
// a run goes on after the newest row the database holds for it, so no row is written twice
// and none is lost.
class PgWriter : public QObject {
    Q_OBJECT

public:
    // `conninfo` in libpq's form ("host=/run/postgresql dbname=zolt").
    explicit PgWriter(QString conninfo, QObject* parent = nullptr);
    ~PgWriter() override;

    void Start();
    // Writes what it can within `waitMs` (ended runs included), then stops.
    void Stop(int waitMs = 5000);

    void BeginRun(const RunInfo& run);
    void AppendRow(const QString& run, const PublishedRow& row);
    void Alarm(const QString& run, const AlarmEvent& alarm);
    void EndRun(const QString& run, const QDateTime& end);

    bool Connected() const;
    QString LastProblem() const;
    // Rows handed over and not yet committed, over all runs.
    int Pending() const;
    // The newest row committed for a run (nothing before the first).
    std::optional<quint32> StoredUpTo(const QString& run) const;

    // Connects once and creates the schema; false with libpq's reason.
    static bool InitSchema(const QString& conninfo, QString* problem);

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    struct Run {
        RunInfo info;
        std::deque<PublishedRow> rows;
        std::deque<AlarmEvent> alarms;
        std::optional<QDateTime> ended;
        bool endWritten = false;
        qint64 id = -1; // in this connection; -1: not looked up yet
        std::optional<quint32> stored;
    };
    // On the writer's thread.
    void Flush();
    bool EnsureConnected();
    void Drop(const QString& problem);
    bool WriteRun(Run& run);
    bool LookUpRun(Run& run);

    QString conninfo_;
    QThread* thread_;
    QTimer* timer_; // lives on thread_
    mutable QMutex lock_;
    std::map<QString, Run> runs_;
    std::vector<QString> order_; // runs in the order they began
    pg_conn* conn_ = nullptr;    // the writer's thread only
    qint64 lastAttemptMs_ = -1;
    bool connected_ = false;
    QString problem_;
};
