// zoltctl master-password: sets the master password in the machine-wide store, for an
// administrator on a machine without a desktop.

#include "cli/command.h"
#include "model/password.h"
#include "platform/dialogs.h"
#include "platform/settings_backend.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {
// One line from stdin; the terminal does not echo it. Nothing at the end of the input.
std::optional<QString> readMasked(const QString& prompt) {
    // The prompt goes to stderr, so stdout carries nothing.
    std::fprintf(stderr, "%s ", qPrintable(prompt));
    std::fflush(stderr);
    termios saved{};
    // The terminal settings are changed only when they could be read, because they have to be
    // restored afterwards.
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Echo is turned off, but ECHONL keeps the newline echoing, so the next prompt starts on a
        // fresh line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool got = false;
    // Any character, even a bare newline, counts as input. An empty line therefore gives an empty
    // password, and only end of input before any character gives nothing.
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        got = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    // TCSAFLUSH restores echo and also discards any input typed but not yet read.
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Without a terminal nothing echoes the newline, so one is written to end the prompt line.
    if (!terminal) std::fputc('\n', stderr);
    if (!got) return std::nullopt;
    // Drops the carriage return of a CRLF line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line);
}

int masterPassword(const QStringList& args) {
    QString storeFile;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--store")) {
            if (i + 1 >= args.size())
                return UsageError(CliTr("Bei \"%1\" fehlt der Wert.").arg(args[i]));
            storeFile = args[++i];
        } else {
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(args[i]));
        }
    }
    // --store names the machine-wide store's file (a portable installation); the user
    // scope is not touched either way.
    auto store = storeFile.isEmpty() ? std::make_unique<QSettingsBackend>()
                                     : std::make_unique<QSettingsBackend>(storeFile, storeFile);
    using Scope = SettingsBackend::Scope;
    // Writability is checked before either prompt, so a user without rights is not asked for a
    // password.
    if (!store->isWritable(Scope::System)) {
        dialogs().error(
            CliTr("Das Hauptpasswort kann nur mit Administratorrechten geändert werden."));
        return kExitFailed;
    }
    const auto first = readMasked(CliTr("Bitte neues Passwort eingeben:"));
    // End of input at either prompt aborts with a failure and writes nothing.
    if (!first) return kExitFailed;
    const auto second = readMasked(CliTr("Bitte neues Passwort bestätigen:"));
    if (!second) return kExitFailed;
    if (*first != *second) {
        dialogs().error(CliTr("Die beiden eingegebenen neuen Passwörter stimmen nicht überein!"));
        return kExitFailed;
    }
    // The password is stored encoded under MasterPW in the system scope. An empty password is
    // written the same way, and the message below reports it as removed.
    if (!store->writeString(Scope::System, QStringLiteral("MasterPW"),
                            QString::fromLatin1(EncodePassword(*first)))) {
        dialogs().error(
            CliTr("Das Hauptpasswort kann nur mit Administratorrechten geändert werden."));
        return kExitFailed;
    }
    // The confirmation goes to stderr, like the prompts.
    std::fprintf(stderr, "%s\n",
                 qPrintable(first->isEmpty() ? CliTr("Das Hauptpasswort wurde entfernt.")
                                             : CliTr("Das Hauptkennwort wurde erfolgreich "
                                                     "geändert!")));
    return kExitOk;
}

const CommandRegistration masterPasswordCommand(
    {"master-password", QT_TRANSLATE_NOOP("zoltctl", "[--store DATEI]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "setzt das Hauptpasswort (zweimal verdeckt abgefragt; leer entfernt es)"),
     masterPassword});
} // namespace
