/*
 * Tests how file dialogs choose a start folder. The kind comes from the filter, a folder is
 * remembered per kind, and a fallback chain applies when nothing usable is remembered.
 */
#include "platform/recent_folders.h"

#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The kind is the lower-cased extension of the first pattern only. A bare * or an empty filter
// gives an empty kind.
TEST(RecentFolders, KindIsTheFirstPatternsExtension) {
    const struct {
        const char* filter;
        const char* kind;
    } cases[] = {
        {"Zolt-Messung (*.zolt);;Textdatei (*.txt)", "zolt"},
        {"Referenz (*.MREF)", "mref"},
        {"Excel 97-2003 (*.xls)", "xls"},
        {"Alle Dateien (*)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderKindOf(c.filter), QString::fromUtf8(c.kind)) << c.filter;
}

TEST(RecentFolders, LastFolderPerKindThenFallbackThenDataThenDocuments) {
    TemporaryProgramFolder program;
    QTemporaryDir elsewhere;
    const QString measurements = elsewhere.filePath("messungen");
    const QString references = elsewhere.filePath("referenzen");
    ASSERT_TRUE(QDir().mkpath(measurements));
    ASSERT_TRUE(QDir().mkpath(references));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString missing = elsewhere.filePath("gibt-es-nicht");

    // Nothing remembered, no "Data": an existing fallback, else the documents folder (never
    // a folder that is not there, which the dialog would take for a file name).
    EXPECT_EQ(StartFolder("zolt", references), references);
    // A fallback that does not exist is never returned. The documents folder is used if it is a
    // directory, otherwise the home folder.
    EXPECT_EQ(StartFolder("zolt", missing),
              QFileInfo(documents).isDir() ? documents : QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(program.path("Data")));
    // Once Data exists in the program folder, it replaces a missing fallback.
    EXPECT_EQ(StartFolder("zolt", missing), program.path("Data"));

    // RememberFolder takes a file path and keeps the file's folder under the given kind.
    RememberFolder("zolt", measurements + "/lauf.zolt");
    RememberFolder("mref", references + "/ofen.mref");
    EXPECT_EQ(StartFolder("zolt", program.path("Data")), measurements);
    EXPECT_EQ(StartFolder("mref", program.path("Data")), references);
    // A kind that was never remembered gets the fallback.
    EXPECT_EQ(StartFolder("adef", program.path("Data")), program.path("Data"));

    // A remembered folder that has gone gives way to the fallback.
    ASSERT_TRUE(QDir(measurements).removeRecursively());
    EXPECT_EQ(StartFolder("zolt", program.path("Data")), program.path("Data"));
}
