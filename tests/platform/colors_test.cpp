/*
 * Checks the fixed channel colour table, with black for index 13 and -1, the RTF colour-table
 * entry, and the Windows COLORREF layout with red in the low byte: (1, 2, 3) is 0x030201.
 */
#include "platform/colors.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

TEST(Colors, ChannelTableAndWindowsColourValues) {
    EXPECT_EQ(ChannelColor(0), QColor(255, 0, 0));
    EXPECT_EQ(ChannelColor(9), QColor(0, 128, 128));
    EXPECT_EQ(ChannelColor(12), QColor(0, 0, 128));
    EXPECT_EQ(ChannelColor(13), QColor(0, 0, 0));
    EXPECT_EQ(ChannelColor(-1), QColor(0, 0, 0));
    EXPECT_EQ(RtfColorEntry(QColor(255, 0, 0)), "\\red255\\green0\\blue0;");
    EXPECT_EQ(ToColorRef(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(FromColorRef(0x030201u), QColor(1, 2, 3));
}
