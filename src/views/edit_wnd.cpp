/*
 * Builds and runs a modal plain-text editor. TEditWndForm is the bare window: a text field, a
 * Wordwrap menu item, and OK and Cancel buttons. TEditWnd holds the settings and the text, and
 * Execute copies them onto a fresh form on the stack each time it is called. Execute fills the
 * field from the file named by SetLoadFromFile when that file exists, else from Lines; it shows
 * the form, or hands it to the runner set by SetRunner, and on confirmation writes the text back
 * into Lines. With AutoSaveFile it then stores Lines in Windows-1252, asking for a file name when
 * none is set, and the owner's callbacks hear of cancel, the coming save (with a veto), commit and
 * destruction.
 */
#include "views/edit_wnd.h"

#include "platform/dialogs.h"
#include "platform/win1252.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The component speaks its own language, whatever the program's is.
QString Say(TEditWnd::TLanguage language, const char* german, const char* english) {
    // Only dlEnglish picks the English text; dlGerman and dlNone both give the German one, which
    // is what the error messages show with dlNone.
    return QString::fromUtf8(language == TEditWnd::dlEnglish ? english : german);
}
} // namespace

TEditWndForm::TEditWndForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("EditWndForm"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the text field reaches the window's edges; the button bar below has a fixed
    // height of 60 pixels, and the field takes all the rest through its stretch of 1.
    layout->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Memo, 1);
    auto* panel = new QWidget(this);
    panel->setFixedHeight(60);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    OKButton = new QPushButton(panel);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setMinimumSize(100, 25);
    // Without auto-default, neither button becomes the dialog's default, so pressing Enter on a
    // focused button does not click it.
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(panel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setMinimumSize(100, 25);
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OKButton);
    buttons->addSpacing(15);
    buttons->addWidget(CancelButton);
    layout->addWidget(panel);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The wrap action is checked from the start, matching the text field's own default of wrapping
    // at the widget width; it is connected only afterwards, and toggled fires only on a change.
    MenuWW = new QAction(QStringLiteral("Wordwrap"), this);
    MenuWW->setObjectName(QStringLiteral("MenuWW"));
    MenuWW->setCheckable(true);
    MenuWW->setChecked(true);
    connect(MenuWW, &QAction::toggled, this, [this](bool on) {
        Memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A fresh standard menu is built for each request and deleted once exec returns; MenuWW
        // belongs to the form, so deleting the menu leaves the action alive for the next time.
        QMenu* menu = Memo->createStandardContextMenu();
        menu->addSeparator();
        menu->addAction(MenuWW);
        menu->exec(Memo->viewport()->mapToGlobal(pos));
        delete menu;
    });
}

