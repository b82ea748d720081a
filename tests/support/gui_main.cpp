#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/program_folder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Journals of the acquisitions under test stay in this run's own folder.
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.filePath(QStringLiteral("recovery")));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
