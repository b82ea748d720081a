/*
 * Writes a start trigger, and for USB a memory interval, into the configured logger before a
 * memory measurement; it also asks the logger for its status text and parses the user's trigger
 * entries. PrepareMemoryMeasurement refuses while the logger measures online or for an
 * out-of-range temperature, then branches by logger type: type 1 goes through prepareUsb on the
 * device thread, type 2 through prepareSerial on this thread, and type 0 is refused. Each outcome
 * is shown in a dialog before its TZoltResult is returned.
 */
#include "devices/device_preparation.h"

#include "devices/acquisition.h"
#include "devices/device_thread.h"
#include "devices/ser_zolt.h"
#include "devices/usb_zolt.h"
#include "driver/zolt3.h"
#include "platform/dialogs.h"
#include "platform/number_input.h"
#include "settings/global_vars.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace {
// Gives lupdate and the translator one context for this file's texts.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(DevicePreparation)
};

void inform(const QString& text, Dialogs::Owner owner) {
    dialogs().message(Texts::tr("Info"), text, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                      Dialogs::Answer::Ok, owner);
}

// Shows the text as an error over the main window, then returns it inside the result, so callers
// only pass the result on.
TZoltResult failed(TZoltResult::Code code, const QString& text) {
    dialogs().error(text, Dialogs::Owner::MainWindow);
    return TZoltResult::Failed(code, text, true);
}

QString nothingSentText() {
    return Texts::tr("Es wurde nichts in das Zolt übertragen.");
}

NumberRange triggerRange() {
    return {0, kMaxTriggerDegrees, 0, QStringLiteral("°C")};
}

// The trigger is sent in tenths of a degree (25 °C becomes 250), and then the interval in half
// seconds. A failed trigger write returns at once, so the interval is never sent.
TZoltResult prepareUsbOnDeviceThread(const TGlobalVars& settings, int degrees) {
    TZoltPtr<TUSBZolt> device(new TUSBZolt(1, true));
    // Without a device every write goes nowhere.
    if (device->Status == 0)
        return failed(TZoltResult::Code::NoDevice,
                      TUSBZolt::NoDeviceText() + QLatin1Char('\n') + nothingSentText());
    const QString notWritten =
        Texts::tr("Die Initialisierungswerte konnten nicht in das USB-Zolt übertragen werden.\n"
                  "Überprüfen Sie die Verbindung und bereiten Sie die Messung erneut vor.");
    if (!device->SetTriggerValue(static_cast<qint32>(degrees) * 10))
        return failed(TZoltResult::Code::NoDevice, notWritten);
    const THalfSeconds interval = HalfSecondsOf(settings.MeasInterval());
    // For example, 1200 ms leaves 200 ms over, rounds down to 2 half seconds, and the notice shows
    // 1.00 s in the user's locale.
    if (interval.rounded) {
        inform(Texts::tr(
                   "Das USB-Zolt 318.14 unterstützt im Speicherbetrieb nur Messintervalle, die ein "
                   "ganzzahliges Vielfaches von 0,5 s bilden.\nDas Messintervall wird deshalb "
                   "auf %1 s gesetzt.")
                   .arg(QLocale().toString(interval.count / 2.0, 'f', 2)),
               Dialogs::Owner::ActiveWindow);
    }
    if (WriteSimple(13, static_cast<qint32>(interval.count)) == 0)
        return failed(TZoltResult::Code::NoDevice, notWritten);
    inform(Texts::tr(
               "Die Initialisierungswerte wurden in das USB-Zolt übertragen. Sie können das Zolt "
               "jetzt entfernen."),
           Dialogs::Owner::MainWindow);
    return {};
}

// The USB logger is spoken to on the device thread, as during an acquisition; the window
// goes on meanwhile (its start-up alone takes over a second).
TZoltResult prepareUsb(const TGlobalVars& settings, int degrees) {
    TZoltResult result;
    // The result is filled in through the lambda's reference capture and read once Run has
    // returned.
    DeviceThread::Run([&] { result = prepareUsbOnDeviceThread(settings, degrees); });
    return result;
}

