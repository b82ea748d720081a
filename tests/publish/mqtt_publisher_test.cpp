/*
 * Tests MqttPublisher against a local mosquitto broker, with a subscriber that records every
 * message. Each row is published with its time as the payload, so order, loss and duplicates can
 * be read back from the subscriber. DeliveredUpTo, Unacknowledged and Connected show what the
 * publisher believes. The tests are skipped when mosquitto is not installed.
 */
#include "publish/mqtt_publisher.h"

#include "support/local_broker.h"
#include "support/mqtt_subscriber.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

const QString kTopic = QStringLiteral("zolt/test/ofen");
const QString kStatus = QStringLiteral("zolt/test/ofen/status");

// The row times in the order they arrived, from payloads that are the times themselves.
std::vector<quint32> rowTimes(const std::vector<MqttSubscriber::Message>& messages) {
    // The subscriber also receives the status topic, so only messages on the row topic are
    // counted.
    std::vector<quint32> times;
    for (const auto& m : messages)
        if (m.topic == kTopic.toUtf8()) times.push_back(m.payload.toUInt());
    return times;
}

bool waitRows(MqttSubscriber& sub, int count, int ms = 20000) {
    const QByteArray topic = kTopic.toUtf8();
    return sub.WaitFor([&] { return sub.CountUnlocked(topic) >= count; }, ms);
}

void publishRows(MqttPublisher& pub, quint32 first, quint32 count) {
    // Each payload is the row's time as decimal text, which rowTimes parses back.
    for (quint32 t = first; t < first + count; ++t)
        pub.PublishRow(t, kTopic, QByteArray::number(t));
}

} // namespace

