/*
 * Checks NumberInput::Parse. Text becomes a value only when it is a plain number in the locale,
 * with no group separators, exponent, unit or infinity, and lies within the range's bounds.
 * Otherwise Parse returns nullopt and fills a German message naming the text and the allowed
 * range.
 */
#include "platform/number_input.h"

#include "support/qt_printers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

TEST(NumberInput, TakesOnlyPlainNumbersWithinTheRange) {
    LocaleScope german(germanLocale());
    const NumberRange tenths{-3276.8, 3276.7, 1, QStringLiteral("°C")};
    // A third field of 0 rejects "40,5" and gives the "ganze Zahlen" wording.
    const NumberRange whole{0, 999, 0, {}};
    const NumberRange seconds{0.1, 600, 3, QStringLiteral("s")};
    struct Case {
        const char* text;
        const NumberRange& range;
        std::optional<double> value;
    } cases[] = {
        {"25,5", tenths, 25.5},
        {" -12,5 ", tenths, -12.5},
        {"-0", tenths, 0},
        {"1234,5", tenths, 1234.5},
        {"1.234,5", tenths, std::nullopt},
        {"3276,7", tenths, 3276.7},
        {"3276,8", tenths, std::nullopt},
        {"-3276,9", tenths, std::nullopt},
        {"9.999.999,2", tenths, std::nullopt},
        {"99999999", tenths, std::nullopt},
        {"abc", tenths, std::nullopt},
        {"", tenths, std::nullopt},
        {"1e3", tenths, std::nullopt},
        {"inf", tenths, std::nullopt},
        {"nan", tenths, std::nullopt},
        {"12,5 °C", tenths, std::nullopt},
        {"12.5", tenths, std::nullopt},
        {"040", whole, 40},
        {"999", whole, 999},
        {"1000", whole, std::nullopt},
        {"12.599.999", whole, std::nullopt},
        {"40,5", whole, std::nullopt},
        {"-1", whole, std::nullopt},
        {"0", seconds, std::nullopt},
        {"0,1", seconds, 0.1},
        {"0,57", seconds, 0.57},
        {"600", seconds, 600},
        {"600,001", seconds, std::nullopt},
    };
    for (const Case& c : cases) {
        QString message;
        // Unlike ParseNumber, group dots and units fail here ("1.234,5", "12,5 °C"), while
        // surrounding spaces, "-0" and a leading zero are accepted.
        const auto value = NumberInput::Parse(QString::fromUtf8(c.text), c.range, &message);
        EXPECT_EQ(value, c.value) << c.text;
        // The message is empty exactly when a value comes back.
        EXPECT_EQ(message.isEmpty(), c.value.has_value()) << c.text;
    }
}

TEST(NumberInput, TheMessageNamesTheTextAndTheAllowedRange) {
    LocaleScope german(germanLocale());
    QString message;
    // The bounds are printed in the locale's format with the range's unit.
    NumberInput::Parse("70000", {-3276.8, 3276.7, 1, QStringLiteral("°C")}, &message);
    EXPECT_EQ(message, "\"70000\" ist hier keine gültige Zahl. Erlaubt sind Zahlen von "
                       "-3276,8 °C bis 3276,7 °C.");
    NumberInput::Parse("abc", {0, 999, 0, {}}, &message);
    EXPECT_EQ(message, "\"abc\" ist hier keine gültige Zahl. Erlaubt sind ganze Zahlen von 0 "
                       "bis 999.");
}

TEST(NumberInput, FollowsTheGivenLocale) {
    LocaleScope german(germanLocale());
    const QLocale c = QLocale::c();
    const NumberRange range{0, 5000, 1, {}};
    // With the C locale passed in, the dot is the decimal separator and a comma fails. The message
    // stays German and prints the bounds as 0 and 5000.
    EXPECT_EQ(NumberInput::Parse("12.5", range, nullptr, c), 12.5);
    EXPECT_EQ(NumberInput::Parse("12,5", range, nullptr, c), std::nullopt);
    QString message;
    NumberInput::Parse("x", range, &message, c);
    EXPECT_TRUE(message.contains("0 bis 5000")) << message.toStdString();
}
