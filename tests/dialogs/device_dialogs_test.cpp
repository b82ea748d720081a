// The trigger dialog and the serial configuration dialog, offscreen; the serial device is a
// peer on a pseudo terminal that notes every command.

#include "devices/acquisition.h"
#include "devices/device_preparation.h"
#include "devices/pty_peer.h"
#include "devices/ser_zolt.h"
#include "dialogs/config_ser_zolt_form.h"
#include "dialogs/trigger_zolt_form.h"
#include "model/messung_info.h"
#include "platform/busy_indicator.h"
#include "platform/gui/busy_progress.h"
#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

// Runs `act` on the modal dialog once it is up (a dialog that talks to its device while it
// is built runs events before it is shown).
void whenModal(std::function<void(QWidget*)> act) {
    // The dialog's show function blocks in its modal loop, so the action must be armed before the
    // call. A heap timer checks every 10 ms for the modal widget and deletes itself once it has
    // acted.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* w = QApplication::activeModalWidget();
        // A dialog that talks to its device while it is built can be the active modal widget
        // before it is visible, so the action waits for visibility.
        if (!w || !w->isVisible()) return;
        // The timer stops before the action runs, so nested event loops inside the action cannot
        // trigger it a second time.
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start(10);
}

TEST(TriggerDialog, TheTimeOfDayIsOfferedOnlyForTheSerialModel) {
    TemporaryProgramFolder folder;
    // Types 0, 1 and 2 are checked; only type 2, the serial model, shows the time-of-day choice.
    for (quint8 type : {0, 1, 2}) {
        TTriggerZoltForm form(type);
        EXPECT_EQ(form.rbTime->isVisibleTo(&form), type == 2) << int(type);
        EXPECT_EQ(form.edtTime->isVisibleTo(&form), type == 2) << int(type);
        EXPECT_TRUE(form.rbTemp->isChecked());
        EXPECT_EQ(form.edtTemp->text(), "40");
        // Every type starts on the temperature trigger at 40 °C.
        EXPECT_EQ(form.Trigger(), TTrigger::Temperature(40));
    }
}