void TEditWndForm::keyPressEvent(QKeyEvent* event) {
    // Escape is always taken here, so QDialog never rejects on its own: with AllowEsc it goes
    // through the Cancel button, otherwise the key does nothing and the window stays open.
    if (event->key() == Qt::Key_Escape) {
        if (AllowEsc) CancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TEditWnd::TEditWnd(QObject* owner)
    : QObject(owner), Color(QApplication::palette().color(QPalette::Base)),
      Font(QApplication::font()) {}

TEditWnd::~TEditWnd() {
    // Runs while every member is still intact, so the callback can still read Lines or the path.
    if (OnDestroy) OnDestroy(*this);
}

void TEditWnd::SetLoadFromFile(const QString& path) {
    // With no file there is nothing to write, so an empty path also turns AutoSaveFile off.
    if (path.isEmpty()) {
        loadFromFile_.clear();
        AutoSaveFile = false;
        return;
    }
    if (QFileInfo::exists(path)) {
        loadFromFile_ = path;
        return;
    }
    // With dlNone nothing is asked, and the path stays as it was before this call.
    if (Language == dlNone) return;
    const Dialogs::Answer answer = dialogs().message(
        Say(Language, "Datei nicht gefunden", "File not found"),
        Say(Language, "TEditWnd: Die gewählte Datei [%1] existiert nicht! Trotzdem fortfahren?",
            "TEditWnd: The selected file [%1] does not exist! Continue anyway?")
            .arg(path),
        Dialogs::Icon::Warning, Dialogs::Buttons::YesNo, Dialogs::Answer::Yes,
        Dialogs::Owner::None);
    // Any answer other than an explicit No (Yes is the default) takes the missing path; Execute
    // then starts from Lines, and saving creates the file.
    if (answer != Dialogs::Answer::No) loadFromFile_ = path;
}

bool TEditWnd::Execute(QWidget* parent) {
    // The form lives only for this call, so every property set on TEditWnd since the last call
    // takes effect here.
    TEditWndForm form(parent);
    form.resize(width_, height_);
    // Placement::Default leaves the position to the window system. Centering uses the parent's
    // screen when there is a parent: a 640 by 480 window on an available area centred at (960,
    // 520) gets its top-left corner at (640, 280).
    if (Position == Placement::Designed) {
        form.move(Left, Top);
    } else if (Position == Placement::CenterScreen) {
        if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - QPoint(width_ / 2, height_ / 2));
    }
    form.AllowEsc = AllowESC;
    form.setWindowTitle(loadFromFile_.isEmpty()
                            ? Caption
                            : Caption + QStringLiteral(" [") + loadFromFile_ + QLatin1Char(']'));
    form.Memo->setFont(Font);
    QPalette palette = form.Memo->palette();
    palette.setColor(QPalette::Base, Color);
    form.Memo->setPalette(palette);
    // A file that does not exist yet starts from Lines (empty unless the owner filled it
    // or an earlier edit did), so nothing typed before is lost.
    if (loadFromFile_.isEmpty() || !QFileInfo::exists(loadFromFile_)) {
        form.Memo->setPlainText(Lines.join(QLatin1Char('\n')));
    } else {
        QFile file(loadFromFile_);
        // A file that exists but cannot be opened ends the call before the window appears,
        // returning false without calling OnCancel.
        if (!file.open(QIODevice::ReadOnly)) {
            dialogs().error(Say(Language, "Die Datei \"%1\" kann nicht gelesen werden: %2",
                                "The file \"%1\" cannot be read: %2")
                                .arg(loadFromFile_, file.errorString()));
            return false;
        }
        form.Memo->setPlainText(LinesFromWin1252(file.readAll()).join(QLatin1Char('\n')));
    }
    // Each scroll bar is either always on or always off, never shown only when needed.
    form.Memo->setVerticalScrollBarPolicy(ScrollBarStyle == ScrollBars::Vertical ||
                                                  ScrollBarStyle == ScrollBars::Both
                                              ? Qt::ScrollBarAlwaysOn
                                              : Qt::ScrollBarAlwaysOff);
    form.Memo->setHorizontalScrollBarPolicy(ScrollBarStyle == ScrollBars::Horizontal ||
                                                    ScrollBarStyle == ScrollBars::Both
                                                ? Qt::ScrollBarAlwaysOn
                                                : Qt::ScrollBarAlwaysOff);
    // With dlNone, the button and menu texts stay as the form set them: the buttons then carry
    // only their icons, and the menu item keeps "Wordwrap".
    if (Language != dlNone) {
        form.OKButton->setText(AutoSaveFile ? Say(Language, "&Speichern", "&Save")
                                            : QStringLiteral("&OK"));
        form.CancelButton->setText(Say(Language, "&Abbrechen", "&Cancel"));
        form.MenuWW->setText(Say(Language, "&Zeilen umbrechen", "&Wordwrap"));
    }
    if (!Sizeable) form.setFixedSize(width_, height_);
    const QStyle* style = form.style();
    form.CancelButton->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    form.OKButton->setIcon(style->standardIcon(AutoSaveFile ? QStyle::SP_DialogSaveButton
                                                            : QStyle::SP_DialogOkButton));

    for (;;) {
        // After a refused Windows-1252 question the same form is shown again, so the text is still
        // as typed.
        const int result = runner_ ? runner_(form) : form.exec();
        if (result != QDialog::Accepted) {
            if (OnCancel) OnCancel(*this);
            return false;
        }
        // Lines takes the edited text before saving is decided, so even when the save below fails,
        // Lines already holds it.
        Lines = SplitTextLines(form.Memo->toPlainText());
        if (!AutoSaveFile) break;
        // The file keeps Windows-1252: what it lacks is named, and "Abbrechen" goes back to
        // the text as typed.
        const QStringList lacking = Win1252Lacks(Lines.join(QLatin1Char('\n')));
        // Text that Windows-1252 can hold in full is saved without a question.
        if (lacking.isEmpty()) break;
        const QString question =
            Say(Language,
                "Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind darin "
                "nicht enthalten und werden zu „?“: %1\nTrotzdem speichern?",
                "The file keeps texts in the Windows-1252 character set. These characters are not "
                "in it and become \"?\": %1\nSave all the same?")
                .arg(lacking.join(QStringLiteral(" ")));
        // Cancel is the default answer and loops back to the editor; Ok saves, with the lacking
        // characters turned into "?".
        if (dialogs().message(Say(Language, "Bestätigen", "Confirm"), question,
                              Dialogs::Icon::Warning, Dialogs::Buttons::OkCancel,
                              Dialogs::Answer::Cancel,
                              Dialogs::Owner::ActiveWindow) == Dialogs::Answer::Ok)
            break;
    }
    if (AutoSaveFile) {
        QString target = loadFromFile_;
        // With no file set earlier, a save dialog asks for one; a name without a suffix gets
        // ".txt", so "users" becomes "users.txt".
        if (target.isEmpty()) {
            const auto chosen = dialogs().saveFile(
                Caption,
                Say(Language,
                    "Alle Dateien (*);;Batchdateien (*.bat);;Konfigurationsdateien (*.cfg);;"
                    "Initialisierungsdateien (*.ini);;Textdateien (*.txt)",
                    "All files (*);;Batch files (*.bat);;Configuration files (*.cfg);;"
                    "Initialisation files (*.ini);;Text files (*.txt)"),
                QString(), QString(), 4);
            if (chosen) {
                target = chosen->path;
                if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".txt");
            }
        }
        // A cancelled save dialog leaves the target empty. OnSaveFile still runs, with canSave
        // false, and nothing is written, yet the call goes on to OnCommit and returns true.
        bool canSave = !target.isEmpty();
        if (OnSaveFile) OnSaveFile(*this, target, canSave);
        if (!target.isEmpty() && canSave) {
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves the old file as it was.
            QSaveFile file(target);
            const QByteArray bytes = LinesToWin1252(Lines);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit()) {
                dialogs().error(Say(Language, "Die Datei \"%1\" kann nicht geschrieben werden: %2",
                                    "The file \"%1\" cannot be written: %2")
                                    .arg(target, file.errorString()));
                // A failed write returns false before OnCommit, although Lines already holds the
                // new text.
                return false;
            }
        }
    }
    if (OnCommit) OnCommit(*this);
    return true;
}
