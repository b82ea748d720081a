#pragma once

#include "devices/zolt.h"

#include <QTime>

#include <optional>

class TGlobalVars;

// The language argument of the driver library's adjustment dialog: 0 (German) for the
// locale id 7, 1 (English) for every other.
inline quint32 CalibrateLanguage(qint32 localeId) {
    return localeId == 7 ? 0 : 1;
}

// The start trigger of a memory measurement as the trigger dialog gives it.
struct TTrigger {
    enum class Kind { None, Temperature, TimeOfDay };
    Kind kind = Kind::None;
    int degrees = 0; // Temperature: whole degrees Celsius, 0 or more
    QTime time;      // TimeOfDay

    static TTrigger Temperature(int degrees) { return {Kind::Temperature, degrees, {}}; }
    static TTrigger TimeOfDay(const QTime& time) { return {Kind::TimeOfDay, 0, time}; }
    bool operator==(const TTrigger&) const = default;
};

// A measurement interval in the half seconds the 318.14 stores: the nearest count (exact
// halves down), at least 1; `rounded` when the interval was no multiple of 500 ms.
struct THalfSeconds {
    quint32 count = 1;
    bool rounded = false;
};
THalfSeconds HalfSecondsOf(qint32 intervalMs);

// "Status abfragen": the status text of the configured device in a message box, or why
// there is none. The message has been shown either way.
TZoltResult QueryDeviceStatus(const TGlobalVars& settings);

// "Messung vorbereiten" after the trigger dialog: writes trigger and interval into the
// configured device (318.14: parameters 17 and 13; serial model: every channel's trigger
// off, the new trigger, memory cleared) and tells the user how it went. A trigger of kind
// None ends it silently. Every message has been shown when it returns.
TZoltResult PrepareMemoryMeasurement(const TGlobalVars& settings, const TTrigger& trigger);

// The serial logger takes a trigger of three digits; the 318.14 is given the same range.
constexpr int kMaxTriggerDegrees = 999;

// What the trigger dialog holds turned into its result: with the temperature chosen the
// whole number in `temperatureText` ("040" is 40, at most kMaxTriggerDegrees), otherwise
// the time of day in `timeText` (HH:mm:ss). Empty or unconvertible entries give a trigger
// of kind None; for a temperature typed but refused `refused` (when given) says why.
TTrigger TriggerFromEntries(bool temperatureChosen, const QString& temperatureText,
                            const QString& timeText, QString* refused = nullptr);

// A device time typed as HH:mm:ss; nothing for "25:00:00" and the like.
std::optional<QTime> ParseDeviceTime(const QString& text);