TEST(TriggerDialog, TypingAndClosing) {
    TemporaryProgramFolder folder;
    struct Case {
        const char* typed;
        bool ok; // Übernehmen, else Escape
        TTrigger expected;
    } cases[] = {
        {"040", true, TTrigger::Temperature(40)},
        {"", true, TTrigger{}},
        {"55", false, TTrigger{}},
    };
    // "040" is taken as 40. An empty entry accepted with OK gives an empty trigger. Escape gives
    // an empty trigger whatever was typed.
    for (const Case& c : cases) {
        whenModal([&c](QWidget* w) {
            auto* form = qobject_cast<TTriggerZoltForm*>(w);
            ASSERT_TRUE(form);
            form->edtTemp->clear();
            QTest::keyClicks(form->edtTemp, c.typed);
            if (c.ok)
                QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            else
                QTest::keyClick(form, Qt::Key_Escape);
        });
        // ShowTriggerDialog returns only after the armed action has closed the form.
        EXPECT_EQ(ShowTriggerDialog(1), c.expected) << c.typed;
    }
    // A temperature the logger cannot hold is refused in the open dialog, which says the
    // range; the corrected entry is taken.
    ScopedScriptedDialogs messages;
    whenModal([&messages](QWidget* w) {
        auto* form = qobject_cast<TTriggerZoltForm*>(w);
        ASSERT_TRUE(form);
        // The three entries are too large, in exponent notation, and not a number. Each one keeps
        // the dialog open and shows a message quoting the entry.
        for (const char* typed : {"12599999", "4e2", "4a"}) {
            form->edtTemp->setText(typed);
            QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            EXPECT_TRUE(form->isVisible()) << typed;
            ASSERT_FALSE(messages.calls().empty());
            EXPECT_EQ(
                messages.last().text,
                QStringLiteral("\"%1\" ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen "
                               "von 0 °C bis 999 °C.")
                    .arg(typed));
        }
        // A valid entry ends the modal loop; without it, ShowTriggerDialog would not return.
        form->edtTemp->setText("999");
        QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(ShowTriggerDialog(1), TTrigger::Temperature(999));
    // The serial model's time of day.
    whenModal([](QWidget* w) {
        auto* form = qobject_cast<TTriggerZoltForm*>(w);
        form->rbTime->setChecked(true);
        form->edtTime->setText("07:45:00");
        QTest::mouseClick(form->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    });
    EXPECT_EQ(ShowTriggerDialog(2), TTrigger::TimeOfDay(QTime(7, 45)));
}

// The serial logger's clock at 12:34:56 on 24.12.2026; it confirms a new time.
QByteArray clockReply(const QString& command) {
    // The peer answers the time and date queries and confirms a time it is sent. Any other command
    // gets no reply.
    if (command == "Z?") return "Z=12:34:56\r";
    if (command == "D?") return "D=24.12.26\r";
    if (command.startsWith("Z=")) return "OK!\r";
    return {};
}

class SerialConfigDialog : public ::testing::Test {
protected:
    // Fast pacing is set for every form these tests build, and the destructor restores the default
    // with an empty Pacing.
    SerialConfigDialog() : german(germanLocale()) {
        TSerZolt::Pacing fast;
        fast.charDelayMs = 1;
        fast.afterCommandMs = 5;
        TSerZolt::SetDefaultPacing(fast);
    }
    ~SerialConfigDialog() override { TSerZolt::SetDefaultPacing({}); }
    TemporaryProgramFolder folder;
    LocaleScope german;
    ScopedScriptedDialogs dialogs;
    // The peer answers through clockReply and records each command text for the tests to check.
    PtyPeer peer{clockReply};
};

TEST_F(SerialConfigDialog, OpensOnTheDeviceClockAndClosesAtOnceWithoutChanges) {
    ASSERT_TRUE(peer.ok());
    // Building the form on port 3 queries the clock at once, Z? then D?. Apply stays disabled
    // because the port is the stored one.
    TConfigSerZoltForm form(3);
    EXPECT_EQ(form.windowTitle(), "Einstellungen ser. Zolt ");
    EXPECT_EQ(form.lblSysTime->text(), "12:34:56");
    EXPECT_EQ(form.lblSysDate->text(),
              QLocale().toString(QDate(2026, 12, 24), QLocale::ShortFormat));
    EXPECT_EQ(form.comboCOMPort->currentText(), "COM3");
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_EQ(peer.texts(), QStringList({"Z?", "D?"}));
    form.show();
    QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.calls().empty()) << "no question without a change";
}

TEST_F(SerialConfigDialog, AnotherPortEnablesApplyAndTheStoredOneDisablesItAgain) {
    TConfigSerZoltForm form(3);
    // Index 1 is COM2, where no peer answers, so the clock shows zeros.
    form.comboCOMPort->setCurrentIndex(1);
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_EQ(form.lblSysTime->text(), "00:00:00") << "nobody answers on COM2";
    // Index 2 is COM3, the stored port, so Apply is disabled again and the clock is read from the
    // peer.
    form.comboCOMPort->setCurrentIndex(2);
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_EQ(form.lblSysTime->text(), "12:34:56");

    // With a change, "Beenden" asks; No keeps the dialog.
    form.comboCOMPort->setCurrentIndex(4);
    form.show();
    // Answering No keeps the dialog open; the question's default answer is also No.
    dialogs.answer(Answer::No);
    form.Finish();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Bestätigen");
    EXPECT_EQ(dialogs.last().defaultAnswer, Answer::No);
    // Answering Yes closes the dialog as Rejected, so the changed port is not applied.
    dialogs.answer(Answer::Yes);
    form.Finish();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SerialConfigDialog, ApplyReturnsThePortAndEscapeDoesNotAsk) {
    whenModal([](QWidget* w) {
        auto* form = qobject_cast<TConfigSerZoltForm*>(w);
        form->comboCOMPort->setCurrentIndex(5);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    // Index 5 is COM6, so applying returns 6.
    EXPECT_EQ(ShowSerialConfig(3), std::optional<int>(6));
    whenModal([](QWidget* w) {
        auto* form = qobject_cast<TConfigSerZoltForm*>(w);
        form->comboCOMPort->setCurrentIndex(5);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // Escape returns no port and asks no question, even though the port was changed.
    EXPECT_EQ(ShowSerialConfig(3), std::nullopt);
    EXPECT_TRUE(dialogs.calls().empty());
}

// While a page measures on the port, the dialog says the port is in use instead of showing
// a clock of zeros, sends nothing there and does not let the time be edited; another port
// works as ever, and the port itself again once the measurement has stopped.
TEST_F(SerialConfigDialog, APortInUseByAMeasurementIsSaidSoAndLeftAlone) {
    ASSERT_TRUE(peer.ok());
    MemorySettingsBackend store;
    // A serial measurement on port 3 is started with no callbacks; while it runs it holds that
    // port.
    TGlobalVars run(store);
    run.SetZoltType(2);
    run.SetZoltMode(0);
    run.SetCOMPort(3);
    TMessungInfo measurement;
    TAcquisition acquisition(measurement, run, {});
    ASSERT_EQ(acquisition.Start(), TAcquisition::Outcome::Running);

    TConfigSerZoltForm form(3);
    form.show();
    const QString inUse = "COM3 wird von der laufenden Messung benutzt";
    // Instead of querying the clock, the label names the measurement that uses the port.
    EXPECT_EQ(form.lblSysTime->text(), inUse);
    EXPECT_TRUE(form.lblSysDate->text().isEmpty());
    // A double-click would normally open the time editor; here it only shows the Info message.
    QTest::mouseDClick(form.lblSysTime, Qt::LeftButton);
    EXPECT_FALSE(form.edtSysTime->isVisible());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Info");
    EXPECT_EQ(dialogs.last().text,
              "Die Schnittstelle COM3 wird von der laufenden Messung benutzt. Stoppen Sie zuerst "
              "die Messung, um die Uhr des Zolt zu stellen.");
    // The peer has recorded no command, not even the clock queries made on other forms.
    EXPECT_TRUE(peer.texts().isEmpty()) << "nothing goes into the measurement's line";

    // COM2 is not in use and is queried as usual.
    form.comboCOMPort->setCurrentIndex(1);
    EXPECT_EQ(form.lblSysTime->text(), "00:00:00") << "nobody answers on COM2";
    form.comboCOMPort->setCurrentIndex(2);
    EXPECT_EQ(form.lblSysTime->text(), inUse);
    EXPECT_TRUE(acquisition.IsRunning());

    acquisition.Stop();
    // RefreshClock queries the now free port directly rather than waiting for tmrTime.
    form.RefreshClock();
    EXPECT_EQ(form.lblSysTime->text(), "12:34:56");
}

TEST_F(SerialConfigDialog, DeviceTimeIsSetOnlyWhenItIsATime) {
    TConfigSerZoltForm form(3);
    form.show();
    // A double-click swaps the label for the editor and stops tmrTime, so the time being edited is
    // not overwritten.
    QTest::mouseDClick(form.lblSysTime, Qt::LeftButton);
    EXPECT_TRUE(form.edtSysTime->isVisible());
    EXPECT_TRUE(form.btnTimeOK->isVisible());
    EXPECT_FALSE(form.lblSysTime->isVisible());
    EXPECT_FALSE(form.tmrTime->isActive());
    EXPECT_EQ(form.edtSysTime->text(), "12:34:56");

    // Only commands sent after this point are compared.
    const qsizetype before = peer.texts().size();
    // 25:00:00 is not a time. It is refused with an error, nothing is sent, and the text stays
    // selected for retyping.
    form.edtSysTime->setText("25:00:00");
    QTest::mouseClick(form.btnTimeOK, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Fehler");
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Error);
    EXPECT_EQ(dialogs.last().text, "Ungültige Zeit eingegeben.");
    EXPECT_EQ(peer.texts().size(), before) << "nothing sent";
    EXPECT_TRUE(form.edtSysTime->isVisible()) << "still editing";
    EXPECT_EQ(form.edtSysTime->selectedText(), "25:00:00");

    form.edtSysTime->setText("13:07:09");
    QTest::mouseClick(form.btnTimeOK, Qt::LeftButton);
    // A valid time goes out as one Z= command. The peer confirms it, the label shows it and the
    // clock timer runs again.
    EXPECT_EQ(peer.texts().mid(before), QStringList{"Z=13:07:09"});
    EXPECT_EQ(form.lblSysTime->text(), "13:07:09");
    EXPECT_TRUE(form.lblSysTime->isVisible());
    EXPECT_FALSE(form.edtSysTime->isVisible());
    EXPECT_TRUE(form.tmrTime->isActive());
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

} // namespace

namespace {

// A status query that would wait a minute for its reply, cancelled from the progress window
// that comes up meanwhile.
TEST(SerialBusyProgress, TheProgressWindowCancelsALongCommand) {
    TemporaryProgramFolder folder;
    ScopedScriptedDialogs dialogs;
    TSerZolt::Pacing slow;
    // The status query waits 60 s before its reply, long enough for the progress window to appear.
    slow.beforeStatusMs = 60000;
    TSerZolt::SetDefaultPacing(slow);
    PtyPeer peer([](const QString&) { return QByteArray("ZOLT-SER\r"); });
    MemorySettingsBackend store;
    TGlobalVars settings(store);
    settings.SetZoltType(2);
    settings.SetCOMPort(3);
    BusyProgress progress;
    // setBusyIndicator returns the indicator it replaces, which is restored after the query.
    BusyIndicator* previous = setBusyIndicator(&progress);
    bool sawWaitCursor = false;
    QTimer poll;
    // Every 100 ms the poll notes whether the wait cursor is shown, then clicks the progress
    // window's cancel button once that window is modal.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QGuiApplication::overrideCursor() &&
            QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor)
            sawWaitCursor = true;
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        EXPECT_EQ(dialog->labelText(), "Status des Zolt wird abgefragt …");
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        poll.stop();
    });
    poll.start(100);
    // QueryDeviceStatus keeps events running while it waits, which lets the poll timer fire and
    // cancel it.
    const TZoltResult result = QueryDeviceStatus(settings);
    setBusyIndicator(previous);
    TSerZolt::SetDefaultPacing({});
    // The query fails after cancelling without a message box, the override cursor is gone, and
    // only S? reached the peer.
    EXPECT_FALSE(result);
    EXPECT_TRUE(dialogs.messages().empty()) << "the user knows why it stopped";
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(peer.texts(), QStringList{"S?"});
}

} // namespace
