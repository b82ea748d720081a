/*
 * Thin wrappers over sd_notify that send readiness, status, stopping and watchdog keep-alive
 * messages to systemd, and read the watchdog interval it requests.
 */
#include "station/service_notify.h"

#include <systemd/sd-daemon.h>

namespace {

void notify(const QByteArray& state) {
    sd_notify(0, state.constData());
}

QByteArray status(const QString& text) {
    QByteArray line = text.toUtf8();
    // Notification fields are newline-separated, so a newline in the text would start a new field.
    line.replace('\n', ' ');
    return "STATUS=" + line;
}

} // namespace

namespace ServiceNotify {

void Ready(const QString& text) {
    notify("READY=1\n" + status(text));
}

void Status(const QString& text) {
    notify(status(text));
}

void Stopping() {
    notify("STOPPING=1");
}

int WatchdogMs() {
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) <= 0) return 0;
    return static_cast<int>(usec / 1000);
}

void Alive() {
    notify("WATCHDOG=1");
}

} // namespace ServiceNotify
