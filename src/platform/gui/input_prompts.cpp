/*
 * Two prompts on top of dialogs(): an invalid-number warning that returns focus to the offending
 * edit, and the discard-changes question.
 */
#include "platform/gui/input_prompts.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
// Gives lupdate and the translator the same context for this file's texts.
struct InputPromptTexts {
    Q_DECLARE_TR_FUNCTIONS(InputPrompts)
};
} // namespace

void ShowInvalidNumber(QObject* edit, const QString& message) {
    dialogs().message(
        InputPromptTexts::tr("Fehler"),
        message.isEmpty() ? InputPromptTexts::tr("Ungültige Fließkommazahl eingegeben!") : message,
        Dialogs::Icon::Warning, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::None);
    if (edit) {
        // Called by name, so any object with setFocus and selectAll slots, such as a line edit,
        // can be passed.
        QMetaObject::invokeMethod(edit, "setFocus");
        QMetaObject::invokeMethod(edit, "selectAll");
    }
}

bool ConfirmDiscardChanges() {
    // The question defaults to No, and No keeps the window, so the result is the negation of
    // confirm().
    return !dialogs().confirm(
        InputPromptTexts::tr("Wenn Sie dieses Fenster schließen, gehen Ihre Änderungen "
                             "verloren.\nWollen Sie dennoch fortfahren und Ihre Änderungen "
                             "verwerfen?"),
        Dialogs::Answer::No);
}
