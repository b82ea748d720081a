// zoltctl: headless access to Zolt's files (and, later, devices and analysis).

#include "cli/command.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // A report draws its chart and lays out text: that needs fonts, so the GUI application
    // (no widgets), which runs without a display on the offscreen platform.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    // Messages of the model go to stderr as "Caption: text"; questions take their default.
    ConsoleDialogs console;
    DialogsScope scope(console);

    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return UsageError();
    const QString name = args.first();
    if (name == QLatin1String("help") || name == QLatin1String("--help") ||
        name == QLatin1String("-h")) {
        std::fputs(qPrintable(UsageText()), stdout);
        return kExitOk;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
        std::printf("zoltctl %s\n", ZOLT_VERSION);
        return kExitOk;
    }
    const CliCommand* command = FindCommand(name);
    if (!command) return UsageError(CliTr("Unbekannter Befehl \"%1\".").arg(name));
    // "zoltctl CMD --help": that command's line of the usage, on stdout.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(CommandHelpText(*command)), stdout);
        return kExitOk;
    }
    return command->run(args.mid(1));
}
