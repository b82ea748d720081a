/*
 * Remembers, per kind of file, the folder the user last picked in a dialog. FolderKindOf derives
 * the kind from a filter, StartFolder reads the key for that kind and RememberFolder writes it.
 * Both open zolt3.ini wherever UserConfigFile puts it.
 */
#include "platform/recent_folders.h"

#include "platform/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kFileName = QStringLiteral("zolt3.ini");

QString keyOf(const QString& kind) {
    // An empty kind shares the key "Ordner/Alle".
    return QStringLiteral("Ordner/") + (kind.isEmpty() ? QStringLiteral("Alle") : kind);
}

bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

QString FolderKindOf(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    // Only the first pattern counts, in lower case: "Bilder (*.PNG *.jpg)" gives "png".
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString StartFolder(const QString& kind, const QString& fallback) {
    const QSettings ini(UserConfigFile(kFileName), QSettings::IniFormat);
    const QString last = ini.value(keyOf(kind)).toString();
    // A remembered folder that has since been removed is passed over.
    if (isFolder(last)) return last;
    if (isFolder(fallback)) return fallback;
    const QString data = ProgramFolder() + QStringLiteral("Data");
    if (isFolder(data)) return data;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

void RememberFolder(const QString& kind, const QString& chosenPath) {
    if (chosenPath.isEmpty()) return;
    QSettings ini(UserConfigFile(kFileName), QSettings::IniFormat);
    // absolutePath() is the folder that holds the file: "/home/u/a.zolt" stores "/home/u".
    ini.setValue(keyOf(kind), QFileInfo(chosenPath).absolutePath());
    // sync() writes the value to the file at once.
    ini.sync();
}
