/*
 * Wraps one TSerZolt for the dialog and keeps two ports: the stored one and the one selected,
 * where anything outside 2..6 counts as 1, as in TSerZolt::PortNameOf.
 */
#include "devices/ser_config.h"

#include "devices/acquisition.h"
#include "devices/device_preparation.h"

TSerConfig::TSerConfig(qint32 comPort)
    : stored_(comPort), selected_(comPort >= 2 && comPort <= 6 ? comPort : 1),
      device_(new TSerZolt(comPort, true)) {
    device_->SelectPort(comPort);
}

TSerConfig::~TSerConfig() = default;

QDateTime TSerConfig::ReadClock() {
    const QTime time = device_->GetDeviceTime();
    const QDate date = device_->GetDeviceDate();
    return QDateTime(date, time);
}

bool TSerConfig::PortInUse() const {
    return TAcquisition::MeasuresWith(2, selected_);
}

bool TSerConfig::SelectPort(int n) {
    device_->ClosePort();
    device_->SelectPort(n);
    selected_ = n >= 2 && n <= 6 ? n : 1;
    return selected_ != stored_;
}

bool TSerConfig::SetTime(const QString& text) {
    // Cleared first, so a text that is no time leaves it false.
    confirmed_ = false;
    const auto time = ParseDeviceTime(text);
    if (!time) return false;
    confirmed_ = device_->SetDeviceTime(*time);
    return true;
}
