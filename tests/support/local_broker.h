#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

// A real mosquitto broker on 127.0.0.1 and a free port, for the life of the object; it
// keeps its sessions on disk, so a restart (Stop, Start) loses no subscriber's queue.
class LocalBroker {
public:
    static QString Program() {
        const QString found = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
        if (!found.isEmpty()) return found;
        return QFile::exists(QStringLiteral("/usr/sbin/mosquitto"))
                   ? QStringLiteral("/usr/sbin/mosquitto")
                   : QString();
    }
    static bool Available() { return !Program().isEmpty(); }

    // With `secured`, the broker speaks TLS (a certificate authority of its own, CaFile())
    // and takes only the user "station" with the password "geheim".
    explicit LocalBroker(bool secured = false) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther);
        QFile conf(dir_.filePath(QStringLiteral("mosquitto.conf")));
        conf.open(QIODevice::WriteOnly);
        QByteArray text = "listener " + QByteArray::number(port_) + " 127.0.0.1\n";
        text += "persistence true\n";
        if (secured && MakeSecrets()) {
            const QByteArray d = QFile::encodeName(dir_.path()) + '/';
            text += "cafile " + d + "ca.pem\ncertfile " + d + "server.pem\nkeyfile " + d +
                    "server.key\npassword_file " + d + "passwd\nallow_anonymous false\n";
        } else {
            text += "allow_anonymous true\n";
        }
        text += "persistence_location " + QFile::encodeName(dir_.path()) + "/\n";
        // As root the broker would drop to its own user, who cannot write this folder.
        if (::geteuid() == 0) text += "user root\n";
        conf.write(text);
        conf.close();
    }
    ~LocalBroker() { Stop(); }

    int Port() const { return port_; }
    QString CaFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }
    // The secured broker could not be set up (openssl or mosquitto_passwd missing).
    bool SecretsMissing() const { return secretsMissing_; }

    // True once the broker takes connections.
    bool Start() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(Program(), {QStringLiteral("-c"), dir_.filePath("mosquitto.conf")});
        if (!process_.waitForStarted(5000)) return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
            if (socket.waitForConnected(200)) return true;
            if (process_.state() == QProcess::NotRunning) return false;
            QThread::msleep(50);
        }
        return false;
    }
    // Ends the broker as a service stop would (it saves its sessions).
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
    QString Output() { return QString::fromLocal8Bit(process_.readAll()); }

private:
    // A certificate authority, the broker's certificate for 127.0.0.1 and the password file.
    bool MakeSecrets() {
        const auto run = [this](const QString& program, const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir_.path());
            p.start(program, args);
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit &&
                   p.exitCode() == 0;
        };
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        const QString passwd = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
        QFile ext(dir_.filePath(QStringLiteral("san.cnf")));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1\n");
        ext.close();
        const bool ok =
            !openssl.isEmpty() && !passwd.isEmpty() &&
            run(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                          "/CN=zolt-test-ca", "-keyout", "ca.key", "-out", "ca.pem"}) &&
            run(openssl, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                          "-keyout", "server.key", "-out", "server.csr"}) &&
            run(openssl,
                {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", "san.cnf", "-out", "server.pem"}) &&
            run(passwd, {"-c", "-b", "passwd", "station", "geheim"});
        secretsMissing_ = !ok;
        for (const char* name : {"server.key", "passwd", "ca.pem", "server.pem"})
            QFile::setPermissions(dir_.filePath(QString::fromLatin1(name)),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        return ok;
    }

    QTemporaryDir dir_;
    bool secretsMissing_ = false;
    int port_ = 0;
    QProcess process_;
};
