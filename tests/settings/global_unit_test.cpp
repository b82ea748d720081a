/*
 * Exercises the helpers of settings/global_unit under a German locale: number parsing, the channel
 * colour table and colour packing, report error names, messages routed through scripted dialogs,
 * the document opener hook, and window geometry kept in zolt3.ini in the program folder. Each test
 * sets up its own locale, dialogs or folder scope, which undoes it when the test ends.
 */
#include "settings/global_unit.h"

#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

// In German, only digits and commas count: the sign, the unit and the "." grouping are dropped,
// and a comma is the decimal mark, so "-12,5 °C" reads as 12.5 and "1.234,5" as 1234.5. Text with
// no digits, such as "" or ",,", gives 0.
TEST(GlobalUnit, ParseNumberKeepsOnlyDigitsAndCommas) {
    LocaleScope german(germanLocale());
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},    {"abc", 0}, {",,", 0}, {"-12,5 °C", 12.5}, {"1.234,5", 1234.5},
        {"42", 42}, {"3,", 3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseNumber(QString::fromUtf8(c.text)), c.value) << c.text;

    // Digits and commas are still kept, but they are read in this locale: "12.5" loses its dot and
    // becomes 125, while "12,5" cannot be read and gives 0.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_DOUBLE_EQ(ParseNumber("12,5"), 0) << "a comma is no decimal separator here";
    EXPECT_DOUBLE_EQ(ParseNumber("12.5"), 125);
}

TEST(GlobalUnit, ColoursAndReportErrorNames) {
    // Indices past the table (13) and negative ones both fall back to black.
    EXPECT_EQ(ChannelColor(0), QColor(255, 0, 0));
    EXPECT_EQ(ChannelColor(9), QColor(0, 128, 128));
    EXPECT_EQ(ChannelColor(12), QColor(0, 0, 128));
    EXPECT_EQ(ChannelColor(13), QColor(0, 0, 0));
    EXPECT_EQ(ChannelColor(-1), QColor(0, 0, 0));
    EXPECT_EQ(RtfColorEntry(QColor(255, 0, 0)), "\\red255\\green0\\blue0;");
    // The packed value holds red in the low byte and blue in the high byte: (1, 2, 3) packs to
    // 0x030201.
    EXPECT_EQ(ToColorRef(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(FromColorRef(0x030201u), QColor(1, 2, 3));

    EXPECT_EQ(ReportErrorName(-6), "ALREADY_PRITING");
    EXPECT_EQ(ReportErrorName(-104), "EXCEPTION");
    // Unlisted codes, positive ones among them, all get the same fixed text.
    for (int code : {-26, 5, -8, -48, -103})
        EXPECT_EQ(ReportErrorName(code), "unknown LL error encountered!") << code;
}

TEST(GlobalUnit, MessagesGoThroughTheDialogs) {
    ScopedScriptedDialogs d;
    ShowReportError(-10);
    EXPECT_EQ(d.last().caption, "Fehler beim Drucken");
    // The text joins the code and its name from ReportErrorName.
    EXPECT_EQ(d.last().text, "Fehler beim Drucken. LL-Fehlercode=-10 (NO_PROJECT). ");
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Error);

    ShowInvalidNumber();
    EXPECT_EQ(d.last().caption, "Fehler");
    EXPECT_EQ(d.last().text, "Ungültige Fließkommazahl eingegeben!");
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(d.last().owner, Dialogs::Owner::None);

    // The scripted answer is taken by the next question. A No makes ConfirmDiscardChanges return
    // true.
    d.answer(Dialogs::Answer::No);
    EXPECT_TRUE(ConfirmDiscardChanges()) << "No keeps the window open";
    EXPECT_EQ(d.last().defaultAnswer, Dialogs::Answer::No);
    EXPECT_EQ(d.last().text, "Wenn Sie dieses Fenster schließen, gehen Ihre Änderungen "
                             "verloren.\nWollen Sie dennoch fortfahren und Ihre Änderungen "
                             "verwerfen?");
    d.answer(Dialogs::Answer::Yes);
    EXPECT_FALSE(ConfirmDiscardChanges());

    QString opened;
    // The opener is replaced so that OpenDocument hands the path to the hook and launches nothing.
    // Passing {} afterwards restores the default.
    SetDocumentOpener([&](const QString& f) {
        opened = f;
        return true;
    });
    OpenDocument(nullptr, "/tmp/x.xls");
    SetDocumentOpener({});
    EXPECT_EQ(opened, "/tmp/x.xls");
}

TEST(GlobalUnit, WindowGeometryLivesInZolt3IniBesideTheProgram) {
    TemporaryProgramFolder folder;
    EXPECT_TRUE(ProgramFolder().endsWith("/"));
    EXPECT_FALSE(ProgramFolder().endsWith("//"));
    // With no stored section, the geometry falls back to 0, 0, 800 by 600.
    const WindowGeometry fresh = LoadWindowGeometry("MainForm");
    EXPECT_EQ(fresh.top, 0);
    EXPECT_EQ(fresh.left, 0);
    EXPECT_EQ(fresh.width, 800);
    EXPECT_EQ(fresh.height, 600);

    // 70000 does not fit in a qint16 and comes back wrapped as 70000 - 65536 = 4464.
    SaveWindowGeometry("ConfigForm", 10, 20, 70000, 480); // cut to 16 bits, signed
    const WindowGeometry g = LoadWindowGeometry("ConfigForm");
    EXPECT_EQ(g.top, 10);
    EXPECT_EQ(g.left, 20);
    EXPECT_EQ(g.width, static_cast<qint16>(70000));
    EXPECT_EQ(g.height, 480);
    QFile ini(folder.path("zolt3.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[ConfigForm]"));
}

TEST(GlobalUnit, ProgramFolderOfTheRunningProgram) {
    // With no temporary folder in scope, the folder is the application's own directory with
    // exactly one trailing slash.
    const QString folder = ProgramFolder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + "/");
}
