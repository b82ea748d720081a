#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <optional>

// The numbers a field accepts, and how its limits are written in the message that says so.
struct NumberRange {
    double min = 0;
    double max = 0;
    int decimals = 0; // digits after the decimal mark the field takes; 0: whole numbers only
    QString unit;     // written after each limit ("°C", "s"); empty for none
};

class NumberInput {
    Q_DECLARE_TR_FUNCTIONS(NumberInput)

public:
    // The number `text` holds in `locale`'s format (a sign, digits, one decimal mark; no
    // group separators, no exponent), when it lies within `range`.
    // Otherwise nothing, and `message` (when given) names the text and the allowed range.
    // Digits beyond `decimals` are kept; the caller rounds as its field stores.
    static std::optional<double> Parse(const QString& text, const NumberRange& range,
                                       QString* message = nullptr,
                                       const QLocale& locale = QLocale());
    // "-3276,8 °C bis 3276,7 °C"
    static QString RangeText(const NumberRange& range, const QLocale& locale = QLocale());
    // The message for a text the field does not take.
    static QString RefusedText(const QString& text, const NumberRange& range,
                               const QLocale& locale = QLocale());
};
