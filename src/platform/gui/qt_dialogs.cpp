/*
 * Implements Dialogs with Qt's standard message box, input, file and colour dialogs. Message boxes
 * take their parent from the Owner value; the other dialogs open over the active window. File
 * dialogs start in a folder derived from the filter, pass a chosen path to RememberFolder, and
 * turn the selected filter text back into its index in the ";;"-separated list.
 */
#include "platform/gui/qt_dialogs.h"

#include "platform/recent_folders.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton toButton(Dialogs::Answer a) {
    switch (a) {
    case Dialogs::Answer::Ok:
        return QMessageBox::Ok;
    case Dialogs::Answer::Cancel:
        return QMessageBox::Cancel;
    case Dialogs::Answer::Yes:
        return QMessageBox::Yes;
    case Dialogs::Answer::No:
        return QMessageBox::No;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::NoButton;
}

// An unknown or empty selection counts as the first filter; for example "A (*.a);;B (*.b)" with "B
// (*.b)" chosen gives 1.
int filterIndexOf(const QString& filters, const QString& chosen) {
    const QStringList list = filters.split(QStringLiteral(";;"));
    const int i = static_cast<int>(list.indexOf(chosen));
    return i < 0 ? 0 : i;
}

// The dialog's start: the proposed name (only its file name, unless it is a whole path) in
// the folder remembered for the filter's kind of file.
QString startPath(const QString& filter, const QString& folder, const QString& proposed) {
    // An absolute proposed path is used unchanged, ignoring both the folder and the filter's kind.
    if (QDir::isAbsolutePath(proposed)) return proposed;
    const QString start = StartFolder(FolderKindOf(filter), folder);
    // With no name proposed, a trailing slash makes the start the folder itself.
    if (proposed.isEmpty()) return start + QLatin1Char('/');
    return QDir(start).filePath(proposed);
}
} // namespace

QWidget* QtDialogs::parentFor(Owner owner) const {
    switch (owner) {
    case Owner::MainWindow:
        // A main window that was never set or has been destroyed falls back to the active window.
        return mainWindow_ ? mainWindow_.data() : QApplication::activeWindow();
    case Owner::ActiveWindow:
        return QApplication::activeWindow();
    case Owner::None:
        // None gives a parentless box, attached to no window.
        return nullptr;
    }
    return nullptr;
}

Dialogs::Answer QtDialogs::message(const QString& caption, const QString& text, Icon icon,
                                   Buttons buttons, Answer defaultAnswer, Owner owner) {
    QMessageBox box(parentFor(owner));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok:
        set = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(set);
    box.setDefaultButton(toButton(defaultAnswer));
    // Escape gives the most cautious answer the box offers.
    if (set & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (set & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    // Cancel and any other result fall through to Answer::Cancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::inputText(const QString& caption, const QString& prompt,
                                            const QString& initial, bool masked) {
    bool ok = false;
    // masked switches the line edit to password echo; ok is false when the user cancels, which
    // becomes an empty optional.
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                              masked ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<Dialogs::FileChoice> QtDialogs::openFile(const QString& caption,
                                                       const QString& filter, const QString& folder,
                                                       const QString& proposed) {
    QString selected;
    // Qt fills selected with the text of the filter the user ended on.
    const QString path =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), caption,
                                     startPath(filter, folder, proposed), filter, &selected);
    // An empty path means the dialog was cancelled; nothing is remembered then.
    if (path.isEmpty()) return std::nullopt;
    RememberFolder(FolderKindOf(filter), path);
    return FileChoice{path, filterIndexOf(filter, selected)};
}

std::optional<Dialogs::FileChoice> QtDialogs::saveFile(const QString& caption,
                                                       const QString& filter, const QString& folder,
                                                       const QString& proposed, int filterIndex) {
    const QStringList filters = filter.split(QStringLiteral(";;"));
    // value() yields an empty string for an index outside the list instead of failing.
    QString selected = filters.value(filterIndex);
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), caption,
                                     startPath(filter, folder, proposed), filter, &selected);
    if (path.isEmpty()) return std::nullopt;
    RememberFolder(FolderKindOf(filter), path);
    // The index comes from the filter finally selected, which may differ from the one passed in.
    return FileChoice{path, filterIndexOf(filter, selected)};
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial) {
    const QColor c = QColorDialog::getColor(initial, QApplication::activeWindow());
    // Cancelling returns an invalid colour, reported as no choice.
    if (!c.isValid()) return std::nullopt;
    return c;
}
