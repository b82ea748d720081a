/*
 * Chooses the Dialogs implementation on every call: a posting one on threads other than the
 * application's, otherwise the installed one, otherwise a process-wide ConsoleDialogs. The
 * convenience forms all funnel into message(), and the console implementation prints to stderr and
 * answers with defaults.
 */
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {
// A function-local static, so the console implementation is built on first use and shared by every
// caller.
ConsoleDialogs& consoleDialogs() {
    static ConsoleDialogs console;
    return console;
}
// Not owned; changed only by setDialogs and read by dialogs() on any thread.
Dialogs* installed = nullptr;

// Gives lupdate and the translator the same context for this file's texts.
struct DialogsTexts {
    Q_DECLARE_TR_FUNCTIONS(Dialogs)
};
} // namespace

// Off the user-interface thread (a device's worker) nothing may open a window: a message is
// handed to that thread, which shows it when it next handles events, and the worker goes on
// with the default answer. Workers ask nothing else.
class PostingDialogs : public Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer, Owner owner) override {
        // Posted to the application object, so the lambda runs on its thread, where dialogs()
        // returns the installed implementation rather than this one. The captures are copies
        // because the caller's strings may be gone by the time it runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] { dialogs().message(caption, text, icon, buttons, defaultAnswer, owner); },
            Qt::QueuedConnection);
        return defaultAnswer;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&,
                                     bool) override {
        return std::nullopt;
    }
    std::optional<FileChoice> openFile(const QString&, const QString&, const QString&,
                                       const QString&) override {
        return std::nullopt;
    }
    std::optional<FileChoice> saveFile(const QString&, const QString&, const QString&,
                                       const QString&, int) override {
        return std::nullopt;
    }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

Dialogs& dialogs() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, before one is built or after it is gone, every thread gets
    // the installed or console implementation.
    if (app && QThread::currentThread() != app->thread()) {
        // One posting instance serves all worker threads; it keeps no state.
        static PostingDialogs posting;
        return posting;
    }
    return installed ? *installed : consoleDialogs();
}

Dialogs* setDialogs(Dialogs* d) {
    Dialogs* previous = installed;
    installed = d;
    return previous;
}

void Dialogs::info(const QString& text, Owner owner) {
    message(DialogsTexts::tr("Info"), text, Icon::Information, Buttons::Ok, Answer::Ok, owner);
}

void Dialogs::error(const QString& text, Owner owner) {
    message(DialogsTexts::tr("Fehler"), text, Icon::Error, Buttons::Ok, Answer::Ok, owner);
}

void Dialogs::warning(const QString& caption, const QString& text, Owner owner) {
    message(caption, text, Icon::Warning, Buttons::Ok, Answer::Ok, owner);
}

// Only Yes gives true; No, or any other answer an implementation returns, gives false.
bool Dialogs::confirm(const QString& text, Answer defaultAnswer, Owner owner) {
    return message(DialogsTexts::tr("Bestätigen"), text, Icon::Question, Buttons::YesNo,
                   defaultAnswer, owner) == Answer::Yes;
}

Dialogs::Answer ConsoleDialogs::message(const QString& caption, const QString& text, Icon, Buttons,
                                        Answer defaultAnswer, Owner) {
    QString line = caption + QStringLiteral(": ") + text;
    // Newlines become spaces so each message stays a single line on stderr.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return defaultAnswer;
}

// Only the caption and prompt are printed; returning nothing is what a cancelled input box
// returns.
std::optional<QString> ConsoleDialogs::inputText(const QString& caption, const QString& prompt,
                                                 const QString&, bool) {
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
                 prompt.toLocal8Bit().constData());
    return std::nullopt;
}

std::optional<Dialogs::FileChoice> ConsoleDialogs::openFile(const QString&, const QString&,
                                                            const QString&, const QString&) {
    return std::nullopt;
}

std::optional<Dialogs::FileChoice> ConsoleDialogs::saveFile(const QString&, const QString&,
                                                            const QString&, const QString&, int) {
    return std::nullopt;
}

std::optional<QColor> ConsoleDialogs::chooseColor(const QColor&) {
    return std::nullopt;
}
