/*
 * Keeps one mosquitto client connected to the broker and feeds it messages in order, a bounded
 * window at a time. Callers on the owner's thread append to queue_ under lock_. SendQueuedLocked
 * hands the front of the queue to the library until kWindow messages are in flight. The library's
 * callbacks, running on its network thread, update connected_, inFlight_ and the row bookkeeping
 * under the same lock. delivered_ advances only across an unbroken prefix of acknowledged rows in
 * rowOrder_, and Pump, ticking every 20 ms, turns these changes into signals on the owner's
 * thread. Start must run before anything can leave; Stop ends the client.
 */
#include "publish/mqtt_publisher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <mosquitto.h>

namespace {

// Messages handed to the library and not yet acknowledged. Below mosquitto's default limit
// of 20 for a client's unfinished QoS 2 messages: with MQTT 3.1.1 a broker refuses more
// ("quota exceeded") in a way the client cannot see, and the message would be gone.
constexpr int kWindow = 16;

// The function-local static makes the first call run mosquitto_lib_init and every later call do
// nothing, also when several threads call at once.
void InitLibrary() {
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

} // namespace

// The status topic is kept as UTF-8 because mosquitto takes C strings. pumpTimer_ is a child of
// the publisher, so it lives on the owner's thread and goes with it.
MqttPublisher::MqttPublisher(MqttSettings settings, QString statusTopic, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), statusTopic_(statusTopic.toUtf8()),
      pumpTimer_(new QTimer(this)) {
    // Messages also leave from OnPublish and OnConnect on the network thread; the tick reports
    // state changes and sends whatever waits when no callback did.
    pumpTimer_->setInterval(20);
    connect(pumpTimer_, &QTimer::timeout, this, &MqttPublisher::Pump);
}

// The client disconnects first, and then the network thread is stopped with force true, so a
// blocked loop is interrupted. The client is destroyed only after that thread no longer uses it.
MqttPublisher::~MqttPublisher() {
    if (client_) {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, true);
        mosquitto_destroy(client_);
    }
}

// Connects once under the same client id with clean_session true, which makes the broker drop any
// session stored for that id, and then disconnects. The connect callback sets `answered` through
// the userdata pointer. The loop is driven by hand on this thread for at most 20 rounds of 100 ms,
// about two seconds, and stops early once the CONNACK arrives or the loop fails. Any failure, such
// as no client or an unreachable broker, is passed over silently, and Start goes on.
void MqttPublisher::ForgetEarlierSession(const QByteArray& id) {
    bool answered = false;
    mosquitto* clean = mosquitto_new(id.constData(), true, &answered);
    if (!clean) return;
    mosquitto_connect_callback_set(
        clean, [](mosquitto*, void* flag, int) { *static_cast<bool*>(flag) = true; });
    // Uses the same protocol, credentials and TLS as the client Start creates, so the broker
    // accepts this connection as that client.
    mosquitto_int_option(clean, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!settings_.user.isEmpty()) {
        const QByteArray user = settings_.user.toUtf8();
        const QByteArray password = settings_.password.toUtf8();
        mosquitto_username_pw_set(clean, user.constData(),
                                  password.isEmpty() ? nullptr : password.constData());
    }
    if (!settings_.caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(settings_.caFile);
        mosquitto_tls_set(clean, ca.constData(), nullptr, nullptr, nullptr, nullptr);
    }
    const QByteArray host = settings_.host.toUtf8();
    // This is a blocking connect with a 10 s keepalive; the CONNACK still has to be read by the
    // loop below.
    if (mosquitto_connect(clean, host.constData(), settings_.port, 10) == MOSQ_ERR_SUCCESS) {
        // The CONNACK ends the old session; then a clean goodbye.
        for (int i = 0; i < 20 && !answered && mosquitto_loop(clean, 100, 1) == MOSQ_ERR_SUCCESS;
             ++i) {
        }
        // One more loop round writes the DISCONNECT packet before the client is destroyed.
        mosquitto_disconnect(clean);
        mosquitto_loop(clean, 100, 1);
    }
    mosquitto_destroy(clean);
}

