/*
 * Writes the station's runs, rows, alarms and run ends to PostgreSQL from a thread of its own.
 * Producers call BeginRun, AppendRow, Alarm and EndRun, which only add to runs_ under lock_. A
 * timer living on the database thread calls Flush every 250 ms. Flush reconnects when needed,
 * creates the schema, looks up each run's ids and writes pending data in transactions of up to
 * kBatchRows rows. Written data leaves memory only after its transaction has committed. After a
 * failure the connection is dropped and is opened again no sooner than 3 s later.
 */
#include "publish/pg_writer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <libpq-fe.h>

// Every statement is IF NOT EXISTS, so running this on each new connection changes nothing once
// the tables exist. Rows are keyed by (run_id, ms), alarms by (run_id, ms, channel, state), and
// both are deleted with their run.
const char* const kStationSchema = R"sql(
CREATE SCHEMA IF NOT EXISTS zolt;
CREATE TABLE IF NOT EXISTS zolt.stations (
    id serial PRIMARY KEY,
    name text NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS zolt.loggers (
    id serial PRIMARY KEY,
    station_id integer NOT NULL REFERENCES zolt.stations(id),
    name text NOT NULL,
    model text NOT NULL DEFAULT '',
    UNIQUE (station_id, name)
);
CREATE TABLE IF NOT EXISTS zolt.runs (
    id bigserial PRIMARY KEY,
    logger_id integer NOT NULL REFERENCES zolt.loggers(id),
    name text NOT NULL,
    started timestamptz NOT NULL,
    ended timestamptz,
    interval_ms integer NOT NULL DEFAULT 0,
    UNIQUE (logger_id, name)
);
CREATE TABLE IF NOT EXISTS zolt.channels (
    run_id bigint NOT NULL REFERENCES zolt.runs(id) ON DELETE CASCADE,
    channel smallint NOT NULL,
    name text NOT NULL,
    PRIMARY KEY (run_id, channel)
);
CREATE TABLE IF NOT EXISTS zolt.rows (
    run_id bigint NOT NULL REFERENCES zolt.runs(id) ON DELETE CASCADE,
    ms bigint NOT NULL,
    at timestamptz NOT NULL,
    celsius real[] NOT NULL,
    PRIMARY KEY (run_id, ms)
);
CREATE TABLE IF NOT EXISTS zolt.alarms (
    run_id bigint NOT NULL REFERENCES zolt.runs(id) ON DELETE CASCADE,
    ms bigint NOT NULL,
    channel smallint NOT NULL,
    state text NOT NULL CHECK (state IN ('begin', 'end')),
    celsius real NOT NULL,
    lower real NOT NULL,
    upper real NOT NULL,
    PRIMARY KEY (run_id, ms, channel, state)
);
)sql";

namespace {

// kFlushMs is the timer's tick, and kRetryMs is the least time between two connection attempts.
// kBatchRows is the largest number of rows in one COPY transaction, and also the queue length at
// which AppendRow asks for an early flush.
constexpr int kFlushMs = 250;
constexpr int kRetryMs = 3000;
constexpr std::size_t kBatchRows = 5000;

// Owns a PGresult and frees it on leaving scope. ok() also treats PGRES_COPY_IN as success, since
// that is the state a COPY ... FROM STDIN leaves.
struct Result {
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool ok() const {
        const ExecStatusType s = PQresultStatus(result);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_COPY_IN;
    }
    PGresult* result;
};

QString errorOf(pg_conn* conn) {
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Runs `sql` with text parameters; nothing on failure.
std::optional<QByteArray> scalar(pg_conn* conn, const char* sql, const QList<QByteArray>& params) {
    // There are three outcomes: nullopt for a failed statement; an empty array when there is no
    // row or the first column is NULL; otherwise the first column of the first row as text.
    // LookUpRun relies on the empty case for max(ms) over a run without rows.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QByteArray& p : params)
        values.push_back(p.constData()); // never NULL: an empty text is a text
    Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0));
    if (!r.ok()) return std::nullopt;
    if (PQntuples(r.result) == 0 || PQgetisnull(r.result, 0, 0)) return QByteArray();
    return QByteArray(PQgetvalue(r.result, 0, 0));
}

// Meant for statements without parameters; PQexec also runs a string holding several statements,
// such as kStationSchema.
bool exec(pg_conn* conn, const char* sql) {
    Result r(PQexec(conn, sql));
    return r.ok();
}

bool createSchema(pg_conn* conn) {
    // Two stations meeting an empty database create it one after the other.
    if (!exec(conn, "BEGIN")) return false;
    // The transaction-scoped advisory lock makes a second connection wait until the first has
    // committed. It is released by the COMMIT or ROLLBACK.
    if (!exec(conn, "SELECT pg_advisory_xact_lock(7031)") || !exec(conn, kStationSchema)) {
        exec(conn, "ROLLBACK");
        return false;
    }
    return exec(conn, "COMMIT");
}

