// "Station beobachten…": a page fills with the rows a station publishes, starts over with the
// station's next run, and never measures on its own.
#include "shell/main_form.h"

#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "publish/mqtt_publisher.h"
#include "publish/row_message.h"
#include "support/local_broker.h"
#include "support/scripted_dialogs.h"
#include "views/value_list_model.h"

#include <QAction>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

RunInfo run(const QString& name, const QDateTime& start) {
    RunInfo r;
    r.station = QStringLiteral("Halle");
    r.logger = QStringLiteral("Ofen");
    r.run = name;
    r.start = start;
    r.channels = {QStringLiteral("Zone 2"), QStringLiteral("Zone 10")};
    return r;
}

} // namespace

TEST(StationWatch, APageFollowsTheStationRunByRun) {
    if (!LocalBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
    LocalBroker broker;
    ASSERT_TRUE(broker.Start());
    MemorySettingsBackend store;
    ScriptedDialogs dialogs;
    DialogsScope scope(dialogs);
    TMainForm::Options o;
    o.settingsStore = &store;
    o.chooseLanguage = [] { return std::optional<int>(7); };
    TMainForm form(o);
    form.Start({});

    // Asked for broker, topic and database, as a user types them.
    dialogs.text(QStringLiteral("127.0.0.1:%1").arg(broker.Port()))
        .text(QStringLiteral("zolt/Halle/Ofen/"))
        .text(QString());
    TMessungFrame* page = form.WatchStation();
    ASSERT_NE(page, nullptr);
    QTest::qWait(300); // subscribed

    MqttSettings settings;
    settings.port = broker.Port();
    MqttPublisher station(settings, QStringLiteral("zolt/Halle/Ofen/status"));
    QString problem;
    ASSERT_TRUE(station.Start(&problem));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-10);
    const RunInfo first = run(QStringLiteral("Halle_Ofen_1"), start);
    for (quint32 i = 0; i < 5; ++i)
        station.PublishRow(i, "zolt/Halle/Ofen/rows",
                           RowJson(first, {i * 1000, {-180 - qint32(i), qint32(i)}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Measurement().RowCount() == 5; }, 10000));
    TMessungInfo& m = page->Measurement();
    ASSERT_EQ(m.ChannelCount(), 2);
    EXPECT_EQ(m.GetChannel(0)->Name, QStringLiteral("Zone 2"));
    EXPECT_EQ(m.GetChannel(1)->Name, QStringLiteral("Zone 10"));
    EXPECT_EQ(m.GetRow(4), (TDataRow{4000, ValueCell(-184), 4, 1}));
    EXPECT_EQ(m.Title, QStringLiteral("Halle_Ofen_1"));
    // Drawn and listed as any measurement's rows.
    EXPECT_EQ(page->curveList()->count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->valueModel()->rowCount() == 5; }, 5000));
    auto* tabs = form.findChild<QTabWidget*>("pctrlMain");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Station zolt/Halle/Ofen"));

    // The station's next file: the page starts over with it.
    const RunInfo second = run(QStringLiteral("Halle_Ofen_2"), start.addSecs(5));
    station.PublishRow(10, "zolt/Halle/Ofen/rows", RowJson(second, {0, {-200, 1}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.Title == QStringLiteral("Halle_Ofen_2"); }, 10000));
    EXPECT_EQ(m.RowCount(), 1);

    // It shows the station's logger; starting one here is refused with a word.
    form.action("actMeasurementStart")->trigger();
    EXPECT_FALSE(page->isRunning());
    EXPECT_TRUE(dialogs.last().text.contains("Station"));
    station.Stop();

    // A broker that is no address is refused before any page opens.
    const int pages = form.findChild<QTabWidget*>("pctrlMain")->count();
    EXPECT_EQ(form.WatchStation("127.0.0.1:99999", "zolt/x", ""), nullptr);
    EXPECT_EQ(form.findChild<QTabWidget*>("pctrlMain")->count(), pages);
}
