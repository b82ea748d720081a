#include "platform/program_folder.h"
#include "platform/window_geometry.h"

#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

TEST(WindowGeometry, LivesInZolt3IniBesideTheProgram) {
    TemporaryProgramFolder folder;
    EXPECT_TRUE(ProgramFolder().endsWith("/"));
    EXPECT_FALSE(ProgramFolder().endsWith("//"));
    const WindowGeometry fresh = LoadWindowGeometry("MainForm");
    EXPECT_EQ(fresh.top, 0);
    EXPECT_EQ(fresh.left, 0);
    EXPECT_EQ(fresh.width, 800);
    EXPECT_EQ(fresh.height, 600);

    SaveWindowGeometry("ConfigForm", 10, 20, 70000, 480); // cut to 16 bits, signed
    const WindowGeometry g = LoadWindowGeometry("ConfigForm");
    EXPECT_EQ(g.top, 10);
    EXPECT_EQ(g.left, 20);
    EXPECT_EQ(g.width, static_cast<qint16>(70000));
    EXPECT_EQ(g.height, 480);
    QFile ini(folder.path("zolt3.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[ConfigForm]"));
}

TEST(ProgramFolder, OfTheRunningProgram) {
    const QString folder = ProgramFolder();
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + "/");
}
