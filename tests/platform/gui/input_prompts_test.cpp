/*
 * Checks two stock prompts through scripted dialogs. The invalid-number warning selects the
 * offending edit's text when it is given one. The discard-changes question returns true when the
 * user answers No.
 */
#include "platform/gui/input_prompts.h"

#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(InputPrompts, InvalidNumberWarnsAndSelectsTheEdit) {
    ScopedScriptedDialogs d;
    ShowInvalidNumber();
    EXPECT_EQ(d.last().caption, "Fehler");
    EXPECT_EQ(d.last().text, "Ungültige Fließkommazahl eingegeben!");
    EXPECT_EQ(d.last().icon, Dialogs::Icon::Warning);
    EXPECT_EQ(d.last().owner, Dialogs::Owner::None);

    QLineEdit edit("12,x");
    ShowInvalidNumber(&edit);
    EXPECT_EQ(edit.selectedText(), "12,x") << "the user types the number anew";
}

TEST(InputPrompts, DiscardingChangesAsksWithNoAsDefault) {
    ScopedScriptedDialogs d;
    d.answer(Dialogs::Answer::No);
    EXPECT_TRUE(ConfirmDiscardChanges()) << "No keeps the window open";
    EXPECT_EQ(d.last().defaultAnswer, Dialogs::Answer::No);
    EXPECT_EQ(d.last().text, "Wenn Sie dieses Fenster schließen, gehen Ihre Änderungen "
                             "verloren.\nWollen Sie dennoch fortfahren und Ihre Änderungen "
                             "verwerfen?");
    // Yes lets the changes go, so the call returns false and the close may proceed.
    d.answer(Dialogs::Answer::Yes);
    EXPECT_FALSE(ConfirmDiscardChanges());
}
