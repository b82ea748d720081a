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
// The field that was refused, and the message that says what it takes.
struct Refusal {
    Field field;
    QString message;

    bool operator==(const Refusal&) const = default;
};

// No logger is asked more often than every 0.1 s; the longest interval is ten minutes,
// the longest timed measurement 2,000,000 s (the row times end at 49.7 days).
constexpr qint32 kMinIntervalMs = 100;
constexpr qint32 kMaxIntervalMs = 600000;
constexpr qint32 kMaxDurationMs = 2000000000;

MeasurementSettingsTexts Fill(const TGlobalVars& settings);
// Converts both texts (the duration also when it is not used, where 0 is allowed); the
// first that is no number of the system's format, or lies outside its range, is refused.
std::variant<MeasurementSettingsValues, Refusal> Read(const MeasurementSettingsTexts& texts);
void Store(TGlobalVars& settings, const MeasurementSettingsValues& values);
// Seconds to the text the dialog shows: 500 ms gives "0,5" on a German system.
QString SecondsText(qint32 ms);
} // namespace MeasurementSettings
