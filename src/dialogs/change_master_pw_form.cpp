/*
 * Builds a fixed-size tool dialog with three masked password fields: the old password, the new
 * one, and its confirmation. Clicking OK hands the three texts to MasterPassword::Change. One
 * HashMaskStyle instance masks all three fields. The window position is read from and written back
 * to the stored geometry under the dialog's object name.
 */
#include "dialogs/change_master_pw_form.h"

#include "access/master_password.h"
#include "platform/gui/window_placement.h"
#include "platform/window_geometry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Password fields show '#' for every character typed.
class HashMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '#';
        // A delay of 0 masks each character at once instead of briefly showing the last one typed.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

TChangeMasterPWForm::TChangeMasterPWForm(TGlobalVars& settings, QWidget* parent)
    : QDialog(parent), FSettings(settings) {
    setObjectName(QStringLiteral("ChangeMasterPWForm"));
    setWindowTitle(tr("Hauptpasswort ändern"));
    setWindowFlag(Qt::Tool);

    // One style instance serves all three edits; parenting it to the dialog ties its lifetime to
    // the dialog rather than to any single edit.
    auto* style = new HashMaskStyle;
    style->setParent(this);
    auto* layout = new QVBoxLayout(this);
    // Adds a label, a password edit and 8 pixels of spacing, in that order, and returns the edit
    // so the caller can keep it.
    auto field = [this, layout, style](const char* name, const QString& label) {
        layout->addWidget(new QLabel(label, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        e->setStyle(style);
        layout->addWidget(e);
        layout->addSpacing(8);
        return e;
    };
    edtPWOld = field("edtPWOld", tr("Bitte altes Passwort eingeben:"));
    edtPWNew = field("edtPWNew", tr("Bitte neues Passwort eingeben:"));
    edtPWNew2 = field("edtPWNew2", tr("Bitte neues Passwort bestätigen:"));
    layout->addStretch();

    auto* ok = new QPushButton(tr("Übernehmen"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TChangeMasterPWForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const WindowGeometry g = LoadWindowGeometry(objectName());
    PlaceWindow(this, g, QSize(300, 280));
    // Fixing the size after placement means only the stored position takes effect; any stored
    // width or height gives way to 300 x 280.
    setFixedSize(300, 280);
}

TChangeMasterPWForm::~TChangeMasterPWForm() {
    // Runs on destruction, so the position is saved whichever button or key closed the dialog.
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

void TChangeMasterPWForm::Accept() {
    // Any outcome other than Changed leaves the dialog open with the fields as typed.
    if (MasterPassword::Change(FSettings, edtPWOld->text(), edtPWNew->text(), edtPWNew2->text()) ==
        MasterPassword::Outcome::Changed)
        accept();
}
