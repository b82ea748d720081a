/*
 * Opens a file through a replaceable hook, falling back to the desktop's associated program when
 * no hook is set.
 */
#include "platform/open_document.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const QString&)>& documentOpener() {
    // The hook is a function-local static, so it exists at first use whatever the order of static
    // initialisation.
    static std::function<bool(const QString&)> opener;
    return opener;
}
} // namespace

void OpenDocument(QObject*, const QString& fileName) {
    if (documentOpener())
        documentOpener()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void SetDocumentOpener(std::function<bool(const QString&)> opener) {
    documentOpener() = std::move(opener);
}
