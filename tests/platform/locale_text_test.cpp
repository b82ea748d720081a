/*
 * Checks ParseNumber, which keeps only digits and commas and reads what is left in the current
 * locale, and LongTimeText, which prints a time without a zone.
 */
#include "platform/locale_text.h"

#include "support/qt_printers.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

TEST(LocaleText, ParseNumberKeepsOnlyDigitsAndCommas) {
    LocaleScope german(germanLocale());
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},    {"abc", 0}, {",,", 0}, {"-12,5 °C", 12.5}, {"1.234,5", 1234.5},
        {"42", 42}, {"3,", 3},
    };
    // "-12,5 °C" loses its sign and unit and gives 12.5; German "1.234,5" loses the dot and gives
    // 1234.5; text with no digits gives 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseNumber(QString::fromUtf8(c.text)), c.value) << c.text;

    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(ParseNumber("12,5"), 0) << "a comma is no decimal separator here";
    // The dot is dropped before reading, so "12.5" becomes 125.
    EXPECT_DOUBLE_EQ(ParseNumber("12.5"), 125);
}

TEST(LocaleText, LongTimeTextLeavesOutTheTimeZone) {
    LocaleScope german(germanLocale());
    EXPECT_EQ(LongTimeText(QTime(14, 32, 5)), "14:32:05");
    EXPECT_EQ(LongTimeText(QTime(0, 0, 0)), "00:00:00");
}
