/*
 * Sends messages to an installed box or, while none is installed, to a console fallback on stderr.
 * setMessageBox returns the previous box so a caller can restore it; installing null returns to
 * the console.
 */
#include "driver/message_box.h"

#include <cstdio>

namespace zolt3 {

namespace {
ConsoleMessageBox consoleBox;
MessageBox* installed = nullptr;
} // namespace

void ConsoleMessageBox::show(const QString& caption, const QString& text) {
    const QByteArray line = (caption + QStringLiteral(": ") + text.trimmed()).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

// The console cannot ask, so the question is printed and answered as Cancel.
bool ConsoleMessageBox::confirm(const QString& caption, const QString& text) {
    show(caption, text);
    return false;
}

MessageBox& messageBox() {
    return installed ? *installed : consoleBox;
}

MessageBox* setMessageBox(MessageBox* box) {
    MessageBox* previous = installed;
    installed = box;
    return previous;
}

} // namespace zolt3