// Builds a PostgreSQL array literal for COPY in which a missing value becomes an unquoted NULL.
// Example: three channels with the second missing give {x,NULL,y}, where x and y are the
// TenthsText of the others.
QByteArray celsiusArray(const PublishedRow& row) {
    QByteArray text = "{";
    for (std::size_t c = 0; c < row.tenths.size(); ++c) {
        if (c > 0) text += ',';
        text += row.tenths[c] ? TenthsText(*row.tenths[c]) : QByteArray("NULL");
    }
    text += '}';
    return text;
}

} // namespace

// timer_ has no parent so that it can be moved to thread_; the destructor deletes it. The timeout
// lambda uses timer_ as its context, so Flush runs on the database thread.
PgWriter::PgWriter(QString conninfo, QObject* parent)
    : QObject(parent), conninfo_(std::move(conninfo)), thread_(new QThread(this)),
      timer_(new QTimer()) {
    thread_->setObjectName(QStringLiteral("database"));
    timer_->setInterval(kFlushMs);
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Flush(); });
    timer_->moveToThread(thread_);
}

// With 0 the waiting loop in Stop is skipped, but one final Flush still runs and the connection is
// closed.
PgWriter::~PgWriter() {
    if (thread_->isRunning()) Stop(0);
    delete timer_;
}

// Queued to timer_, so the timer starts and the first Flush runs at once on the database thread
// instead of after the first tick.
void PgWriter::Start() {
    thread_->start();
    QMetaObject::invokeMethod(
        timer_,
        [this] {
            timer_->start();
            Flush();
        },
        Qt::QueuedConnection);
}

