// The "Zolt" menu and "Messung vorbereiten" in the main window, against the simulated USB
// logger.

#include "devices/usb_zolt.h"
#include "dialogs/trigger_zolt_form.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "shell/main_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Each test builds its own main window through start() against the simulated USB logger, with
// German number formatting in force.
class DeviceMenuTest : public ::testing::Test {
protected:
    // The counter is shared across every instance, so each test in the process gets a new
    // simulated device id ("menu1", "menu2", …).
    DeviceMenuTest() : german(germanLocale()) {
        TUSBZolt::SetDelays({0, 0, 0});
        static int generation = 0;
        qputenv("ZOLT3_TRANSPORT", "sim");
        qputenv("ZOLT3_USB_ID", "menu" + QByteArray::number(++generation));
    }
    // This undoes the process-wide delays and the environment set in the constructor, so later
    // tests start clean.
    ~DeviceMenuTest() override {
        TUSBZolt::SetDelays({});
        qunsetenv("ZOLT3_TRANSPORT");
        qunsetenv("ZOLT3_USB_ID");
    }
    // The caller owns the returned form. It points at the fixture's store, so it must be destroyed
    // before the fixture, as the test-local f is.
    std::unique_ptr<TMainForm> start() {
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        auto form = std::make_unique<TMainForm>(o);
        form->Start({});
        return form;
    }
    TemporaryProgramFolder folder;
    LocaleScope german;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
};

TEST_F(DeviceMenuTest, ConfigItemFollowsTheModelWhenTheMenuOpens) {
    auto f = start();
    QMenu* zolt = f->menu("menuZolt");
    QAction* config = f->findChild<QAction*>("menuZoltConfig");
    ASSERT_TRUE(config);
    // Separators become "-", entries without an object name (the Typ and Modus submenus) appear by
    // text, and all others by object name.
    QStringList items;
    for (QAction* a : zolt->actions())
        items << (a->isSeparator()            ? QString("-")
                  : a->objectName().isEmpty() ? a->text()
                                              : a->objectName());
    EXPECT_EQ(items, QStringList({"Typ", "Modus", "-", "menuZoltStatus", "-", "menuZoltConfig"}));
    EXPECT_EQ(f->findChild<QAction*>("menuZoltStatus")->text(), "Status abfragen");
    f->findChild<QAction*>("menuZoltTypeCom")->trigger();
    // The configure item's caption is only updated when the menu opens, so aboutToShow is emitted
    // by hand after each type change.
    emit zolt->aboutToShow();
    EXPECT_EQ(config->text(), "Konfigurieren");
    f->findChild<QAction*>("menuZoltTypeUSB_4")->trigger();
    emit zolt->aboutToShow();
    EXPECT_EQ(config->text(), "Justieren");
}

TEST_F(DeviceMenuTest, StatusOfTheConnectedDevice) {
    auto f = start();
    f->findChild<QAction*>("menuZoltStatus")->trigger();
    // Exactly one message is expected: the status box and nothing else.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Info über Zolt");
    EXPECT_TRUE(dialogs.last().text.startsWith("ZOLT_Info"));
}

TEST_F(DeviceMenuTest, ThePagesButtonPreparesTheDevice) {
    auto f = start();
    f->settings().SetMeasInterval(750);
    f->findChild<QAction*>("menuZoltModeReadRAM")->trigger();
    auto* button = f->findChild<QToolButton*>("btnMeasurementPrepare");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // The zero-delay timer fires once the modal dialog's own event loop is running. An ASSERT here
    // only leaves the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTriggerZoltForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->rbTime->isVisibleTo(form));
        form->edtTemp->setText("35");
        QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    f->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    // The first message reports 0,50 s, not the 750 ms stored above.
    EXPECT_TRUE(dialogs.messages()[0].text.endsWith("auf 0,50 s gesetzt."));
    EXPECT_TRUE(dialogs.messages()[1].text.endsWith("Sie können das Zolt jetzt entfernen."));

    // Cancelled: nothing at all.
    dialogs.clear();
    // Escape cancels the prepare dialog, after which no message at all may follow.
    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    f->action("actMeasurementPrepare")->trigger();
    EXPECT_TRUE(dialogs.messages().empty());
}

// "Justieren" opens the driver library's dialog in the language of the stored locale, with
// its debug window of the message traffic.
TEST_F(DeviceMenuTest, AdjustmentDialogOfTheLibrary) {
    qputenv("ZOLT3_SIM_CHANNELS", "0x05");
    auto f = start();
    struct Case {
        qint32 localeId;
        const char* title;
        const char* header;
    } cases[] = {{7, "Vantic ZOLT III - Justieren", "Kanal2"},
                 {9, "Vantic ZOLT III - Adjustment", "Chan.2"}};
    // Each case sets the stored locale and then opens the dialog; 7 gives German texts and 9 gives
    // English.
    for (const Case& c : cases) {
        f->settings().SetLocaleID(c.localeId);
        QString title, header, cell1, cell2;
        QStringList log;
        // trigger() blocks while the modal dialog is open, so the timer polls every 10 ms from
        // inside it. It stops and deletes itself at the first visible dialog, and the captured
        // locals stay valid until trigger() returns.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            title = dialog->windowTitle();
            dialog->findChild<QPushButton*>("btnDebug")->click();
            // "Clear" empties the log kept from the round before.
            for (QAction* a : dialog->findChild<QWidget*>("DebugForm")->findChildren<QAction*>())
                if (a->text() == "Clear") a->trigger();
            // "Lesen" reads the adjustment data into KalibGrid; row 0 holds the headers and row 1
            // the values.
            dialog->findChild<QPushButton*>("Lesen")->click();
            auto* grid = dialog->findChild<QTableWidget*>("KalibGrid");
            header = grid->item(0, 2)->text();
            cell1 = grid->item(1, 1)->text();
            cell2 = grid->item(1, 2)->text();
            // If there is no debug memo, the log stays empty and the size check below fails with
            // the empty text.
            if (auto* memo = dialog->findChild<QPlainTextEdit*>("DebugMemo"))
                log = memo->toPlainText().split('\n');
            dialog->close();
        });
        poll->start(10);
        f->findChild<QAction*>("menuZoltConfig")->trigger();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(cell1, "0") << "channel 1 answers";
        EXPECT_EQ(cell2, "---") << "channel 2 is absent";
        // Channels 1 and 3 were read: a request and its reply each.
        ASSERT_GE(log.size(), 4) << log.join('\n').toStdString();
        // Exactly one request line for channel 1 and one reply line for channel 3 must appear in
        // the cleared log.
        EXPECT_TRUE(log.filter("> 04 01   read adjustment data").size() == 1)
            << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter("< 04 03").size() == 1);
    }
    qunsetenv("ZOLT3_SIM_CHANNELS");
}

} // namespace
