/*
 * Supports the device commands: parses the shared --type, --port and --interval options plus
 * per-command extras into DeviceOptions, and applies the given ones to the settings.
 * InterruptWatch turns SIGINT and SIGTERM into a callback on the Qt event loop through a pipe: the
 * signal handler only writes one byte, and a QSocketNotifier on the read end runs the callback.
 * ProgressBar redraws a bar on stderr, ProgressAwareDialogs ends its line before a message, and
 * ProgressPercent maps the device's progress texts back to numbers. The pipe and the saved earlier
 * handlers are file-level statics shared by every InterruptWatch.
 */
#include "cli/device_session.h"

#include "cli/command.h"
#include "devices/device_preparation.h"
#include "devices/usb_zolt.h"
#include "devices/zolt.h"
#include "settings/global_vars.h"
#include "settings/measurement_settings.h"

#include <QHash>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Parses a whole decimal number in [min, max].
std::optional<int> number(const QString& text, int min, int max) {
    // toInt reads base 10, so "", "1.5" and "0x10" fail, as do values outside [min, max].
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

// Both ends are -1 until an InterruptWatch opens the pipe, and again after its destructor.
int interruptPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
}

// The handlers that were in place before the watch; the destructor puts them back.
struct sigaction previousInt, previousTerm;
} // namespace

std::optional<DeviceOptions> DeviceOptions::Parse(const QStringList& args, bool withSeconds,
                                                  QString* problem) {
    // The bool form only maps to the Seconds flag.
    return Parse(args, withSeconds ? Seconds : 0, problem);
}

std::optional<DeviceOptions> DeviceOptions::Parse(const QStringList& args, int extras,
                                                  QString* problem) {
    const bool withSeconds = (extras & Seconds) != 0;
    DeviceOptions o;
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        if (!name.startsWith(QLatin1String("--"))) {
            o.positional << name;
            continue;
        }
        QString value;
        // "--port=3" is split at '='; otherwise the next argument is the value even if it starts
        // with "--", so "--type --port" fails because "--port" is not a number.
        if (const int eq = name.indexOf(QLatin1Char('=')); eq > 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            *problem = CliTr("Bei \"%1\" fehlt der Wert.").arg(name);
            return std::nullopt;
        }
        struct Option {
            const char* name;
            std::optional<int>* target;
            int min, max;
            const char* expected;
        };
        // An option whose target is null does not exist for this command, so "--seconds" given to
        // status is reported as an unexpected argument.
        const Option options[] = {
            {"--type", &o.type, 0, 2, QT_TRANSLATE_NOOP("zoltctl", "0, 1 oder 2")},
            {"--port", &o.port, 1, 6, QT_TRANSLATE_NOOP("zoltctl", "1 bis 6")},
            // The program's own limits: a shorter interval would silently become 0.1 s.
            {"--interval", &o.interval, MeasurementSettings::kMinIntervalMs,
             MeasurementSettings::kMaxIntervalMs,
             QT_TRANSLATE_NOOP("zoltctl", "Millisekunden von 100 bis 600000")},
            {"--seconds", withSeconds ? &o.seconds : nullptr, 1, 2000000,
             QT_TRANSLATE_NOOP("zoltctl", "Sekunden von 1 bis 2000000")},
            {"--trigger", (extras & Trigger) ? &o.trigger : nullptr, 0, kMaxTriggerDegrees,
             QT_TRANSLATE_NOOP("zoltctl", "ganze Grad Celsius von 0 bis 999")},
            {"--channel", (extras & Channel) ? &o.channel : nullptr, 1, 8,
             QT_TRANSLATE_NOOP("zoltctl", "1 bis 8")},
        };
        const Option* match = nullptr;
        // A repeated option is parsed again and overwrites the earlier value, so the last one
        // counts.
        for (const Option& option : options)
            if (option.target && name == QLatin1String(option.name)) match = &option;
        if (!match) {
            *problem = CliTr("Unerwartetes Argument \"%1\".").arg(name);
            return std::nullopt;
        }
        const auto parsed = number(value, match->min, match->max);
        if (!parsed) {
            *problem = CliTr("Ungültiger Wert \"%1\" für %2 (erwartet: %3).")
                           .arg(value, name, CliTr(match->expected));
            return std::nullopt;
        }
        *match->target = *parsed;
    }
    return o;
}

