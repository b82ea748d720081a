#pragma once

#include <QString>

// What a station tells systemd when it runs as a service (Type=notify): nothing happens
// outside of one (no NOTIFY_SOCKET).
namespace ServiceNotify {
void Ready(const QString& status);
void Status(const QString& status);
void Stopping();
// The watchdog interval systemd asks for, in ms (0: none); Alive() within it.
int WatchdogMs();
void Alive();
} // namespace ServiceNotify
