#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

struct mosquitto;

// Follows a station from a desk: subscribes to its rows, alarms and status under `topic`
// and hands each message to this object's thread as a signal.
class StationWatcher : public QObject {
    Q_OBJECT

public:
    StationWatcher(QString host, int port, QString topic, QObject* parent = nullptr);
    ~StationWatcher() override;

    // Begins connecting (and keeps reconnecting); false with the reason when the library
    // refuses at once.
    bool Start(QString* problem);

Q_SIGNALS:
    void rowMessage(const QByteArray& json);
    void alarmMessage(const QByteArray& json);
    void statusMessage(const QString& status);
    void connectedChanged(bool connected);

private:
    QString host_;
    int port_;
    QByteArray topic_;
    mosquitto* client_ = nullptr;
};
