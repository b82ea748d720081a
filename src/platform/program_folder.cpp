#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The data folder of an installation relative to its folder of programs; the build sets it
// from the install layout.
#ifndef ZOLT_DATA_FROM_BIN
#define ZOLT_DATA_FROM_BIN "../share/zolt"
#endif

namespace {
QString& programFolderOverride() {
    static QString folder;
    return folder;
}

QString withSlash(QString folder) {
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/');
}

bool writable(const QString& path) {
    return QFileInfo(path).isWritable();
}
} // namespace

QString ProgramFolder() {
    if (!programFolderOverride().isEmpty()) return programFolderOverride();
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return withSlash(dir);
}

void SetProgramFolderOverride(const QString& folder) {
    programFolderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

namespace {
QString installedDataFolder() {
    return withSlash(QDir::cleanPath(ProgramFolder() + QStringLiteral(ZOLT_DATA_FROM_BIN)));
}

// An installed program has its data folder beside its folder of programs; there it never
// writes beside itself, even when it could (as root).
bool installed() {
    const QString data = installedDataFolder();
    return data != ProgramFolder() && QFileInfo(data).isDir();
}
} // namespace

QStringList CompanionFolders() {
    const QString program = ProgramFolder();
    const QString data = installedDataFolder();
    if (data == program) return {program};
    return {program, data};
}

QString CompanionFile(const QString& name) {
    for (const QString& folder : CompanionFolders())
        if (QFileInfo::exists(folder + name)) return folder + name;
    return ProgramFolder() + name;
}

QString UserConfigFolder() {
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           QStringLiteral("Trelwin/");
}

QString UserConfigFile(const QString& name) {
    const QString beside = ProgramFolder() + name;
    if (installed()) return UserConfigFolder() + name;
    if (QFileInfo::exists(beside) ? writable(beside) : writable(ProgramFolder())) return beside;
    return UserConfigFolder() + name;
}

QString DataFolder() {
    const QString beside = ProgramFolder() + QStringLiteral("Data");
    if (QFileInfo(beside).isDir() || (!installed() && writable(ProgramFolder()))) return beside;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

namespace {
QString& userDataFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString UserDataFolder() {
    if (!userDataFolderOverride().isEmpty()) return userDataFolderOverride();
    // The program's AppDataLocation, named here so zoltctl (another application name) finds
    // the same folder.
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Trelwin/Zolt/");
}

void SetUserDataFolderOverride(const QString& folder) {
    userDataFolderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

namespace {
QString& recoveryFolderOverride() {
    static QString folder;
    return folder;
}
} // namespace

QString RecoveryFolder() {
    if (!recoveryFolderOverride().isEmpty()) return recoveryFolderOverride();
    // Beside UserDataFolder(), not inside its test override.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trelwin/Zolt/recovery");
}

void SetRecoveryFolderOverride(const QString& folder) {
    recoveryFolderOverride() = folder;
}
