#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include "platform/program_folder.h"

// The folder of test data files beside the tests.
inline QString testDataPath(const QString& relative) {
    return qEnvironmentVariable("ZOLT_TEST_DATA") + QLatin1Char('/') + relative;
}

// Puts ProgramFolder() into a fresh temporary folder for the scope.
class TemporaryProgramFolder {
public:
    TemporaryProgramFolder() { SetProgramFolderOverride(dir_.path()); }
    ~TemporaryProgramFolder() { SetProgramFolderOverride(QString()); }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? dir_.path() : dir_.filePath(name);
    }

private:
    QTemporaryDir dir_;
};

// Puts RecoveryFolder() into a fresh temporary folder for the scope.
class TemporaryRecoveryFolder {
public:
    TemporaryRecoveryFolder() : previous_(RecoveryFolder()) { SetRecoveryFolderOverride(path()); }
    ~TemporaryRecoveryFolder() { SetRecoveryFolderOverride(previous_); }
    QString path() const { return dir_.filePath(QStringLiteral("recovery")); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Puts UserDataFolder() into a fresh temporary folder for the scope.
class TemporaryUserDataFolder {
public:
    TemporaryUserDataFolder() { SetUserDataFolderOverride(path()); }
    ~TemporaryUserDataFolder() { SetUserDataFolderOverride(QString()); }
    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? dir_.path() + QLatin1Char('/') : dir_.filePath(name);
    }

private:
    QTemporaryDir dir_;
};

// Sets the default locale for the scope (the German examples need ",").
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};
inline QLocale germanLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}
