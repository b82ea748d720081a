/*
 * Holds the list of commands that static CommandRegistration objects fill before main runs, and
 * builds the usage and help texts from it. The list is a function-local static, so it already
 * exists when the first registration's constructor runs, whatever order the files' statics are
 * initialised in. Commands are listed in registration order, and FindCommand returns the first
 * whose name matches exactly.
 */
#include "cli/command.h"

#include <cstdio>

namespace {
std::vector<CliCommand>& registry() {
    static std::vector<CliCommand> commands;
    return commands;
}
} // namespace

CommandRegistration::CommandRegistration(const CliCommand& command) {
    registry().push_back(command);
}

const std::vector<CliCommand>& Commands() {
    return registry();
}

const CliCommand* FindCommand(const QString& name) {
    for (const CliCommand& c : registry())
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

// Lists each command with its synopsis and summary, followed by the device options and the exit
// codes.
QString UsageText() {
    QString text = CliTr("Aufruf: zoltctl BEFEHL [ARGUMENTE]\n\nBefehle:\n");
    for (const CliCommand& c : registry()) {
        const QString head =
            QStringLiteral("  %1 %2").arg(QLatin1String(c.name), CliTr(c.synopsis));
        // A long synopsis gets its own line, so the summaries stay in one column.
        const QString gap = head.size() < 34 ? QString(35 - head.size(), QLatin1Char(' '))
                                             : QLatin1Char('\n') + QString(35, QLatin1Char(' '));
        text += head + gap + CliTr(c.summary) + QLatin1Char('\n');
    }
    text += CliTr("\nGERÄT: --type 0|1|2 (USB-Zolt 318.10, USB-Zolt 318.14, serielles Zolt), "
                  "--port N (COMN),\n--interval MS; ohne sie gelten die gespeicherten "
                  "Einstellungen.\n");
    text += CliTr("\nEnde mit\n"
                  "  0  bei Erfolg,\n"
                  "  1  wenn der Vorgang scheiterte (Gerät, Analyse),\n"
                  "  2  bei falschem Aufruf,\n"
                  "  3  wenn eine Eingabedatei nicht gelesen werden kann,\n"
                  "  4  wenn eine Ausgabedatei nicht geschrieben werden kann,\n"
                  "  5  wenn die Eingabedatei defekt ist (verwendet wurde, was davor lesbar "
                  "war).\n");
    return text;
}

QString CommandHelpText(const CliCommand& c) {
    QString text = CliTr("Aufruf: zoltctl %1 %2\n\n%3\n")
                       .arg(QLatin1String(c.name), CliTr(c.synopsis), CliTr(c.summary));
    // The device options and the exit codes, as the whole usage text gives them.
    const QString all = UsageText();
    // The marker is searched in its translated form, so it matches the translated usage text; the
    // help then ends with the same device and exit-code sections.
    text += all.mid(all.indexOf(CliTr("\nGERÄT:")));
    return text;
}

int UsageError(const QString& problem) {
    // An empty problem prints only the usage text.
    if (!problem.isEmpty()) std::fprintf(stderr, "zoltctl: %s\n", qPrintable(problem));
    std::fprintf(stderr, "%s", qPrintable(UsageText()));
    return kExitUsage;
}
