// zoltctl analyse: the analysis of one channel with the ranges of a definition file.

#include "analysis/analyse_info.h"
#include "analysis/analyse_json.h"
#include "cli/cli_files.h"
#include "cli/command.h"
#include "model/messung_info.h"
#include "platform/dialogs.h"

#include <cstdio>

namespace {
// Accepts one positional file path, --adef DEF and an optional --channel N that defaults to 0;
// each option takes the next argument, so "--channel 2 a.zolt" sets channel 2 and the path a.zolt,
// while a second path or any other dash argument is a usage error.
int analyse(const QStringList& args) {
    QString path, definition;
    int channel = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--adef") || a == QLatin1String("--channel")) {
            if (i + 1 >= args.size()) return UsageError(CliTr("Bei \"%1\" fehlt der Wert.").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--adef")) {
                definition = value;
                continue;
            }
            bool ok = false;
            channel = value.toInt(&ok);
            // toInt fails on text such as "2a", so that and a negative number both give
            // kExitUsage; no upper bound is checked here.
            if (!ok || channel < 0)
                return UsageError(CliTr("Ungültiger Wert \"%1\" für %2 (erwartet: %3).")
                                      .arg(value, a, CliTr("eine Kanalnummer ab 0")));
        } else if (a.startsWith(QLatin1Char('-')) || !path.isEmpty()) {
            return UsageError(CliTr("Unerwartetes Argument \"%1\".").arg(a));
        } else {
            path = a;
        }
    }
    if (path.isEmpty()) return UsageError(CliTr("Es fehlt die Datei."));
    if (definition.isEmpty()) return UsageError(CliTr("Es fehlt die Analysedefinition (--adef)."));

    const LoadedDocument loaded = LoadDocument(path);
    if (!loaded.doc) return loaded.exitCode;
    const TMessungInfo* doc = loaded.doc.get();
    TAnalyseInfo analysis;
    if (const int read = LoadAnalysisDefinition(definition, analysis); read != kExitOk) return read;

    QString problem;
    // Only when no JSON comes back is `problem` read and shown, and the command ends with
    // kExitFailed.
    const auto json = AnalysisJson(*doc, analysis, channel, &problem);
    if (!json) {
        dialogs().error(problem);
        return kExitFailed;
    }
    const QByteArray bytes = json->toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    if (std::fflush(stdout) != 0) {
        dialogs().error(CliTr("Die Ausgabe kann nicht geschrieben werden."));
        return kExitWrite;
    }
    // After a successful write the load's code is returned, so an input that was damaged but still
    // analysed ends with kExitDamaged instead of kExitOk.
    return loaded.exitCode;
}

const CommandRegistration analyseCommand(
    {"analyse", QT_TRANSLATE_NOOP("zoltctl", "DATEI --adef DEF [--channel N]"),
     QT_TRANSLATE_NOOP("zoltctl",
                       "analysiert Kanal N (ab 0) mit den Bereichen aus DEF, gibt JSON aus"),
     analyse});
} // namespace
