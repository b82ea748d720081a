#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

// zoltctl's commands: each file of this folder registers its commands with a
// CommandRegistration at start-up, so main() only looks them up.

// Every failure has its message on stderr.
enum ExitCode {
    kExitOk = 0,      // done
    kExitFailed = 1,  // the operation failed (device, analysis)
    kExitUsage = 2,   // wrong usage; the usage text is on stderr
    kExitRead = 3,    // an input file cannot be read (missing, foreign, cut off, bad JSON)
    kExitWrite = 4,   // an output file cannot be written; an existing one stays as it was
    kExitDamaged = 5, // the input file is damaged; what could be read before the damage
                      // was used (and written)
};

struct CliCommand {
    const char* name;     // "info"
    const char* synopsis; // "DATEI [--rows]"
    const char* summary;  // one line for the usage text (translated in context "zoltctl")
    // Arguments after the command name; returns an ExitCode.
    int (*run)(const QStringList& args);
};

const std::vector<CliCommand>& Commands();
const CliCommand* FindCommand(const QString& name);

struct CommandRegistration {
    explicit CommandRegistration(const CliCommand& command);
};

// The usage text listing every command.
QString UsageText();
// One command's usage: its synopsis and summary, then the device options and exit codes.
QString CommandHelpText(const CliCommand& command);
// Prints `problem` (if any) and the usage text to stderr; returns kExitUsage.
int UsageError(const QString& problem = QString());

// Translated texts of the tool.
inline QString CliTr(const char* text) {
    return QCoreApplication::translate("zoltctl", text);
}