TZoltResult prepareSerial(const TGlobalVars& settings, const TTrigger& trigger) {
    // A time-of-day trigger is answered with an information box and Refused, not with an error,
    // and the port is never opened.
    if (trigger.kind != TTrigger::Kind::Temperature) {
        // The device knows no command for a start at a time of day.
        const QString text = Texts::tr("Das serielle Zolt kann nur mit einer Start-Temperatur "
                                       "vorbereitet werden, nicht mit einer Uhrzeit.\n") +
                             nothingSentText();
        inform(text, Dialogs::Owner::MainWindow);
        return TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
    }
    TZoltPtr<TSerZolt> device(new TSerZolt(settings.COMPort(), true));
    device->SelectPort(settings.COMPort());
    // opened starts true, so a run whose lambda never reaches the open is not reported as a port
    // failure. It falls through to the cancelled or the unconfirmed case instead.
    bool opened = true;
    bool written = false;
    device->RunCommands(Texts::tr("Messung wird vorbereitet"), [&] {
        opened = device->IsPortOpen() || device->OpenPort(false);
        if (!opened) return;
        // The commands are chained with &&, so the first one the logger does not confirm stops the
        // rest; LastUnconfirmed names it below.
        written = device->SwitchTriggerOff(TSerZolt::AllChannels) &&
                  device->SetTrigger(trigger.degrees, TSerZolt::AllChannels) &&
                  device->ClearMemory();
    });
    if (!opened)
        return failed(TZoltResult::Code::NoDevice, device->PortErrorText(device->LastPortError()) +
                                                       QLatin1Char('\n') + nothingSentText());
    const QString incomplete =
        Texts::tr("Der Trigger ist nicht vollständig in das Zolt geschrieben; bereiten Sie die "
                  "Messung erneut vor.");
    // Cancellation is checked before the write result, so a cancelled run gets an information box
    // with Incomplete rather than an error.
    if (device->Cancelled()) {
        const QString text = Texts::tr("Die Vorbereitung wurde abgebrochen.\n") + incomplete;
        inform(text, Dialogs::Owner::MainWindow);
        return TZoltResult::Failed(TZoltResult::Code::Incomplete, text, true);
    }
    if (!written)
        return failed(TZoltResult::Code::Incomplete,
                      Texts::tr("Das Zolt hat den Befehl \"%1\" nicht bestätigt.\n")
                              .arg(device->LastUnconfirmed()) +
                          incomplete);
    inform(
        Texts::tr("Der Trigger wurde in das serielle Zolt geschrieben. Bitte schalten Sie das Zolt "
                  "jetzt aus."),
        Dialogs::Owner::MainWindow);
    return {};
}
} // namespace

TTrigger TriggerFromEntries(bool temperatureChosen, const QString& temperatureText,
                            const QString& timeText, QString* refused) {
    if (!temperatureChosen) {
        const auto time = ParseDeviceTime(timeText);
        return time ? TTrigger::TimeOfDay(*time) : TTrigger{};
    }
    const QString digits = temperatureText.trimmed();
    // A blank temperature yields a default TTrigger and leaves `refused` untouched, so there is no
    // message; a bad number gets its text from NumberInput::Parse.
    if (digits.isEmpty()) return {};
    const auto degrees = NumberInput::Parse(digits, triggerRange(), refused);
    return degrees ? TTrigger::Temperature(static_cast<int>(*degrees)) : TTrigger{};
}

std::optional<QTime> ParseDeviceTime(const QString& text) {
    // The format is strict: "07:05:00" parses, but "7:05:00" does not.
    const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) return std::nullopt;
    return time;
}

// Some examples: 1250 ms gives q=2 and r=250, so 2 half seconds, rounded; 1251 ms gives 3; 1000 ms
// gives 2, not rounded. A zero or negative interval still yields one half second.
THalfSeconds HalfSecondsOf(qint32 intervalMs) {
    THalfSeconds result;
    const qint64 ms = std::max<qint64>(intervalMs, 0);
    qint64 q = ms / 500;
    const qint64 r = ms % 500;
    // Exact halves go down: 250 ms more add nothing, 251 ms add a half second.
    if (r > 250) ++q;
    result.rounded = r != 0;
    result.count = static_cast<quint32>(std::max<qint64>(q, 1));
    return result;
}