// The order of steps matters. The old session is cleared before the persistent client connects
// with the same id. Callbacks, will, credentials and TLS are all set before
// mosquitto_connect_async. The network thread starts only after the connect call.
bool MqttPublisher::Start(QString* problem) {
    InitLibrary();
    // Without a configured id, each Start makes a fresh random one, so there is then no earlier
    // session to clear or reuse.
    const QByteArray id =
        (settings_.clientId.isEmpty()
             ? QStringLiteral("zolt-%1").arg(QUuid::createUuid().toString(QUuid::Id128))
             : settings_.clientId)
            .toUtf8();
    // A session of its own that outlives a broken connection: what was on its way is
    // completed after the reconnect. What an earlier process left in its session is
    // cleared first where the broker can be reached: that process's unfinished messages
    // are sent anew from its journal, and a stale packet id must not swallow one of them.
    ForgetEarlierSession(id);
    // clean_session is false, and `this` is the userdata that the static callbacks cast back to
    // the publisher.
    client_ = mosquitto_new(id.constData(), false, this);
    if (!client_) {
        *problem = tr("Die MQTT-Verbindung kann nicht angelegt werden.");
        return false;
    }
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client_, &MqttPublisher::OnConnect);
    mosquitto_disconnect_callback_set(client_, &MqttPublisher::OnDisconnect);
    mosquitto_publish_callback_set(client_, &MqttPublisher::OnPublish);
    // After a break, reconnects wait 1 s at first and back off exponentially up to 10 s.
    mosquitto_reconnect_delay_set(client_, 1, 10, true);
    // The library itself holds at most kWindow unacknowledged messages; SendQueuedLocked keeps the
    // same bound through inFlight_.
    mosquitto_max_inflight_messages_set(client_, kWindow);
    if (!settings_.user.isEmpty()) {
        const QByteArray user = settings_.user.toUtf8();
        const QByteArray password = settings_.password.toUtf8();
        mosquitto_username_pw_set(client_, user.constData(),
                                  password.isEmpty() ? nullptr : password.constData());
    }
    if (!settings_.caFile.isEmpty()) {
        // Checked first so that the reason shown names the file.
        if (!QFileInfo(settings_.caFile).isReadable()) {
            *problem =
                tr("Die Zertifikatsdatei \"%1\" kann nicht gelesen werden.").arg(settings_.caFile);
            return false;
        }
        const QByteArray ca = QFile::encodeName(settings_.caFile);
        if (const int rc =
                mosquitto_tls_set(client_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            rc != MOSQ_ERR_SUCCESS) {
            *problem = tr("TLS kann nicht eingerichtet werden: %1")
                           .arg(QString::fromUtf8(mosquitto_strerror(rc)));
            return false;
        }
    }
    // Last will: if the connection drops without a DISCONNECT, the broker publishes a retained
    // "offline" at QoS 1 on the status topic. OnConnect overwrites it with a retained "online".
    static const QByteArray offline("offline");
    mosquitto_will_set(client_, statusTopic_.constData(), offline.size(), offline.constData(), 1,
                       true);
    const QByteArray host = settings_.host.toUtf8();
    const int rc = mosquitto_connect_async(client_, host.constData(), settings_.port,
                                           settings_.keepAliveSeconds);
    // MOSQ_ERR_ERRNO is a socket error such as refused or no route. It does not fail Start,
    // because the network thread retries. Any other code ends Start with the library's reason.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO) {
        *problem = tr("Der MQTT-Broker %1:%2 kann nicht angesprochen werden: %3")
                       .arg(settings_.host)
                       .arg(settings_.port)
                       .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    if (rc == MOSQ_ERR_ERRNO) {
        // Not reachable now (refused, no route): the network thread keeps trying.
        QMutexLocker locker(&lock_);
        problem_ = tr("Der MQTT-Broker %1:%2 ist nicht erreichbar.")
                       .arg(settings_.host)
                       .arg(settings_.port);
    }
    // Starts the library's network thread, which is where OnConnect, OnDisconnect and OnPublish
    // are called.
    if (const int loop = mosquitto_loop_start(client_); loop != MOSQ_ERR_SUCCESS) {
        *problem = QString::fromUtf8(mosquitto_strerror(loop));
        return false;
    }
    // Asks the network thread to try again, using the delays set by mosquitto_reconnect_delay_set.
    if (rc == MOSQ_ERR_ERRNO) mosquitto_reconnect_async(client_);
    pumpTimer_->start();
    return true;
}

