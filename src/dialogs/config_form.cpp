/*
 * Builds the measurement settings dialog: interval and duration fields, a continuous-measurement
 * box and an alarm-beep box. MeasurementSettings::Fill supplies the initial texts, Read turns the
 * edited texts into values or a refusal, and Store writes accepted values to the settings. Whether
 * the OK button is enabled is the dialog's record of unsaved changes. Closing through done or the
 * window's close goes through MayClose, which offers to save those changes.
 */
#include "dialogs/config_form.h"

#include "platform/dialogs.h"
#include "platform/gui/input_prompts.h"
#include "platform/gui/window_placement.h"
#include "platform/window_geometry.h"
#include "settings/global_vars.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TConfigForm::TConfigForm(TGlobalVars& settings, QWidget* parent)
    : QDialog(parent), FSettings(settings) {
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(tr("Einstellungen"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);

    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel(tr("Einstellungen:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 2);
    // No validator: one that swallows a letter turns "1e3" into 13 s without a word; the
    // apply refuses what is no number, and says which numbers are allowed.
    auto numberEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edtInterval = numberEdit("edtInterval");
    edtDuration = numberEdit("edtDuration");
    grid->addWidget(new QLabel(tr("Messintervall [s]:"), this), 1, 0);
    grid->addWidget(edtInterval, 1, 1);
    grid->addWidget(new QLabel(tr("Messdauer [s]:"), this), 2, 0);
    grid->addWidget(edtDuration, 2, 1);
    chkEnduring = new QCheckBox(tr("Dauermessung"), this);
    chkEnduring->setObjectName(QStringLiteral("chkEnduring"));
    grid->addWidget(chkEnduring, 3, 1);
    chkAlarmBeep = new QCheckBox(tr("Signalton bei Verlassen des Toleranzbands"), this);
    chkAlarmBeep->setObjectName(QStringLiteral("chkAlarmBeep"));
    grid->addWidget(chkAlarmBeep, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);

    btnOK = new QPushButton(tr("Übernehmen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Beenden"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the fields (next field, apply), never to a default button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);

    const MeasurementSettingsTexts t = MeasurementSettings::Fill(settings);
    edtInterval->setText(t.Interval);
    // IntervalEnabled from Fill decides whether the interval may be edited at all; Texts reports
    // that state back to Read.
    edtInterval->setEnabled(t.IntervalEnabled);
    edtDuration->setText(t.Duration);
    chkEnduring->setChecked(t.Enduring);
    // A continuous measurement has no duration, so the duration field is disabled while the box is
    // checked.
    edtDuration->setEnabled(!t.Enduring);
    chkAlarmBeep->setChecked(settings.AlarmBeep());
    // The fills above do not count as changes.
    btnOK->setEnabled(false);

    auto changed = [this] { btnOK->setEnabled(true); };
    // textEdited and clicked fire only for user input, never for the setText and setChecked calls
    // above.
    connect(edtInterval, &QLineEdit::textEdited, this, changed);
    connect(edtDuration, &QLineEdit::textEdited, this, changed);
    connect(chkEnduring, &QCheckBox::clicked, this, [this](bool checked) {
        edtDuration->setEnabled(!checked);
        btnOK->setEnabled(true);
    });
    connect(chkAlarmBeep, &QCheckBox::clicked, this, changed);
    // Enter in the interval field moves to the duration field, and Enter there applies.
    connect(edtInterval, &QLineEdit::returnPressed, this, [this] {
        edtDuration->setFocus();
        edtDuration->selectAll();
    });
    connect(edtDuration, &QLineEdit::returnPressed, this, [this] { Apply(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const WindowGeometry g = LoadWindowGeometry(objectName());
    PlaceWindow(this, g, QSize(std::min(g.width, 320), std::min(g.height, 220)));
}

TConfigForm::~TConfigForm() {
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

MeasurementSettingsTexts TConfigForm::Texts() const {
    return {edtInterval->text(), edtDuration->text(), chkEnduring->isChecked(),
            edtInterval->isEnabled()};
}

bool TConfigForm::HasChanges() const {
    return btnOK->isEnabled();
}

bool TConfigForm::Apply() {
    const auto read = MeasurementSettings::Read(Texts());
    // A refusal names the field at fault; ShowInvalidNumber shows the message at that edit, and
    // nothing is stored.
    if (const auto* refused = std::get_if<MeasurementSettings::Refusal>(&read)) {
        ShowInvalidNumber(refused->field == MeasurementSettings::Field::Interval ? edtInterval
                                                                                 : edtDuration,
                          refused->message);
        return false;
    }
    MeasurementSettings::Store(FSettings, std::get<MeasurementSettingsValues>(read));
    FSettings.SetAlarmBeep(chkAlarmBeep->isChecked());
    // Clearing the change flag marks the stored values as current.
    btnOK->setEnabled(false);
    return true;
}

bool TConfigForm::MayClose() {
    if (!HasChanges()) return true;
    // Yes closes only if the values pass Read; No closes and drops the edits; Cancel keeps the
    // dialog open.
    switch (dialogs().message(tr("Speichern"), tr("Änderungen speichern?"), Dialogs::Icon::Question,
                              Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Yes,
                              Dialogs::Owner::ActiveWindow)) {
    case Dialogs::Answer::Cancel:
        return false;
    case Dialogs::Answer::Yes:
        return Apply();
    default:
        return true;
    }
}

void TConfigForm::done(int result) {
    // Beenden, Escape and any accept or reject arrive here, so unsaved changes are offered for
    // saving before the dialog closes.
    if (MayClose()) QDialog::done(result);
}

void TConfigForm::closeEvent(QCloseEvent* event) {
    if (MayClose()) {
        // Asked already; done() must not ask again.
        btnOK->setEnabled(false);
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TConfigForm::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are dropped here, so QDialog never acts on them; the fields' returnPressed
    // handlers alone give Enter its meaning.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}
