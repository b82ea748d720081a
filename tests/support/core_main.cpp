#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/program_folder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Nothing a test does may touch the real user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    // Journals of the acquisitions under test stay in this run's own folder.
    QTemporaryDir recovery;
    SetRecoveryFolderOverride(recovery.filePath(QStringLiteral("recovery")));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