void DeviceOptions::ApplyTo(TGlobalVars& settings) const {
    // Only options that were given override the stored settings; the others keep their saved
    // values.
    if (type) settings.SetZoltType(static_cast<quint8>(*type));
    if (port) settings.SetCOMPort(*port);
    if (interval) settings.SetMeasInterval(*interval);
}

std::optional<qint32> ReadOnlyUserSettings::readInt(Scope scope, const QString& name) {
    return store_.readInt(scope, name);
}

std::optional<QString> ReadOnlyUserSettings::readString(Scope scope, const QString& name) {
    return store_.readString(scope, name);
}

Dialogs::Answer ProgressAwareDialogs::message(const QString& caption, const QString& text,
                                              Icon icon, Buttons buttons, Answer defaultAnswer,
                                              Owner owner) {
    // Ends the progress line first, so the message does not land on the line the bar is drawn on.
    if (beforeMessage) beforeMessage();
    return ConsoleDialogs::message(caption, text, icon, buttons, defaultAnswer, owner);
}

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt)
    : onInterrupt_(std::move(onInterrupt)) {
    // If the pipe cannot be made, no notifier and no handlers are set up, and the callback never
    // runs.
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // The read end is non-blocking, so this drains every pending byte and several quick
        // signals give one callback per activation.
        while (::read(interruptPipe[0], buffer, sizeof buffer) > 0) {
        }
        interrupted_ = true;
        if (onInterrupt_) onInterrupt_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C ends the program the hard way, should stopping ever hang.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptWatch::~InterruptWatch() {
    // Without a notifier the constructor changed nothing, so there is nothing to restore.
    if (!notifier_) return;
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    delete notifier_;
    ::close(interruptPipe[0]);
    ::close(interruptPipe[1]);
    interruptPipe[0] = interruptPipe[1] = -1;
}

void ProgressBar::Show(int percent) {
    // Redrawn in place only where someone watches: in a log or a pipe it would be noise.
    if (!::isatty(STDERR_FILENO)) return;
    percent = std::clamp(percent, 0, 100);
    // The same percentage is not drawn again while the line is open.
    if (percent == shown_ && open_) return;
    shown_ = percent;
    constexpr int width = 40;
    // At 37 % this gives 37 * 40 / 100 = 14 '#' and 26 '-', then " 37 %", since the number is
    // padded to three places.
    const int filled = percent * width / 100;
    const QString bar =
        QStringLiteral("\r[%1%2] %3 %")
            .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
            .arg(percent, 3);
    std::fputs(qPrintable(bar), stderr);
    std::fflush(stderr);
    open_ = true;
}

void ProgressBar::Break() {
    // Without an open line this writes nothing, so calling it twice or before any Show is
    // harmless.
    if (!open_) return;
    std::fputc('\n', stderr);
    open_ = false;
}

std::optional<int> ProgressPercent(const QString& statusText) {
    // Compared with the device's own texts, so a translation changes nothing here.
    static const QHash<QString, int> texts = [] {
        QHash<QString, int> h;
        for (int p = 0; p <= 100; ++p)
            h.insert(TZolt::ProgressText(p), p);
        return h;
    }();
    const auto it = texts.constFind(statusText);
    if (it == texts.constEnd()) return std::nullopt;
    return *it;
}

void UseSimulatorTimingIfSimulated() {
    // "sim" is matched after trimming and lower-casing, so " SIM " also sets all the USB delays to
    // zero.
    if (qEnvironmentVariable("ZOLT3_TRANSPORT").trimmed().toLower() == QLatin1String("sim"))
        TUSBZolt::SetDelays({0, 0, 0});
}
