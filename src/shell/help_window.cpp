/*
 * Keeps at most one help window. A guarded pointer holds it, Open creates it on first use and
 * reuses it afterwards, and the window deletes itself when closed, which clears the pointer. Its
 * position and size are loaded by object name when it is built and saved under that name when it
 * is destroyed.
 */
#include "shell/help_window.h"

#include "platform/gui/window_placement.h"
#include "platform/window_geometry.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// QPointer turns null when the window is deleted, so the next Open builds a new one.
QPointer<THelpWindow>& instance() {
    static QPointer<THelpWindow> window;
    return window;
}
} // namespace

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpForm"));
    // Closing deletes the window, which runs the destructor that saves its geometry.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("tbHelp"));
    // Web addresses go to the desktop's browser; the manual's own links stay here.
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    const WindowGeometry g = LoadWindowGeometry(objectName());
    PlaceWindow(this, g, QSize(g.width, g.height));
}

THelpWindow* THelpWindow::Instance() {
    return instance();
}

THelpWindow* THelpWindow::Open(QWidget* owner, const QString& file, const QString& anchor) {
    if (!instance()) instance() = new THelpWindow(owner);
    THelpWindow* w = instance();
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    w->browser_->setSource(url);
    // Asking for the same page again still jumps to the section.
    if (!anchor.isEmpty()) w->browser_->scrollToAnchor(anchor);
    w->setWindowTitle(w->browser_->documentTitle());
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

THelpWindow::~THelpWindow() {
    // Top is y and left is x, matching the parameter order of SaveWindowGeometry.
    SaveWindowGeometry(objectName(), y(), x(), width(), height());
}