// Queues the retained "offline" behind everything already queued. It then pumps on this thread
// every 10 ms until the queue and window are empty, the wait runs out, or the broker is still
// unreachable after more than 200 ms of waiting. Example: waitMs 2000 while disconnected ends
// after roughly 200 ms. After that the network thread is stopped with force false, following the
// DISCONNECT.
void MqttPublisher::Stop(int waitMs) {
    if (!client_) return;
    static const QByteArray offline("offline");
    PublishOther(QString::fromUtf8(statusTopic_), offline, true);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitMs) {
        Pump();
        {
            QMutexLocker locker(&lock_);
            if (queue_.empty() && inFlight_.empty()) break;
            if (!connected_ && waited.elapsed() > 200) break;
        }
        QThread::msleep(10);
    }
    pumpTimer_->stop();
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    client_ = nullptr;
    QMutexLocker locker(&lock_);
    connected_ = false;
}

// Rows carry their key and are never retained. They share one queue with other messages, so all
// messages leave in the order they were queued.
void MqttPublisher::PublishRow(quint64 key, const QString& topic, const QByteArray& payload) {
    QMutexLocker locker(&lock_);
    queue_.push_back({key, true, false, topic.toUtf8(), payload});
    SendQueuedLocked();
}

// Key 0 and row false: such a message takes a place in the window but never in rowOrder_, so it
// never moves DeliveredUpTo.
void MqttPublisher::PublishOther(const QString& topic, const QByteArray& payload, bool retain) {
    QMutexLocker locker(&lock_);
    queue_.push_back({0, false, retain, topic.toUtf8(), payload});
    SendQueuedLocked();
}

bool MqttPublisher::Connected() const {
    QMutexLocker locker(&lock_);
    return connected_;
}

std::optional<quint64> MqttPublisher::DeliveredUpTo() const {
    QMutexLocker locker(&lock_);
    return delivered_;
}

// Counts the queued rows plus the handed-over rows still marked unacknowledged in rowOrder_.
// Acknowledged rows waiting behind an earlier unacknowledged one are not counted.
int MqttPublisher::Unacknowledged() const {
    QMutexLocker locker(&lock_);
    int rows = 0;
    for (const Message& m : queue_)
        rows += m.row ? 1 : 0;
    for (const auto& [time, acked] : rowOrder_)
        rows += acked ? 0 : 1;
    return rows;
}

bool MqttPublisher::Refused() const {
    QMutexLocker locker(&lock_);
    return refused_;
}

QString MqttPublisher::LastProblem() const {
    QMutexLocker locker(&lock_);
    return problem_;
}

// Requires lock_ to be held. While resending_ is set, nothing leaves until every message from
// before the break has been acknowledged. After that it publishes from the front of queue_ while
// connected and while fewer than kWindow messages are in flight. A message is popped only once
// mosquitto_publish has accepted it. Example: with 20 queued and none in flight, 16 leave at once,
// and the other 4 follow as acknowledgements free places.
void MqttPublisher::SendQueuedLocked() {
    // After a reconnect the library first sends again what was on its way when the
    // connection broke; nothing newer may overtake those.
    if (resending_) {
        if (!inFlight_.empty()) return;
        resending_ = false;
    }
    while (connected_ && client_ && !queue_.empty() &&
           static_cast<int>(inFlight_.size()) < kWindow) {
        Message& m = queue_.front();
        int mid = 0;
        const int rc = mosquitto_publish(client_, &mid, m.topic.constData(), m.payload.size(),
                                         m.payload.constData(), settings_.qos, m.retain);
        if (rc != MOSQ_ERR_SUCCESS) break; // connection lost meanwhile: stays queued
        inFlight_[mid] = m.row;
        if (m.row) {
            // Stores the row's absolute position since the start, so the index stays valid while
            // earlier rows are popped. Example: with base 100 and 3 entries, the new row gets 103.
            // After two pops the base is 102 and the row sits at offset 103 - 102 = 1.
            rowIndexOfMid_[mid] = rowOrderBase_ + rowOrder_.size();
            rowOrder_.emplace_back(m.key, false);
        }
        queue_.pop_front();
    }
}

