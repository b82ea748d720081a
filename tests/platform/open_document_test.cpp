/*
 * Checks that OpenDocument hands the path to whatever opener SetDocumentOpener installed, and then
 * resets the opener with an empty one.
 */
#include "platform/open_document.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

TEST(OpenDocument, GoesThroughTheReplaceableOpener) {
    QString opened;
    SetDocumentOpener([&](const QString& f) {
        opened = f;
        return true;
    });
    OpenDocument(nullptr, "/tmp/x.xls");
    SetDocumentOpener({});
    EXPECT_EQ(opened, "/tmp/x.xls");
}
