/*
 * Start runs initdb once and then pg_ctl, leaving the server listening only on a Unix socket
 * inside dir_. Sql and ConnInfo reach it through that socket path, and the destructor calls Stop.
 * Run routes each server program through runuser when user_ was set in the constructor. Any
 * failure of Run or Sql leaves that program's output in problem_, which Problem() returns.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <pwd.h>
#include <unistd.h>

// A real PostgreSQL cluster in a temporary folder, reached over its Unix socket, for the
// life of the object. initdb refuses to run as root: there the cluster belongs to the
// "postgres" user the package creates, and its programs run through runuser.
class LocalPostgres {
public:
    static QString BinDir() {
        // Versions are tried newest first and the first folder holding initdb wins; an empty
        // result makes Available false and turns every Run path into a bare program name.
        for (const char* version : {"17", "16", "15", "14", "13"}) {
            const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
            if (QFile::exists(dir + QStringLiteral("/initdb"))) return dir;
        }
        return QString();
    }
    static bool Available() {
        // As root the cluster can only be made under the postgres account, so without that account
        // the class is unusable.
        return !BinDir().isEmpty() && (::geteuid() != 0 || ::getpwnam("postgres") != nullptr);
    }

    LocalPostgres() : data_(dir_.filePath(QStringLiteral("data"))) {
        // Other users get full access to the folder so the postgres account, when programs run
        // through runuser, can create the data folder and socket in it.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther);
        if (::geteuid() == 0) {
            const passwd* pg = ::getpwnam("postgres");
            if (pg) {
                user_ = QStringLiteral("postgres");
                // The postgres account must own the folder for initdb, run as that account, to
                // create the data folder inside it; a failed chown is only recorded in problem_.
                if (::chown(QFile::encodeName(dir_.path()).constData(), pg->pw_uid, pg->pw_gid) !=
                    0)
                    problem_ = QStringLiteral("chown failed");
            }
        }
    }
    ~LocalPostgres() { Stop(); }

    // initdb (once) and pg_ctl start; false with the programs' output in Problem().
    bool Start() {
        // initialised_ keeps a second Start after Stop from rerunning initdb, so databases made
        // before the restart are still there.
        if (!initialised_) {
            if (!Run(QStringLiteral("initdb"),
                     {QStringLiteral("-D"), data_, QStringLiteral("-A"), QStringLiteral("trust"),
                      QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
                return false;
            initialised_ = true;
        }
        return Run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), data_, QStringLiteral("-w"), QStringLiteral("-l"),
                    dir_.filePath(QStringLiteral("log")), QStringLiteral("-o"),
                    QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off").arg(dir_.path()),
                    QStringLiteral("start")});
    }
    void Stop() {
        // Without a successful initdb there is no data folder to stop, so nothing runs; fast mode
        // ends open sessions instead of waiting for them.
        if (initialised_)
            Run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data_, QStringLiteral("-w"), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("stop")});
    }
    // libpq's connection string for a database of the cluster.
    QString ConnInfo(const QString& database = QStringLiteral("postgres")) const {
        // A folder path as host makes libpq use the socket there, e.g. dir_ /tmp/x and "station"
        // give "host=/tmp/x user=postgres dbname=station".
        return QStringLiteral("host=%1 user=postgres dbname=%2").arg(dir_.path(), database);
    }
    // Runs SQL through psql; its output (unaligned, tuples only), or nothing on failure.
    std::optional<QString> Sql(const QString& sql, const QString& database = "postgres") {
        QProcess psql;
        // psql runs as the current user, not through runuser; -A and -t print bare rows with
        // fields joined by '|', such as "12|12", and ON_ERROR_STOP turns a failed statement into a
        // nonzero exit.
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                    QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), ConnInfo(database), QStringLiteral("-c"), sql});
        psql.waitForFinished(30000);
        if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
            problem_ = QString::fromLocal8Bit(psql.readAllStandardError());
            return std::nullopt;
        }
        // Trimming drops the final newline, so a single value compares directly and multiple rows
        // split cleanly on '\n'.
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }
    QString Problem() const { return problem_; }

private:
    bool Run(const QString& program, QStringList args) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = BinDir() + QLatin1Char('/') + program;
        if (user_.isEmpty()) {
            process.start(path, args);
        } else {
            // Prepending in reverse order builds "runuser -u postgres -- <bin>/<program> <args>".
            args.prepend(path);
            args.prepend(QStringLiteral("--"));
            args.prepend(user_);
            args.prepend(QStringLiteral("-u"));
            process.start(QStringLiteral("runuser"), args);
        }
        process.waitForFinished(60000);
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
        problem_ = QString::fromLocal8Bit(process.readAll());
        return false;
    }

    QTemporaryDir dir_;
    QString data_;
    QString user_;
    bool initialised_ = false;
    QString problem_;
};
