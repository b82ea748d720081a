#include "platform/number_input.h"

#include <cmath>

namespace {
// Group separators are neither taken nor written: in German "12.5" would otherwise be 125
// and "0.5" five, where the user meant a decimal mark.
QLocale plain(QLocale locale) {
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator |
                            QLocale::OmitGroupSeparator);
    return locale;
}

// Only what a number in the locale's own notation holds: "1e3" is no number to a user who
// typed it by mistake, and neither is "inf".
bool plainNotation(const QString& text, const QLocale& locale) {
    const QString allowed = locale.decimalPoint() + locale.negativeSign() + locale.positiveSign() +
                            QStringLiteral("+-");
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !allowed.contains(c)) return false;
    return true;
}

QString limitText(double value, const NumberRange& range, const QLocale& locale) {
    QString text = plain(locale).toString(value, 'f', QLocale::FloatingPointShortest);
    if (!range.unit.isEmpty()) text += QLatin1Char(' ') + range.unit;
    return text;
}
} // namespace

std::optional<double> NumberInput::Parse(const QString& text, const NumberRange& range,
                                         QString* message, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    bool ok = !trimmed.isEmpty() && plainNotation(trimmed, locale);
    double value = 0;
    if (ok) value = plain(locale).toDouble(trimmed, &ok);
    if (ok) ok = std::isfinite(value) && value >= range.min && value <= range.max;
    if (ok && range.decimals == 0) ok = value == std::trunc(value);
    if (ok) return value + 0.0; // no "-0"
    if (message) *message = RefusedText(text, range, locale);
    return std::nullopt;
}

QString NumberInput::RangeText(const NumberRange& range, const QLocale& locale) {
    return tr("%1 bis %2")
        .arg(limitText(range.min, range, locale), limitText(range.max, range, locale));
}

QString NumberInput::RefusedText(const QString& text, const NumberRange& range,
                                 const QLocale& locale) {
    const QString low = limitText(range.min, range, locale);
    const QString high = limitText(range.max, range, locale);
    if (range.decimals == 0)
        return tr("\"%1\" ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen von %2 bis %3.")
            .arg(text.trimmed(), low, high);
    return tr("\"%1\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von %2 bis %3.")
        .arg(text.trimmed(), low, high);
}
