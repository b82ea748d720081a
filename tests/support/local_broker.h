#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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

    LocalBroker() {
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
        text += "allow_anonymous true\npersistence true\n";
        text += "persistence_location " + QFile::encodeName(dir_.path()) + "/\n";
        // As root the broker would drop to its own user, who cannot write this folder.
        if (::geteuid() == 0) text += "user root\n";
        conf.write(text);
        conf.close();
    }
    ~LocalBroker() { Stop(); }

    int Port() const { return port_; }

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
    QTemporaryDir dir_;
    int port_ = 0;
    QProcess process_;
};
