/*
 * Rebuilds a TMessungInfo from one run stored in PostgreSQL. It connects with the given connection
 * string, finds the run by name or by id, and then reads its channel names and its rows ordered by
 * ms. Each row's celsius array arrives as comma-joined text and is parsed back into tenths of a
 * degree, with 1 appended after the values before AddRow. A row with a missing or unreadable value
 * is counted in `skipped` instead of being added.
 */
#include "publish/pg_reader.h"

#include "model/messung_info.h"
#include "platform/ole_date.h"

#include <QCoreApplication>
#include <QDateTime>

#include <libpq-fe.h>

#include <memory>

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs a statement with the single text parameter $1. The returned pointer frees the result with
// PQclear when it goes, on error paths too.
Result query(pg_conn* conn, const char* sql, const QByteArray& param) {
    const char* values[] = {param.constData()};
    return Result(PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0), &PQclear);
}

} // namespace

// *skipped is reset before anything else. PQfinish closes the connection when `conn` leaves scope,
// on every return.
bool ReadStationRun(const QString& conninfo, const QString& run, TMessungInfo& m, QString* problem,
                    int* skipped) {
    *skipped = 0;
    const QByteArray info = conninfo.toUtf8();
    std::unique_ptr<pg_conn, decltype(&PQfinish)> conn(PQconnectdb(info.constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        *problem =
            QCoreApplication::translate("StationRun", "Die Datenbank ist nicht erreichbar: %1")
                .arg(QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
        return false;
    }
    const QByteArray key = run.toUtf8();
    // $1 matches either the name or the id as text. Runs of different loggers may share a name, so
    // a name can match several rows, which is refused below.
    const Result head = query(conn.get(),
                              "SELECT r.id, r.name, extract(epoch FROM r.started) * 1000, "
                              "s.name, l.name, l.model FROM zolt.runs r JOIN zolt.loggers l ON "
                              "l.id = r.logger_id JOIN zolt.stations s ON s.id = l.station_id "
                              "WHERE r.name = $1 OR r.id::text = $1 ORDER BY r.id",
                              key);
    if (PQresultStatus(head.get()) != PGRES_TUPLES_OK) {
        *problem = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
        return false;
    }
    if (PQntuples(head.get()) != 1) {
        *problem =
            PQntuples(head.get()) == 0
                ? QCoreApplication::translate("StationRun",
                                              "Die Datenbank kennt keinen Lauf \"%1\".")
                      .arg(run)
                : QCoreApplication::translate(
                      "StationRun", "\"%1\" nennt mehrere Läufe; nehmen Sie die Nummer des Laufs.")
                      .arg(run);
        return false;
    }
    // The id, as text from column 0, becomes the parameter of the next two queries.
    const QByteArray id = PQgetvalue(head.get(), 0, 0);
    const Result channels =
        query(conn.get(), "SELECT name FROM zolt.channels WHERE run_id = $1 ORDER BY channel", id);
    const Result rows = query(conn.get(),
                              "SELECT ms, array_to_string(celsius, ',', '*') FROM zolt.rows WHERE "
                              "run_id = $1 ORDER BY ms",
                              id);
    if (PQresultStatus(channels.get()) != PGRES_TUPLES_OK ||
        PQresultStatus(rows.get()) != PGRES_TUPLES_OK) {
        *problem = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
        return false;
    }
    const int count = PQntuples(channels.get());
    m.SetChannelCount(count);
    for (int c = 0; c < count; ++c) {
        m.GetChannel(c)->Name = QString::fromUtf8(PQgetvalue(channels.get(), c, 0));
        // Device channels are numbered from 1 in channel order, matching the writer, which stores
        // list position c as channel c + 1.
        m.GetChannel(c)->DeviceChannel = static_cast<quint16>(c + 1);
    }
    m.Title = QString::fromUtf8(PQgetvalue(head.get(), 0, 1));
    m.User = QString::fromUtf8(PQgetvalue(head.get(), 0, 3));
    m.Description = QCoreApplication::translate("StationRun", "Station %1, Logger %2 (%3)")
                        .arg(QString::fromUtf8(PQgetvalue(head.get(), 0, 3)),
                             QString::fromUtf8(PQgetvalue(head.get(), 0, 4)),
                             QString::fromUtf8(PQgetvalue(head.get(), 0, 5)));
    // extract(epoch) * 1000 arrives as text that may carry a fraction; it is read as a double and
    // cut to whole milliseconds.
    m.StartTime = toOleDate(QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(QByteArray(PQgetvalue(head.get(), 0, 2)).toDouble())));
    for (int r = 0; r < PQntuples(rows.get()); ++r) {
        const QList<QByteArray> values = QByteArray(PQgetvalue(rows.get(), r, 1)).split(',');
        TDataRow row{static_cast<quint32>(QByteArray(PQgetvalue(rows.get(), r, 0)).toULongLong())};
        // `whole` starts false when the number of values differs from the channel count. Every
        // value is still converted, and the row is dropped afterwards. Example: with 3 channels,
        // "21.5,*,20" fails on '*' and is counted in `skipped`.
        bool whole = values.size() == count;
        for (const QByteArray& v : values) {
            bool ok = false;
            const double celsius = v.toDouble(&ok);
            whole = whole && ok;
            // Converts degrees to rounded tenths: 21.46 gives 214.6, which rounds to 215.
            row.push_back(ValueCell(static_cast<qint32>(std::lround(celsius * 10))));
        }
        if (!whole) {
            ++*skipped;
            continue;
        }
        row.push_back(1);
        m.AddRow(row);
    }
    return true;
}
