#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>

struct mosquitto;
class QTimer;

// Where and how a station reaches its MQTT broker.
struct MqttSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 1883;
    QString user;
    QString password; // read from the password file, never logged
    QString caFile;   // TLS with this certificate authority when set
    int qos = 1;      // 1 or 2; 2 delivers every row exactly once to the broker
    int keepAliveSeconds = 30;
    QString clientId;
};

// Publishes one logger's rows to a broker, in order, with its status retained under
// `statusTopic` ("online"; "offline" on a clean stop and through the broker's last will).
// Rows wait in memory while the broker is unreachable and go out in order once it is back;
// a row the broker did not acknowledge before the connection broke is sent again by the
// protocol (and with QoS 2 reaches subscribers once). The network runs on mosquitto's own
// thread; everything else on the thread that owns the publisher.
class MqttPublisher : public QObject {
    Q_OBJECT

public:
    MqttPublisher(MqttSettings settings, QString statusTopic, QObject* parent = nullptr);
    ~MqttPublisher() override;

    // Begins connecting (and keeps reconnecting). False with the reason for settings the
    // library refuses (a missing CA file, say); an unreachable broker is no failure.
    bool Start(QString* problem);
    // Sends "offline", waits up to `waitMs` for what is queued to be acknowledged, and
    // disconnects.
    void Stop(int waitMs = 2000);

    // A row message for `topic`, delivered after every row queued before it. `key` names
    // the row to DeliveredUpTo (keys grow with the rows).
    void PublishRow(quint64 key, const QString& topic, const QByteArray& payload);
    // A message outside the row order (alarms, discovery); `retain` keeps it at the broker.
    void PublishOther(const QString& topic, const QByteArray& payload, bool retain);

    // Called on the network thread the moment DeliveredUpTo moves on, before anything
    // else can happen: where the mark must survive a killed process, write it here.
    void SetDeliveredHook(std::function<void(quint64 key)> hook) { hook_ = std::move(hook); }

    bool Connected() const;
    // The broker answered and refused the connection (a wrong user or password, say).
    bool Refused() const;
    // The key of the newest row the broker acknowledged with every row before it.
    std::optional<quint64> DeliveredUpTo() const;
    // Rows not yet acknowledged (queued here or on their way).
    int Unacknowledged() const;
    // The last connection problem in words (empty while connected).
    QString LastProblem() const;

Q_SIGNALS:
    void connectedChanged(bool connected);
    // DeliveredUpTo() moved on.
    void delivered(quint64 key);

private:
    struct Message {
        quint64 key = 0;
        bool row = true;
        bool retain = false;
        QByteArray topic;
        QByteArray payload;
    };
    static void OnConnect(mosquitto* client, void* self, int rc);
    static void OnDisconnect(mosquitto* client, void* self, int rc);
    static void OnPublish(mosquitto* client, void* self, int mid);
    void ForgetEarlierSession(const QByteArray& id);
    // Hands queued messages to the library while connected, a window at a time (lock_
    // held; from either thread: the owner's, or the network thread after an acknowledgement).
    void SendQueuedLocked();
    // The owner's tick: sends what waits and tells of the connection and the delivery.
    void Pump();

    MqttSettings settings_;
    QByteArray statusTopic_;
    mosquitto* client_ = nullptr;
    QTimer* pumpTimer_;
    mutable QMutex lock_;
    bool connected_ = false;
    bool refused_ = false;
    bool resending_ = false; // the library sends again what a broken connection interrupted
    bool wasConnected_ = false;
    QString problem_;
    std::deque<Message> queue_;                     // not handed to the library yet
    std::map<int, bool> inFlight_;                  // mid -> is a row
    std::deque<std::pair<quint64, bool>> rowOrder_; // rows handed over: key, acknowledged
    std::map<int, std::size_t> rowIndexOfMid_;
    std::size_t rowOrderBase_ = 0; // index of rowOrder_.front() since the start
    std::optional<quint64> delivered_;
    std::optional<quint64> announced_;
    std::function<void(quint64)> hook_;
};
