#include "settings/measurement_settings.h"

#include "settings/global_vars.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace {
// Seconds in the system's format to milliseconds, truncated. The product is nudged by far
// less than a millisecond first, so that 0,57 s gives 570 ms and not 569.
std::optional<qint32> toMilliseconds(const QString& text) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double seconds = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    const double ms = std::trunc(seconds * 1000 + std::copysign(1e-6, seconds));
    if (ms < std::numeric_limits<qint32>::min() || ms > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(ms);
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
    t.IntervalEnabled = settings.ZoltType() <= 1;
    return t;
}

std::variant<MeasurementSettingsValues, Field> Read(const MeasurementSettingsTexts& texts) {
    const auto interval = toMilliseconds(texts.Interval);
    if (!interval) return Field::Interval;
    const auto duration = toMilliseconds(texts.Duration);
    if (!duration) return Field::Duration;
    return MeasurementSettingsValues{*interval, texts.Enduring ? 0 : *duration};
}

void Store(TGlobalVars& settings, const MeasurementSettingsValues& values) {
    settings.SetMeasInterval(values.IntervalMs);
    settings.SetMeasDuration(values.DurationMs);
}

} // namespace MeasurementSettings
