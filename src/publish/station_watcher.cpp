/*
 * Follows a station over MQTT with libmosquitto: it subscribes to everything under the station's
 * topic and passes rows, alarms and status on as Qt signals. The library's callbacks run on its
 * own network thread, so every signal is posted to this object's thread with invokeMethod. Start
 * must be called once before any message arrives. The destructor disconnects, stops the network
 * thread and then frees the client.
 */
#include "publish/station_watcher.h"

#include <QUuid>

#include <mosquitto.h>

StationWatcher::StationWatcher(QString host, int port, QString topic, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), topic_(topic.toUtf8()) {}

StationWatcher::~StationWatcher() {
    // Without a successful Start there is no client to tear down.
    if (!client_) return;
    mosquitto_disconnect(client_);
    // The network thread is stopped before the client is destroyed, so no callback runs on a freed
    // client.
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
}

bool StationWatcher::Start(QString* problem) {
    mosquitto_lib_init();
    // A random client id, so several desks watching the same station do not take each other's
    // session on the broker.
    const QByteArray id =
        QStringLiteral("zolt-watch-%1").arg(QUuid::createUuid().toString(QUuid::Id128)).toUtf8();
    client_ = mosquitto_new(id.constData(), true, this);
    if (!client_) {
        *problem = tr("Die MQTT-Verbindung kann nicht angelegt werden.");
        return false;
    }
    mosquitto_connect_callback_set(client_, [](mosquitto* c, void* self, int rc) {
        auto* me = static_cast<StationWatcher*>(self);
        // On a refused connection nothing is subscribed and no signal is sent. The library keeps
        // retrying.
        if (rc != 0) return;
        const QByteArray filter = me->topic_ + "/#";
        // The subscription is renewed on every connect, because the clean session requested in
        // mosquitto_new drops it on each reconnect.
        mosquitto_subscribe(c, nullptr, filter.constData(), 1);
        QMetaObject::invokeMethod(me, [me] { emit me->connectedChanged(true); });
    });
    mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int) {
        auto* me = static_cast<StationWatcher*>(self);
        QMetaObject::invokeMethod(me, [me] { emit me->connectedChanged(false); });
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* m) {
        auto* me = static_cast<StationWatcher*>(self);
        const QByteArray topic(m->topic);
        // The topic and payload are copied into QByteArrays, so the posted lambdas own their data
        // after the callback returns.
        const QByteArray payload(static_cast<const char*>(m->payload), m->payloadlen);
        // Only exact subtopics are passed on; anything else under the filter is ignored.
        if (topic == me->topic_ + "/rows")
            QMetaObject::invokeMethod(me, [me, payload] { emit me->rowMessage(payload); });
        else if (topic == me->topic_ + "/alarm")
            QMetaObject::invokeMethod(me, [me, payload] { emit me->alarmMessage(payload); });
        else if (topic == me->topic_ + "/status")
            QMetaObject::invokeMethod(
                me, [me, payload] { emit me->statusMessage(QString::fromUtf8(payload)); });
    });
    // Reconnect after 1 s, doubling the delay up to 10 s.
    mosquitto_reconnect_delay_set(client_, 1, 10, true);
    const QByteArray host = host_.toUtf8();
    const int rc = mosquitto_connect_async(client_, host.constData(), port_, 30);
    // MOSQ_ERR_ERRNO (such as a broker that is not up yet) is not fatal: the loop is started and
    // reconnecting goes on in the background.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO) {
        *problem = tr("Der MQTT-Broker %1:%2 kann nicht angesprochen werden: %3")
                       .arg(host_)
                       .arg(port_)
                       .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    mosquitto_loop_start(client_);
    if (rc == MOSQ_ERR_ERRNO) mosquitto_reconnect_async(client_);
    return true;
}