class MqttPublisherTest : public testing::Test {
protected:
    void SetUp() override {
        if (!LocalBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
        ASSERT_TRUE(broker_.Start()) << broker_.Output().toStdString();
    }
    MqttSettings settings(int qos = 1) {
        MqttSettings s;
        // Only the port and the QoS differ from default-constructed settings, and the port is the
        // one the local broker listens on.
        s.port = broker_.Port();
        s.qos = qos;
        return s;
    }
    LocalBroker broker_;
};

TEST_F(MqttPublisherTest, RowsArriveInOrderWithRetainedStatus) {
    MqttSubscriber sub(broker_.Port(), "zolt/test/#");
    // The subscription must be in place before publishing, or the first rows could pass it by.
    ASSERT_TRUE(sub.WaitSubscribed());
    MqttPublisher pub(settings(), kStatus);
    QString problem;
    ASSERT_TRUE(pub.Start(&problem)) << problem.toStdString();
    publishRows(pub, 0, 500);
    // DeliveredUpTo reaching 499, the last row's time, means every row was acknowledged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pub.DeliveredUpTo() == 499u; }, 20000));
    ASSERT_TRUE(waitRows(sub, 500));
    std::vector<quint32> expected(500);
    for (quint32 t = 0; t < 500; ++t)
        expected[t] = t;
    EXPECT_EQ(rowTimes(sub.Messages()), expected);
    // Stopping leaves the retained status "offline" on the broker.
    pub.Stop();

    // A subscriber that comes later finds the last status the broker keeps.
    MqttSubscriber late(broker_.Port(), kStatus.toUtf8(), "zolt-test-late");
    ASSERT_TRUE(late.WaitFor([&] { return late.CountUnlocked(kStatus.toUtf8()) > 0; }, 5000));
    const auto status = late.Messages();
    EXPECT_EQ(status.back().payload, QByteArray("offline"));
    EXPECT_TRUE(status.back().retained);
}

// The broker goes away in the middle of a run and comes back: every row arrives, in order;
// with QoS 2 none twice, with QoS 1 at most those in flight when it went.
TEST_F(MqttPublisherTest, BrokerOutageLosesNothingAndKeepsOrder) {
    // QoS 2 runs first, and each round gets a subscriber with its own client id.
    for (const int qos : {2, 1}) {
        SCOPED_TRACE(qos);
        MqttSubscriber sub(broker_.Port(), "zolt/test/#",
                           "zolt-test-sub-" + QByteArray::number(qos));
        ASSERT_TRUE(sub.WaitSubscribed());
        MqttPublisher pub(settings(qos), kStatus);
        QString problem;
        ASSERT_TRUE(pub.Start(&problem));
        publishRows(pub, 0, 300);
        // What the broker queued for the subscriber is its own affair: it has it all before
        // it goes.
        ASSERT_TRUE(waitRows(sub, 300)) << broker_.Output().toStdString();
        broker_.Stop();
        // Waiting for the lost connection makes sure rows 300 to 599 are published while no broker
        // is there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pub.Connected(); }, 10000));
        publishRows(pub, 300, 300);
        QTest::qWait(500);
        // Some of these rows are still waiting for an acknowledgement.
        EXPECT_GT(pub.Unacknowledged(), 0);
        // The broker comes back, and the publisher must deliver the held rows on its own.
        ASSERT_TRUE(broker_.Start());
        ASSERT_TRUE(QTest::qWaitFor([&] { return pub.DeliveredUpTo() == 599u; }, 30000))
            << pub.LastProblem().toStdString();
        ASSERT_TRUE(waitRows(sub, 600)) << broker_.Output().toStdString();
        QTest::qWait(300);
        const std::vector<quint32> times = rowTimes(sub.Messages());
        std::vector<quint32> firstSeen;
        std::set<quint32> seen;
        // Only the first sighting of each time is kept, since QoS 1 may deliver a row twice.
        for (const quint32 t : times)
            if (seen.insert(t).second) firstSeen.push_back(t);
        ASSERT_EQ(firstSeen.size(), 600u);
        for (quint32 t = 0; t < 600; ++t)
            ASSERT_EQ(firstSeen[t], t);
        // QoS 2 allows no duplicate, so the raw count must be exactly 600.
        if (qos == 2) {
            EXPECT_EQ(times.size(), 600u);
        }
        pub.Stop();
    }
}

TEST_F(MqttPublisherTest, UnreachableBrokerKeepsRowsAndBadSettingsAreRefused) {
    MqttSettings s = settings();
    // The broker is stopped before Start, and Start still succeeds because connecting happens
    // later while the rows wait.
    broker_.Stop();
    MqttPublisher pub(s, kStatus);
    QString problem;
    ASSERT_TRUE(pub.Start(&problem)) << problem.toStdString();
    publishRows(pub, 0, 10);
    QTest::qWait(300);
    EXPECT_FALSE(pub.Connected());
    EXPECT_EQ(pub.Unacknowledged(), 10);
    // No row was acknowledged, so DeliveredUpTo holds no value rather than a time.
    EXPECT_FALSE(pub.DeliveredUpTo().has_value());
    pub.Stop(0);

    s.caFile = QStringLiteral("/nonexistent/ca.pem");
    MqttPublisher tls(s, kStatus);
    // A missing CA file makes Start fail, and the problem text names the path.
    EXPECT_FALSE(tls.Start(&problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("/nonexistent/ca.pem"))) << problem.toStdString();
}

// Over TLS with a user and a password the rows arrive; a wrong password is refused and said.
TEST(MqttPublisherSecured, TlsAndPasswordAreUsedAndAWrongOneIsSaid) {
    if (!LocalBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
    LocalBroker broker(true);
    // The secured broker needs generated certificates and a password file, so the test is skipped
    // without the tools that make them.
    if (broker.SecretsMissing()) GTEST_SKIP() << "openssl or mosquitto_passwd is missing";
    ASSERT_TRUE(broker.Start()) << broker.Output().toStdString();
    struct Case {
        const char* password;
        bool delivered;
    };
    for (const Case& c : {Case{"geheim", true}, Case{"falsch", false}}) {
        SCOPED_TRACE(c.password);
        MqttSettings s;
        s.port = broker.Port();
        s.user = QStringLiteral("station");
        s.password = QString::fromLatin1(c.password);
        s.caFile = broker.CaFile();
        MqttPublisher pub(s, kStatus);
        QString problem;
        ASSERT_TRUE(pub.Start(&problem)) << problem.toStdString();
        publishRows(pub, 0, 20);
        if (c.delivered) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return pub.DeliveredUpTo() == 19u; }, 10000))
                << pub.LastProblem().toStdString() << broker.Output().toStdString();
        } else {
            // With a wrong password, the publisher reports the broker's refusal in LastProblem and
            // delivers nothing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pub.LastProblem().isEmpty(); }, 10000));
            EXPECT_TRUE(pub.LastProblem().contains(QStringLiteral("lehnt die Verbindung ab")))
                << pub.LastProblem().toStdString();
            EXPECT_FALSE(pub.DeliveredUpTo().has_value());
        }
        pub.Stop(500);
    }
}
