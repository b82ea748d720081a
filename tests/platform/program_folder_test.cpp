/*
 * Tests where the program finds its folder, its companion files, its writable configuration and
 * its Data folder. The Layout fixture builds a temporary prefix with bin/ and, optionally,
 * share/zolt/, points the program folder at bin/ and points HOME into the prefix. Whether
 * share/zolt/ exists decides between the build-tree and the installed behaviour. Window geometry
 * serves as the written setting that shows which zolt3.ini is read and which is written.
 */
#include "platform/program_folder.h"
#include "platform/window_geometry.h"

#include "support/qt_printers.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WindowGeometry, LivesInZolt3IniBesideTheProgram) {
    TemporaryProgramFolder folder;
    // The folder ends in exactly one slash, so callers append file names directly.
    EXPECT_TRUE(ProgramFolder().endsWith("/"));
    EXPECT_FALSE(ProgramFolder().endsWith("//"));
    // A form with no stored section gets 0, 0 and 800 by 600, with stored false.
    const WindowGeometry fresh = LoadWindowGeometry("MainForm");
    EXPECT_EQ(fresh.top, 0);
    EXPECT_EQ(fresh.left, 0);
    EXPECT_EQ(fresh.width, 800);
    EXPECT_EQ(fresh.height, 600);
    EXPECT_FALSE(fresh.stored);

    // 70000 does not fit in a qint16 and reads back as 70000 - 65536 = 4464.
    SaveWindowGeometry("ConfigForm", 10, 20, 70000, 480); // cut to 16 bits, signed
    const WindowGeometry g = LoadWindowGeometry("ConfigForm");
    EXPECT_EQ(g.top, 10);
    EXPECT_EQ(g.left, 20);
    EXPECT_EQ(g.width, static_cast<qint16>(70000));
    EXPECT_EQ(g.height, 480);
    EXPECT_TRUE(g.stored);
    QFile ini(folder.path("zolt3.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Each form keeps its values in a section named after it.
    EXPECT_TRUE(ini.readAll().contains("[ConfigForm]"));
}

TEST(ProgramFolder, OfTheRunningProgram) {
    const QString folder = ProgramFolder();
    // With no override in place, the folder is the application's directory plus a trailing slash.
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + "/");
}

namespace {
// A prefix in a temporary folder, with the program in bin/ and, when installed, its data in
// share/zolt/. The user's configuration folder is Qt's test folder, emptied of our file.
class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        // A home of its own: Qt's test folder lies under it, so test programs running at
        // the same time never share the user's file.
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(root_.filePath("home")));
        ASSERT_TRUE(QDir(root_.path()).mkpath("bin"));
        SetProgramFolderOverride(root_.filePath("bin"));
        // Removes any zolt3.ini left by an earlier test, so each test starts without a user file.
        QFile::remove(configFile("zolt3.ini"));
    }
    void TearDown() override {
        SetProgramFolderOverride(QString());
        // Removes the user file while HOME still points into the prefix. Restoring HOME first
        // would aim the removal at the folder under the real home.
        QFile::remove(configFile("zolt3.ini"));
        qputenv("HOME", home_);
    }
    QString path(const QString& relative) const { return root_.filePath(relative); }
    QByteArray home_;
    // An existing share/zolt/ folder is what makes the prefix count as installed in these tests.
    void install() { ASSERT_TRUE(QDir(root_.path()).mkpath("share/zolt")); }
    static void write(const QString& file, const QByteArray& content) {
        // Creates the parent folders first, so nested companion paths can be written.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QString configFile(const QString& name) {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Trelwin/") + name;
    }

    QTemporaryDir root_;
};
} // namespace

TEST_F(Layout, CompanionFilesBesideTheProgramWinOverTheInstalledOnes) {
    struct Case {
        const char* what;
        bool beside;
        bool installed;
        const char* expected;
    };
    const Case cases[] = {
        {"build tree", true, false, "bin/help/Zolt.html"},
        {"installed", false, true, "share/zolt/help/Zolt.html"},
        {"both", true, true, "bin/help/Zolt.html"},
        {"missing: named beside the program", false, false, "bin/help/Zolt.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both locations are cleared before each case, so files from the previous case cannot
        // decide it.
        QDir(path("bin/help")).removeRecursively();
        QDir(path("share")).removeRecursively();
        if (c.beside) write(path("bin/help/Zolt.html"), "b");
        if (c.installed) write(path("share/zolt/help/Zolt.html"), "i");
        EXPECT_EQ(CompanionFile("help/Zolt.html"), path(c.expected));
    }
    // After the last case no share folder exists, yet it is still listed. The list therefore
    // follows the layout, not the files present.
    EXPECT_EQ(CompanionFolders(), QStringList({path("bin/"), path("share/zolt/")}));
}

TEST_F(Layout, BuildTreeWritesBesideTheProgram) {
    // Without share/zolt/, the configuration file and the Data folder sit beside the program, and
    // the user's folder stays untouched.
    EXPECT_EQ(UserConfigFile("zolt3.ini"), path("bin/zolt3.ini"));
    EXPECT_EQ(DataFolder(), path("bin/Data"));
    SaveWindowGeometry("MainForm", 1, 2, 300, 400);
    EXPECT_TRUE(QFile::exists(path("bin/zolt3.ini")));
    EXPECT_FALSE(QFile::exists(configFile("zolt3.ini")));
}

TEST_F(Layout, InstalledProgramKeepsItsGeometryInTheUsersFolder) {
    install();
    // A zolt3.ini shipped beside the program gives what the user's file lacks, and is never
    // written.
    const QByteArray shipped = "[MainForm]\nWidth=1000\nHeight=700\n";
    write(path("bin/zolt3.ini"), shipped);
    EXPECT_EQ(UserConfigFile("zolt3.ini"), configFile("zolt3.ini"));
    // The user's file does not exist yet, so the width comes from the shipped file.
    EXPECT_EQ(LoadWindowGeometry("MainForm").width, 1000);

    SaveWindowGeometry("MainForm", 5, 6, 640, 480);
    const WindowGeometry g = LoadWindowGeometry("MainForm");
    EXPECT_EQ(g.top, 5);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    // A form absent from both files gets the default width.
    EXPECT_EQ(LoadWindowGeometry("ConfigForm").width, 800);
    QFile beside(path("bin/zolt3.ini"));
    ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
    // Saving went to the user's file, and the shipped one is byte for byte as it was written.
    EXPECT_EQ(beside.readAll(), shipped);
    EXPECT_TRUE(QFile::exists(configFile("zolt3.ini")));

    // Documents default to the user's documents folder unless a Data folder was set up.
    EXPECT_NE(DataFolder(), path("bin/Data"));
    ASSERT_TRUE(QDir(path("bin")).mkdir("Data"));
    EXPECT_EQ(DataFolder(), path("bin/Data"));
}
