#pragma once

#include "devices/ser_zolt.h"

#include <QDateTime>

// What the serial configuration dialog does, without its widgets: it holds one device for
// its whole life, shows the device clock, sets the device time and lets the user choose
// another port. The chosen port is returned to the caller, which stores it.
class TSerConfig {
public:
    // Opens the stored port (`comPort`, the setting COMPort) in command mode.
    explicit TSerConfig(qint32 comPort);
    ~TSerConfig();
    TSerConfig(const TSerConfig&) = delete;
    TSerConfig& operator=(const TSerConfig&) = delete;

    // The device clock; the zero date-time (30.12.1899 00:00:00) when it does not answer.
    QDateTime ReadClock();
    // Switches to port n (1..6); whether "Übernehmen" is to be enabled (n differs from the
    // stored port).
    bool SelectPort(int n);
    int SelectedPort() const { return selected_; }
    // The selected port belongs to a running measurement's reader: the dialog neither reads
    // nor sets the clock there.
    bool PortInUse() const;
    // The device time from the edit; false, with nothing sent, when the text is no time.
    bool SetTime(const QString& text);
    // Whether the last SetTime reached the device (it confirmed the time).
    bool LastTimeConfirmed() const { return confirmed_; }

    TSerZolt& Device() { return *device_; }

private:
    qint32 stored_;
    int selected_;
    bool confirmed_ = false;
    TZoltPtr<TSerZolt> device_;
};