TZoltResult QueryDeviceStatus(const TGlobalVars& settings) {
    const quint8 type = settings.ZoltType();
    // Asking would start the USB logger anew, or find the serial port taken.
    if (TAcquisition::MeasuresWith(type, settings.COMPort())) {
        const QString text = Texts::tr("Der Status kann nicht abgefragt werden, solange das Zolt "
                                       "online misst. Stoppen Sie zuerst die Messung.");
        inform(text, Dialogs::Owner::MainWindow);
        return TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
    }
    QString text;
    TZoltResult result;
    // USB types 0 and 1 are made and asked on the device thread. The serial logger is asked here.
    // Any other type is refused with no text.
    if (type == 0 || type == 1) {
        // Made, asked and released on the device thread, as during an acquisition.
        DeviceThread::Run([&] {
            TZoltPtr<TUSBZolt> device(new TUSBZolt(type, true));
            result = device->GetStatusText(text);
        });
    } else if (type == 2) {
        TZoltPtr<TSerZolt> device(new TSerZolt(settings.COMPort(), true));
        device->SelectPort(settings.COMPort());
        result = device->GetStatusText(text);
        if (device->Cancelled()) {
            result.shown = true; // the user stopped it and needs no message about that
            return result;
        }
    } else {
        return TZoltResult::Failed(TZoltResult::Code::Refused, QString(), true);
    }
    // On failure the status text, which holds the logger's answer or error, is shown through
    // failed. On success it appears as information.
    if (!result) return failed(result.code, text);
    dialogs().message(Texts::tr("Info über Zolt"), text, Dialogs::Icon::Information,
                      Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::MainWindow);
    return result;
}

TZoltResult PrepareMemoryMeasurement(const TGlobalVars& settings, const TTrigger& trigger) {
    // With no trigger nothing is shown and the result is simply Refused.
    if (trigger.kind == TTrigger::Kind::None)
        return TZoltResult::Failed(TZoltResult::Code::Refused, QString(), true);
    const auto refuse = [](const QString& text) {
        inform(text, Dialogs::Owner::None);
        return TZoltResult::Failed(TZoltResult::Code::Refused, text, true);
    };
    // Its trigger and memory are not to be touched while it measures for a page.
    if (TAcquisition::MeasuresWith(settings.ZoltType(), settings.COMPort()))
        return refuse(Texts::tr("Das Zolt kann nicht vorbereitet werden, solange es online "
                                "misst. Stoppen Sie zuerst die Messung.\n") +
                      nothingSentText());
    // Nothing goes to a logger that it cannot hold.
    if (trigger.kind == TTrigger::Kind::Temperature &&
        (trigger.degrees < 0 || trigger.degrees > kMaxTriggerDegrees))
        return refuse(NumberInput::RefusedText(QString::number(trigger.degrees), triggerRange()) +
                      QLatin1Char('\n') + nothingSentText());
    // The online and range checks above run before this branch, so every type, including the
    // unsupported ones, is refused first for a running measurement.
    switch (settings.ZoltType()) {
    case 0:
        return refuse(Texts::tr("Eine Speichermessung wird von dem eingestellten Zolt-Typen nicht "
                                "unterstützt!"));
    case 1:
        if (trigger.kind != TTrigger::Kind::Temperature)
            return refuse(Texts::tr("Das USB-Zolt kann nur mit einer Start-Temperatur vorbereitet "
                                    "werden."));
        return prepareUsb(settings, trigger.degrees);
    case 2:
        return prepareSerial(settings, trigger);
    default:
        return refuse(Texts::tr("Messung kann nicht gestartet werden, da ein ungültiger Zolt-Typ "
                                "ausgewählt ist!"));
    }
}
