#include "model/password.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

// Stored files hold passwords in this form, so it must not drift.
TEST(Password, EncodesStepsBetweenWindows1252Bytes) {
    struct Case {
        const char* text;
        QByteArray code;
    } cases[] = {
        {"", QByteArray()},
        {"a", "a"},
        {"ba", "b!"},                    // down by 1: 1 + 32
        {"aa", "a "},                    // no step: 32
        {"ab", QByteArray("a\xff!", 3)}, // up by 1: marker, then 1 + 32
        {"\xc3\xa4"
         "a",
         QByteArray("\xe4\xa3", 2)}, // "ä" is one byte, 0xE4
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodePassword(QString::fromUtf8(c.text)), c.code) << c.text;
    EXPECT_NE(EncodePassword("Chef"), EncodePassword("chef"));
}
