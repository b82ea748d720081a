#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QThread>

#include <mosquitto.h>

#include <functional>
#include <vector>

// A subscriber to a broker that records every message it receives, in order; its session
// survives a restart of the broker (with the broker's persistence), so what was published
// while it reconnected still reaches it.
class MqttSubscriber {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained = false;
    };

    MqttSubscriber(int port, const QByteArray& filter, const QByteArray& id = "zolt-test-sub")
        : filter_(filter) {
        mosquitto_lib_init();
        client_ = mosquitto_new(id.constData(), false, this);
        mosquitto_connect_callback_set(client_, [](mosquitto* c, void* self, int rc) {
            auto* me = static_cast<MqttSubscriber*>(self);
            if (rc == 0) mosquitto_subscribe(c, nullptr, me->filter_.constData(), 2);
        });
        mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
            auto* me = static_cast<MqttSubscriber*>(self);
            QMutexLocker locker(&me->lock_);
            me->subscribed_ = true;
        });
        mosquitto_message_callback_set(
            client_, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* me = static_cast<MqttSubscriber*>(self);
                QMutexLocker locker(&me->lock_);
                me->messages_.push_back(
                    {QByteArray(m->topic),
                     QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain});
            });
        mosquitto_reconnect_delay_set(client_, 1, 2, false);
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~MqttSubscriber() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }

    bool WaitSubscribed(int ms = 5000) {
        return WaitFor([this] { return subscribed_; }, ms);
    }
    // Waits until `done` holds over the messages so far, running this thread's events.
    bool WaitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            {
                QMutexLocker locker(&lock_);
                if (done()) return true;
            }
            // The publisher under test may live on this thread.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        QMutexLocker locker(&lock_);
        return done();
    }
    std::vector<Message> Messages() {
        QMutexLocker locker(&lock_);
        return messages_;
    }
    // Messages whose topic is `topic`, called with the lock held from WaitFor.
    int CountUnlocked(const QByteArray& topic) const {
        int n = 0;
        for (const Message& m : messages_)
            n += m.topic == topic ? 1 : 0;
        return n;
    }

private:
    QByteArray filter_;
    mosquitto* client_ = nullptr;
    QMutex lock_;
    bool subscribed_ = false;
    std::vector<Message> messages_;
};