// Reads and updates the shared state under the lock, then emits outside it, so connected slots can
// call back into the publisher without blocking on lock_. Only the state seen at each tick counts:
// a connection that drops and returns between two ticks emits nothing, and several deliveries emit
// only the newest key.
void MqttPublisher::Pump() {
    bool changed = false;
    bool nowConnected = false;
    std::optional<quint64> announce;
    {
        QMutexLocker locker(&lock_);
        nowConnected = connected_;
        changed = connected_ != wasConnected_;
        wasConnected_ = connected_;
        SendQueuedLocked();
        if (delivered_ != announced_) {
            announced_ = delivered_;
            announce = delivered_;
        }
    }
    if (changed) emit connectedChanged(nowConnected);
    if (announce) emit delivered(*announce);
}

// Runs on the network thread. rc 0 is an accepted CONNACK; any other value is the broker's
// refusal, kept in refused_ and problem_. On success the retained "online" is published directly,
// bypassing queue_ and inFlight_.
void MqttPublisher::OnConnect(mosquitto* client, void* self, int rc) {
    auto* me = static_cast<MqttPublisher*>(self);
    QMutexLocker locker(&me->lock_);
    me->refused_ = rc != 0;
    if (rc != 0) {
        me->problem_ = tr("Der MQTT-Broker lehnt die Verbindung ab: %1")
                           .arg(QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    me->connected_ = true;
    // Anything still in inFlight_ at this point survived the broken connection and is resent by
    // the library from the persistent session. SendQueuedLocked holds newer messages back until
    // these are acknowledged.
    me->resending_ = !me->inFlight_.empty();
    me->problem_.clear();
    static const QByteArray online("online");
    mosquitto_publish(client, nullptr, me->statusTopic_.constData(), online.size(),
                      online.constData(), 1, true);
    me->SendQueuedLocked();
}

// rc 0 follows this client's own mosquitto_disconnect; only a break of an established connection
// sets the message.
void MqttPublisher::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* me = static_cast<MqttPublisher*>(self);
    QMutexLocker locker(&me->lock_);
    // A refused connection keeps the broker's reason.
    if (rc != 0 && me->connected_)
        me->problem_ = tr("Die Verbindung zum MQTT-Broker ist unterbrochen.");
    me->connected_ = false;
}

// Runs on the network thread when the broker has acknowledged a message. It marks the row
// acknowledged, then pops the acknowledged prefix of rowOrder_, so delivered_ becomes the newest
// key with no unacknowledged row before it. Example: with keys 5, 6 and 7 handed over,
// acknowledging 6 first changes nothing; acknowledging 5 next pops 5 and 6, making delivered_ 6.
// The hook runs with lock_ held, so it must not call the publisher's locking methods.
void MqttPublisher::OnPublish(mosquitto*, void* self, int mid) {
    auto* me = static_cast<MqttPublisher*>(self);
    QMutexLocker locker(&me->lock_);
    me->inFlight_.erase(mid);
    if (const auto index = me->rowIndexOfMid_.find(mid); index != me->rowIndexOfMid_.end()) {
        me->rowOrder_[index->second - me->rowOrderBase_].second = true;
        me->rowIndexOfMid_.erase(index);
        const auto before = me->delivered_;
        while (!me->rowOrder_.empty() && me->rowOrder_.front().second) {
            me->delivered_ = me->rowOrder_.front().first;
            me->rowOrder_.pop_front();
            ++me->rowOrderBase_;
        }
        if (me->hook_ && me->delivered_ != before) me->hook_(*me->delivered_);
    }
    // The window has room again: the next ones go at once, not with the next tick.
    me->SendQueuedLocked();
}
