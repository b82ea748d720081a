#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

class TGlobalVars;

// The measurement settings dialog as plain values: what it shows when it opens, and what
// its texts convert to when applied.
struct MeasurementSettingsTexts {
    QString Interval;            // seconds in the system's number format
    QString Duration;            // seconds; "0" for a continuous measurement
    bool Enduring = false;       // "Dauermessung": duration 0
    bool IntervalEnabled = true; // the serial model has a fixed interval

    bool operator==(const MeasurementSettingsTexts&) const = default;
};

struct MeasurementSettingsValues {
    qint32 IntervalMs = 0;
    qint32 DurationMs = 0;

    bool operator==(const MeasurementSettingsValues&) const = default;
};

namespace MeasurementSettings {
enum class Field { Interval, Duration };

MeasurementSettingsTexts Fill(const TGlobalVars& settings);
// Converts both texts (the duration also when it is not used); the first that is no
// number of the system's format, or does not fit the settings, is returned instead.
std::variant<MeasurementSettingsValues, Field> Read(const MeasurementSettingsTexts& texts);
void Store(TGlobalVars& settings, const MeasurementSettingsValues& values);
// Seconds to the text the dialog shows: 500 ms gives "0,5" on a German system.
QString SecondsText(qint32 ms);
} // namespace MeasurementSettings
