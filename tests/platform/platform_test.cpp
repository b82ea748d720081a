/*
 * Tests the platform helpers for text, dates and settings. They cover Windows-1252 conversion of
 * strings and of line files, conversion between OLE day numbers and QDateTime, and the settings
 * backend's writability and the owner-only mode of its machine-wide file. The tests are
 * table-driven and check a conversion both ways where it has an inverse.
 */
#include "platform/ole_date.h"
#include "platform/settings_backend.h"
#include "platform/win1252.h"
#include "support/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Win1252, RoundTripsEveryByteAndMapsTheUnknownToQuestionMark) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // All 256 byte values must survive the trip through QString unchanged, including the 0x80 to
    // 0x9F range where Windows-1252 and Latin-1 differ.
    EXPECT_EQ(toWin1252(fromWin1252(all)), all);
    EXPECT_EQ(fromWin1252(QByteArray("\x80\x9f\xe4\xdf", 4)), QString::fromUtf8("€Ÿäß"));
    // The literal is split after \xb0 because C is a hex digit and would otherwise extend that
    // escape.
    EXPECT_EQ(toWin1252(QString::fromUtf8("Grad °C – €")), QByteArray("Grad \xb0"
                                                                      "C \x96 \x80"));
    // A character with no place in the code page becomes one question mark.
    EXPECT_EQ(toWin1252(QString::fromUtf8("Ω✓")), QByteArray("??"));
}

// Win1252Lacks lists each missing character once, in order of first appearance, so Ł in "Łukasz
// Łódź" appears only once and ó, which the code page has, not at all. The musical symbol is a
// UTF-16 surrogate pair but counts as one character.
TEST(Win1252, NamesEachCharacterItLacksOnce) {
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("Grad °C – € ?"), {}},
        {QStringLiteral("Łukasz Łódź"), {QStringLiteral("Ł"), QStringLiteral("ź")}},
        {QStringLiteral("Zone α, Zone β"), {QStringLiteral("α"), QStringLiteral("β")}},
        {QStringLiteral("𝄞 und 𝄞"), {QStringLiteral("𝄞")}},
    };
    for (const auto& [text, lacking] : cases)
        EXPECT_EQ(Win1252Lacks(text), lacking) << text.toStdString();
}

// OLE dates count days from 1899-12-30, and the fraction gives the time of day. For a negative
// value the fraction still adds time forward, so -1.25 is 1899-12-29 06:00 and not 1899-12-28
// 18:00.
TEST(OleDate, ConvertsBothWays) {
    struct Case {
        double ole;
        QDateTime dt;
    } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {46367.75, QDateTime(QDate(2026, 12, 11), QTime(18, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromOleDate(c.ole), c.dt) << c.ole;
        EXPECT_DOUBLE_EQ(toOleDate(c.dt), c.ole);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The current time must survive the round trip through a double to within one millisecond.
    EXPECT_LE(std::abs(fromOleDate(toOleDate(now)).msecsTo(now)), 1);
    // A NaN day count yields an invalid QDateTime rather than some date.
    EXPECT_FALSE(fromOleDate(std::nan("")).isValid());
}

TEST(SettingsStore, SaysWhetherItCanBeWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("system.conf");
    // User and system scope share one file here, and only system scope is written.
    QSettingsBackend open(file, file);
    EXPECT_TRUE(open.isWritable(SettingsBackend::Scope::System));
    EXPECT_TRUE(open.writeString(SettingsBackend::Scope::System, "MasterPW", "x"));
    // Nobody, not even root, creates files below /proc.
    QSettingsBackend closed("/proc/zolt/user.conf", "/proc/zolt/system.conf");
    EXPECT_FALSE(closed.isWritable(SettingsBackend::Scope::System));
}

// The master password's store is readable by its owner alone, whether it is new, was left
// readable by an older version, or sits in a folder not made yet; a value there survives.
TEST(SettingsStore, MachineWideStoreIsForItsOwnerOnly) {
    struct Case {
        const char* name;
        const char* file;
        const char* before; // nullptr: no file yet
    } cases[] = {
        {"new", "system.conf", nullptr},
        {"readable by all", "system.conf", "[General]\nOther=1\n"},
        {"folder missing", "Trelwin/Zolt.conf", nullptr},
    };
    const auto mode = [](const QString& file) {
        struct stat st {};
        // Keeps only the permission bits. A file that cannot be stat'ed gives 0, which fails the
        // 0600 check.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(c.file);
        if (c.before) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.before);
            f.close();
            // Leaves the earlier file readable by group and others, so the store itself must
            // tighten the mode.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        }
        {
            // The inner block ends this store's life before the mode is checked and a second store
            // reads the file.
            QSettingsBackend store(dir.filePath("user.conf"), file);
            ASSERT_TRUE(store.writeString(SettingsBackend::Scope::System, "MasterPW", "secret"));
        }
        EXPECT_EQ(mode(file), 0600u);
        QSettingsBackend again(dir.filePath("user.conf"), file);
        EXPECT_EQ(again.readString(SettingsBackend::Scope::System, "MasterPW"), "secret");
        // The key that was in the file before the password was written is still there.
        if (c.before) EXPECT_EQ(again.readInt(SettingsBackend::Scope::System, "Other"), 1);
    }
}

// Files of lines ("User.txt"): any line break, the code page's own characters, and what is
// saved reads back as the same lines.
TEST(Win1252, LinesOfAFileReadAsTheyWereSaved) {
    struct Case {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"Meier\r\nSchulz\nWolf", {"Meier", "Schulz", "Wolf"}},
        {"Meier\rSchulz\r", {"Meier", "Schulz"}},
        {"a\r\r\nb\n\n", {"a", "", "b", ""}},
        {"\x80uro \x8aimek \xfc", {QString::fromUtf8("\u20acuro \u0160imek \u00fc")}},
    };
    // Trailing breaks end the last line and add no empty one, "\r\r\n" counts as two breaks, and
    // bytes above 0x7F decode through the code page.
    for (const Case& c : cases) {
        EXPECT_EQ(LinesFromWin1252(c.bytes), c.lines) << c.bytes.toStdString();
        EXPECT_EQ(LinesFromWin1252(LinesToWin1252(c.lines)), c.lines) << c.bytes.toStdString();
    }
}
