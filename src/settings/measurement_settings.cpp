/*
 * Converts between the measurement settings in TGlobalVars, kept in milliseconds, and the seconds
 * texts the dialog edits. Fill builds the texts from the settings, and Read checks and converts
 * them back, refusing the first field that fails. Store writes accepted values through the
 * settings' setters.
 */
#include "settings/measurement_settings.h"

#include "platform/number_input.h"
#include "settings/global_vars.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(MeasurementSettings)
};

// Three decimals and the unit "s"; 100 to 600000 ms gives 0.1 to 600 s.
NumberRange secondsRange(qint32 minMs, qint32 maxMs) {
    return {minMs / 1000.0, maxMs / 1000.0, 3, QStringLiteral("s")};
}

// Seconds in the system's format to milliseconds, truncated. The product is nudged by far
// less than a millisecond first, so that 0,57 s gives 570 ms and not 569.
std::optional<qint32> toMilliseconds(const QString& text, const NumberRange& range,
                                     QString* message) {
    const auto seconds = NumberInput::Parse(text, range, message);
    if (!seconds) return std::nullopt;
    // The nudge takes the sign of the value, so a negative product is also moved away from zero
    // before truncation.
    const double ms = std::trunc(*seconds * 1000 + std::copysign(1e-6, *seconds));
    // Clamped in milliseconds, so the nudge cannot lift a value just past the range.
    return static_cast<qint32>(std::clamp(ms, range.min * 1000, range.max * 1000));
}
} // namespace

namespace MeasurementSettings {

QString SecondsText(qint32 ms) {
    return QLocale().toString(ms / 1000.0, 'g', QLocale::FloatingPointShortest);
}

MeasurementSettingsTexts Fill(const TGlobalVars& settings) {
    MeasurementSettingsTexts t;
    t.Interval = SecondsText(settings.MeasInterval());
    t.Duration = SecondsText(settings.MeasDuration());
    t.Enduring = settings.MeasDuration() == 0;
    // Only types 0 and 1 may edit the interval.
    t.IntervalEnabled = settings.ZoltType() <= 1;
    return t;
}

std::variant<MeasurementSettingsValues, Refusal> Read(const MeasurementSettingsTexts& texts) {
    QString message;
    const auto interval =
        toMilliseconds(texts.Interval, secondsRange(kMinIntervalMs, kMaxIntervalMs), &message);
    if (!interval) return Refusal{Field::Interval, message};
    // A duration of 0 means a continuous measurement, which only "Dauermessung" chooses.
    const qint32 shortest = texts.Enduring ? 0 : 100;
    const auto duration =
        toMilliseconds(texts.Duration, secondsRange(shortest, kMaxDurationMs), &message);
    if (!duration) {
        if (!texts.Enduring)
            message += QLatin1Char('\n') +
                       Texts::tr("Für eine Messung ohne Ende kreuzen Sie \"Dauermessung\" an.");
        return Refusal{Field::Duration, message};
    }
    // With "Dauermessung" the checked duration is discarded and 0 is stored.
    return MeasurementSettingsValues{*interval, texts.Enduring ? 0 : *duration};
}

void Store(TGlobalVars& settings, const MeasurementSettingsValues& values) {
    settings.SetMeasInterval(values.IntervalMs);
    settings.SetMeasDuration(values.DurationMs);
}

} // namespace MeasurementSettings
