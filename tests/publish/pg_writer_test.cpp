/*
 * Tests PgWriter against a local PostgreSQL cluster that the whole suite shares, with a fresh
 * database for each test. Rows, alarms and run ends are handed to the writer, which stores them in
 * the zolt schema. The tests read query results, with columns joined by |, to check that each row
 * lands once across an outage and across a restarted writer.
 */
#include "publish/pg_writer.h"

#include "support/local_postgres.h"

#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

RunInfo run(const QString& name) {
    RunInfo r;
    r.station = QStringLiteral("Halle");
    r.logger = QStringLiteral("Ofen");
    r.run = name;
    // Berlin is at UTC+1 on this December date, so row times in UTC are one hour earlier.
    r.start = QDateTime(QDate(2026, 12, 13), QTime(10, 0), QTimeZone("Europe/Berlin"));
    r.intervalMs = 1000;
    r.channels = {QStringLiteral("Zone 1"), QStringLiteral("Zone 2")};
    return r;
}

// Row i lies at i seconds. The first channel holds i - 50 tenths, and the second is missing when i
// is a multiple of 7, else i * 3 tenths. For i = 7 that gives ms 7000, -43 tenths or -4.3 °C, and
// NULL for the second channel.
PublishedRow row(quint32 i) {
    return {
        i * 1000,
        {static_cast<qint32>(i) - 50, i % 7 == 0 ? std::nullopt : std::optional<qint32>(i * 3)}};
}

void append(PgWriter& writer, const QString& name, quint32 first, quint32 count) {
    for (quint32 i = first; i < first + count; ++i)
        writer.AppendRow(name, row(i));
}

} // namespace

class PgWriterTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // One cluster serves all tests. If it fails to start, its problem is kept so each test can
        // report it.
        if (!LocalPostgres::Available()) return;
        cluster_ = new LocalPostgres;
        if (!cluster_->Start()) {
            problem_ = cluster_->Problem();
            delete cluster_;
            cluster_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete cluster_;
        cluster_ = nullptr;
    }
    void SetUp() override {
        if (!LocalPostgres::Available()) GTEST_SKIP() << "PostgreSQL is not installed";
        ASSERT_NE(cluster_, nullptr) << problem_.toStdString();
        // Each test gets its own database, t1, t2 and so on, from a counter the suite shares.
        db_ = QStringLiteral("t%1").arg(++databases_);
        ASSERT_TRUE(cluster_->Sql("CREATE DATABASE " + db_)) << cluster_->Problem().toStdString();
    }
    // A failed query yields "<failed>", which no expected result equals.
    QString sql(const QString& query) { return cluster_->Sql(query, db_).value_or("<failed>"); }

    static inline LocalPostgres* cluster_ = nullptr;
    static inline QString problem_;
    static inline int databases_ = 0;
    QString db_;
};

TEST_F(PgWriterTest, RowsAlarmsAndTheRunsEndArriveOnceAcrossAnOutage) {
    PgWriter writer(cluster_->ConnInfo(db_));
    writer.Start();
    const QString name = QStringLiteral("Halle_Ofen_1");
    writer.BeginRun(run(name));
    append(writer, name, 0, 400);
    // Channel index 0 is stored as channel 1, true becomes "begin", and tenths become degrees, so
    // -45 becomes -4.5.
    writer.Alarm(name, {0, true, 5000, -45, -40, 0});
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.Pending() == 0; }, 20000))
        << writer.LastProblem().toStdString();

    // The database goes down while rows arrive and comes back.
    cluster_->Stop();
    // These rows arrive while the database is down and must wait in the writer.
    append(writer, name, 400, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !writer.Connected(); }, 10000));
    EXPECT_FALSE(writer.LastProblem().isEmpty());
    ASSERT_TRUE(cluster_->Start()) << cluster_->Problem().toStdString();
    // The run ends 700 s after its start, one second after the last row.
    writer.EndRun(name, run(name).start.addSecs(700));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.Pending() == 0; }, 30000))
        << writer.LastProblem().toStdString();
    writer.Stop();
    // 699000 is the last row's time, 699 × 1000 ms.
    EXPECT_EQ(writer.StoredUpTo(name), 699'000u);

    // 700 rows with 700 distinct times show that the outage lost and doubled nothing.
    EXPECT_EQ(sql("SELECT count(*), count(DISTINCT ms), min(ms), max(ms) FROM zolt.rows"),
              QStringLiteral("700|700|0|699000"));
    // Values, the missing one as NULL, and the wall-clock time of each row.
    EXPECT_EQ(sql("SELECT celsius::text, at AT TIME ZONE 'UTC' FROM zolt.rows WHERE ms = 7000"),
              QStringLiteral("{-4.3,NULL}|2026-12-13 09:00:07"));
    EXPECT_EQ(sql("SELECT s.name, l.name, r.name, r.interval_ms, r.ended IS NOT NULL FROM "
                  "zolt.runs r JOIN zolt.loggers l ON l.id = r.logger_id JOIN zolt.stations s ON "
                  "s.id = l.station_id"),
              QStringLiteral("Halle|Ofen|Halle_Ofen_1|1000|t"));
    EXPECT_EQ(sql("SELECT string_agg(name, ',' ORDER BY channel) FROM zolt.channels"),
              QStringLiteral("Zone 1,Zone 2"));
    EXPECT_EQ(sql("SELECT ms, channel, state, celsius, lower, upper FROM zolt.alarms"),
              QStringLiteral("5000|1|begin|-4.5|-4|0"));
}

// A station that starts again hands over the rows of its run from the start: the database
// keeps each row once and takes only the new ones.
TEST_F(PgWriterTest, ARestartedWriterGoesOnAfterWhatTheDatabaseHolds) {
    const QString name = QStringLiteral("Halle_Ofen_2");
    {
        PgWriter first(cluster_->ConnInfo(db_));
        first.Start();
        first.BeginRun(run(name));
        append(first, name, 0, 100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.Pending() == 0; }, 20000));
        first.Stop();
    }
    // The second writer queues its run and all 150 rows before Start, so it hands over again rows
    // 0 to 99 that the database already holds.
    PgWriter second(cluster_->ConnInfo(db_));
    second.BeginRun(run(name));
    append(second, name, 0, 150);
    second.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Pending() == 0; }, 20000));
    second.Stop();
    // Only the 50 new rows were added, and the run was not created twice.
    EXPECT_EQ(sql("SELECT count(*), count(DISTINCT ms), max(ms) FROM zolt.rows"),
              QStringLiteral("150|150|149000"));
    EXPECT_EQ(sql("SELECT count(*) FROM zolt.runs"), QStringLiteral("1"));
}

TEST_F(PgWriterTest, AnUnreachableDatabaseIsSaidAndKeepsTheRows) {
    PgWriter writer(QStringLiteral("host=/nonexistent dbname=zolt"));
    writer.Start();
    writer.BeginRun(run(QStringLiteral("x")));
    append(writer, QStringLiteral("x"), 0, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !writer.LastProblem().isEmpty(); }, 10000));
    EXPECT_FALSE(writer.Connected());
    // All five rows stay queued while no connection can be made.
    EXPECT_EQ(writer.Pending(), 5);
    writer.Stop(0);
    QString problem;
    // InitSchema reports success as a bool and fills problem on failure.
    EXPECT_FALSE(PgWriter::InitSchema(QStringLiteral("host=/nonexistent dbname=zolt"), &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(PgWriter::InitSchema(cluster_->ConnInfo(db_), &problem)) << problem.toStdString();
}
