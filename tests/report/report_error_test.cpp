/*
 * Checks that ReportErrorName maps known codes to their names and unknown ones to one fixed text,
 * and that ShowReportError shows an error dialog with its caption, the code and the name.
 */
#include "report/report_error.h"

#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

TEST(ReportError, NamesAndMessage) {
    EXPECT_EQ(ReportErrorName(-6), "ALREADY_PRITING");
    EXPECT_EQ(ReportErrorName(-104), "EXCEPTION");
    for (int code : {-26, 5, -8, -48, -103})
        EXPECT_EQ(ReportErrorName(code), "unknown LL error encountered!") << code;

    ScopedScriptedDialogs d;
    ShowReportError(-10);
    EXPECT_EQ(d.last().caption, "Fehler beim Drucken");
    EXPECT_EQ(d.last().text, "Fehler beim Drucken. LL-Fehlercode=-10 (NO_PROJECT). ");
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Error);
    EXPECT_EQ(d.last().owner, Dialogs::Owner::ActiveWindow);
}