// Polls every 20 ms on the calling thread while any run still has rows, alarms or an unwritten end
// and the database is connected. A final Flush and the closing of conn_ then run on the database
// thread. BlockingQueuedConnection makes Stop wait for them before the thread quits.
void PgWriter::Stop(int waitMs) {
    if (!thread_->isRunning()) return;
    QElapsedTimer waited;
    waited.start();
    // The last rows and the ends of the runs, as far as the database takes them in time.
    while (waited.elapsed() < waitMs) {
        {
            QMutexLocker locker(&lock_);
            bool open = false;
            for (const auto& [name, run] : runs_)
                open = open || !run.rows.empty() || !run.alarms.empty() ||
                       (run.ended && !run.endWritten);
            if (!open || !connected_) break;
        }
        QThread::msleep(20);
    }
    QMetaObject::invokeMethod(
        timer_,
        [this] {
            Flush();
            timer_->stop();
            if (conn_) PQfinish(conn_);
            conn_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// Records or replaces the run's info without touching its rows or id. order_ holds each run name
// once, in first-begun order, which is the order Flush writes them in.
void PgWriter::BeginRun(const RunInfo& info) {
    QMutexLocker locker(&lock_);
    Run& run = runs_[info.run];
    run.info = info;
    if (std::find(order_.begin(), order_.end(), info.run) == order_.end())
        order_.push_back(info.run);
}

// An early flush is requested at 5000, 10000 and so on queued rows. Rows of a run never begun wait
// in runs_ but are not written, because Flush only visits runs listed in order_.
void PgWriter::AppendRow(const QString& run, const PublishedRow& row) {
    QMutexLocker locker(&lock_);
    std::deque<PublishedRow>& rows = runs_[run].rows;
    rows.push_back(row);
    // A full batch goes at once (a burst, catching up); the rest with the next tick.
    if (rows.size() % kBatchRows == 0 && thread_->isRunning())
        QMetaObject::invokeMethod(
            timer_, [this] { Flush(); }, Qt::QueuedConnection);
}

void PgWriter::Alarm(const QString& run, const AlarmEvent& alarm) {
    QMutexLocker locker(&lock_);
    runs_[run].alarms.push_back(alarm);
}

// Only records the end; WriteRun writes it in the transaction that takes the run's last pending
// rows.
void PgWriter::EndRun(const QString& run, const QDateTime& end) {
    QMutexLocker locker(&lock_);
    runs_[run].ended = end;
}

bool PgWriter::Connected() const {
    QMutexLocker locker(&lock_);
    return connected_;
}

QString PgWriter::LastProblem() const {
    QMutexLocker locker(&lock_);
    return problem_;
}

// Counts queued rows only, not alarms or run ends.
int PgWriter::Pending() const {
    QMutexLocker locker(&lock_);
    std::size_t rows = 0;
    for (const auto& [name, run] : runs_)
        rows += run.rows.size();
    return static_cast<int>(rows);
}

// Returns nullopt for an unknown run and for a run with no stored row yet.
std::optional<quint32> PgWriter::StoredUpTo(const QString& run) const {
    QMutexLocker locker(&lock_);
    const auto it = runs_.find(run);
    return it == runs_.end() ? std::nullopt : it->second.stored;
}

// Uses a one-off connection on the calling thread, separate from conn_. The message comes from
// that connection, also when connecting itself failed.
bool PgWriter::InitSchema(const QString& conninfo, QString* problem) {
    const QByteArray info = conninfo.toUtf8();
    pg_conn* conn = PQconnectdb(info.constData());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    const bool ok = PQstatus(conn) == CONNECTION_OK && createSchema(conn);
    if (!ok) *problem = errorOf(conn);
    PQfinish(conn);
    return ok;
}

// Reuses conn_ while its status is OK; otherwise it tries at most once per kRetryMs. Example: an
// attempt at t=1000 ms fails, ticks up to 3999 return false without trying, and the next attempt
// is the first tick at 4000 or later. connect_timeout=3 is added only when the connection string
// does not set one, which limits how long a tick blocks.
bool PgWriter::EnsureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastAttemptMs_ >= 0 && now - lastAttemptMs_ < kRetryMs) return false;
    lastAttemptMs_ = now;
    if (conn_) PQfinish(conn_);
    QByteArray info = conninfo_.toUtf8();
    if (!info.contains("connect_timeout")) info += " connect_timeout=3";
    conn_ = PQconnectdb(info.constData());
    // The server's notices ("already exists, skipping") are no news for a station.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // The schema is created, or checked, on every new connection.
    if (PQstatus(conn_) != CONNECTION_OK || !createSchema(conn_)) {
        Drop(errorOf(conn_));
        return false;
    }
    bool changed = false;
    {
        QMutexLocker locker(&lock_);
        changed = !connected_;
        connected_ = true;
        problem_.clear();
        // Every run is looked up anew: the database may have moved on without us.
        for (auto& [name, run] : runs_)
            run.id = -1;
    }
    if (changed) emit connectedChanged(true);
    return true;
}

// Pending data stays queued; only the connection and the state change. The signal is emitted after
// the lock is released.
void PgWriter::Drop(const QString& problem) {
    bool changed = false;
    {
        QMutexLocker locker(&lock_);
        changed = connected_;
        connected_ = false;
        problem_ = problem;
    }
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    if (changed) emit connectedChanged(false);
}

// Upserts the station, logger, run and channels, taking the ids that RETURNING gives. DO UPDATE,
// rather than DO NOTHING, makes RETURNING yield the existing row's id on a conflict. An existing
// run keeps its started and interval_ms. The newest stored ms is then used to drop rows the
// database already holds, so they do not collide with the (run_id, ms) key in COPY.
bool PgWriter::LookUpRun(Run& run) {
    const RunInfo& info = run.info;
    const auto station = scalar(conn_,
                                "INSERT INTO zolt.stations (name) VALUES ($1) ON CONFLICT (name) "
                                "DO UPDATE SET name = EXCLUDED.name RETURNING id",
                                {info.station.toUtf8()});
    if (!station) return false;
    const auto logger = scalar(conn_,
                               "INSERT INTO zolt.loggers (station_id, name, model) VALUES ($1, $2, "
                               "$3) ON CONFLICT (station_id, name) DO UPDATE SET model = "
                               "EXCLUDED.model RETURNING id",
                               {*station, info.logger.toUtf8(), info.model.toUtf8()});
    if (!logger) return false;
    const auto id = scalar(conn_,
                           "INSERT INTO zolt.runs (logger_id, name, started, interval_ms) VALUES "
                           "($1, $2, $3, $4) ON CONFLICT (logger_id, name) DO UPDATE SET name = "
                           "EXCLUDED.name RETURNING id",
                           {*logger, info.run.toUtf8(), IsoTimeText(info.start).toUtf8(),
                            QByteArray::number(info.intervalMs)});
    if (!id) return false;
    for (int c = 0; c < info.channels.size(); ++c) {
        if (!scalar(conn_,
                    "INSERT INTO zolt.channels (run_id, channel, name) VALUES ($1, $2, $3) ON "
                    "CONFLICT (run_id, channel) DO UPDATE SET name = EXCLUDED.name",
                    {*id, QByteArray::number(c + 1), info.channels[c].toUtf8()}))
            return false;
    }
    const auto newest = scalar(conn_, "SELECT max(ms) FROM zolt.rows WHERE run_id = $1", {*id});
    if (!newest) return false;
    QMutexLocker locker(&lock_);
    run.id = id->toLongLong();
    // Empty means the run has no rows yet, because max over no rows is NULL; in that case stored
    // stays as it was.
    if (!newest->isEmpty()) {
        const quint32 stored = newest->toUInt();
        run.stored = stored;
        // What the database already holds (written before an outage or a restart) goes.
        while (!run.rows.empty() && run.rows.front().ms <= stored)
            run.rows.pop_front();
    }
    return true;
}

// Loops, one transaction per pass, until nothing is pending. Alarms and the end go only in the
// pass that takes the last queued rows. The lock is held only while copying and while erasing.
// Producers only append, so erasing by count from the front removes exactly what was copied.
// Example: 12000 pending rows give passes of 5000, 5000 and 2000, and the last pass also carries
// the alarms and the end.
bool PgWriter::WriteRun(Run& run) {
    if (run.id < 0 && !LookUpRun(run)) return false;
    const QByteArray runId = QByteArray::number(run.id);
    for (;;) {
        std::vector<PublishedRow> batch;
        std::vector<AlarmEvent> alarms;
        std::optional<QDateTime> ended;
        {
            QMutexLocker locker(&lock_);
            const std::size_t n = std::min(run.rows.size(), kBatchRows);
            batch.assign(run.rows.begin(), run.rows.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == run.rows.size()) {
                // Alarms after the rows they belong to.
                alarms.assign(run.alarms.begin(), run.alarms.end());
                if (!run.endWritten) ended = run.ended;
            }
        }
        if (batch.empty() && alarms.empty() && !ended) return true;
        if (!exec(conn_, "BEGIN")) return false;
        if (!batch.empty()) {
            // COPY text format: one line per row, with tab-separated columns.
            Result copy(PQexec(conn_, "COPY zolt.rows (run_id, ms, at, celsius) FROM STDIN"));
            if (PQresultStatus(copy.result) != PGRES_COPY_IN) return false;
            QByteArray data;
            data.reserve(static_cast<int>(batch.size()) * 64);
            for (const PublishedRow& row : batch) {
                data += runId;
                data += '\t';
                data += QByteArray::number(row.ms);
                data += '\t';
                data += RowTimeText(run.info, row.ms).toUtf8();
                data += '\t';
                data += celsiusArray(row);
                data += '\n';
            }
            if (PQputCopyData(conn_, data.constData(), data.size()) != 1 ||
                PQputCopyEnd(conn_, nullptr) != 1)
                return false;
            bool copied = true;
            // After PQputCopyEnd, results are read until PQgetResult returns null, and each one
            // must be COMMAND_OK. All of them must be read before the connection accepts another
            // command.
            while (PGresult* r = PQgetResult(conn_)) {
                copied = copied && PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
            }
            if (!copied) {
                exec(conn_, "ROLLBACK");
                return false;
            }
        }
        for (const AlarmEvent& a : alarms) {
            // An alarm already stored under the same key is skipped instead of failing the
            // transaction. Channels are stored from 1.
            if (!scalar(conn_,
                        "INSERT INTO zolt.alarms (run_id, ms, channel, state, celsius, lower, "
                        "upper) VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING",
                        {runId, QByteArray::number(a.ms), QByteArray::number(a.channel + 1),
                         a.begin ? QByteArray("begin") : QByteArray("end"), TenthsText(a.tenths),
                         TenthsText(a.lowerTenths), TenthsText(a.upperTenths)})) {
                exec(conn_, "ROLLBACK");
                return false;
            }
        }
        if (ended && !scalar(conn_, "UPDATE zolt.runs SET ended = $2 WHERE id = $1",
                             {runId, IsoTimeText(*ended).toUtf8()})) {
            exec(conn_, "ROLLBACK");
            return false;
        }
        // Memory is updated only after COMMIT; a failure before it leaves everything queued for
        // the next attempt.
        if (!exec(conn_, "COMMIT")) return false;
        QMutexLocker locker(&lock_);
        if (!batch.empty()) {
            run.stored = batch.back().ms;
            run.rows.erase(run.rows.begin(),
                           run.rows.begin() + static_cast<std::ptrdiff_t>(batch.size()));
        }
        run.alarms.erase(run.alarms.begin(),
                         run.alarms.begin() + static_cast<std::ptrdiff_t>(alarms.size()));
        if (ended) run.endWritten = true;
    }
}

// Copies order_ under the lock, then writes run by run. The first failure drops the connection
// with the server's message and leaves the remaining runs for a later tick.
void PgWriter::Flush() {
    if (!EnsureConnected()) return;
    std::vector<QString> names;
    {
        QMutexLocker locker(&lock_);
        names = order_;
    }
    for (const QString& name : names) {
        Run* run = nullptr;
        {
            QMutexLocker locker(&lock_);
            run = &runs_[name];
        }
        if (!WriteRun(*run)) {
            Drop(errorOf(conn_));
            return;
        }
    }
}
