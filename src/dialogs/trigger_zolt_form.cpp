/*
 * Builds a dialog for choosing a start trigger: a temperature entry, chosen by default with 40,
 * and for zoltType 2 a masked time-of-day entry prefilled with the current time. Both Trigger and
 * accept pass the radio choice and both texts to TriggerFromEntries. accept also asks for the
 * refusal text and, when there is one, shows it at the temperature field and keeps the dialog
 * open. ShowTriggerDialog runs the dialog modally and reads the trigger after an accept.
 */
#include "dialogs/trigger_zolt_form.h"

#include "platform/gui/input_prompts.h"
#include "platform/window_geometry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

TTriggerZoltForm::TTriggerZoltForm(quint8 zoltType, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TriggerZoltForm"));
    setWindowTitle(tr("Zolt-Trigger setzen"));

    auto* layout = new QVBoxLayout(this);
    auto* lblTrigger = new QLabel(tr("Start-Trigger:"), this);
    lblTrigger->setObjectName(QStringLiteral("lblTrigger"));
    layout->addWidget(lblTrigger);

    auto* grid = new QGridLayout;
    rbTemp = new QRadioButton(tr("Temperatur"), this);
    rbTemp->setObjectName(QStringLiteral("rbTemp"));
    // Temperature is preselected, so with the time row hidden it is the only possible choice.
    rbTemp->setChecked(true);
    edtTemp = new QLineEdit(QStringLiteral("40"), this);
    edtTemp->setObjectName(QStringLiteral("edtTemp"));
    // No typing filter: a swallowed letter would change the number without a word ("4e2"
    // would be 42 °C); OK refuses what is no whole number of the range and says so.
    grid->addWidget(rbTemp, 0, 0);
    grid->addWidget(edtTemp, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("°C"), this), 0, 2);

    rbTime = new QRadioButton(tr("Uhrzeit"), this);
    rbTime->setObjectName(QStringLiteral("rbTime"));
    edtTime = new QLineEdit(this);
    edtTime->setObjectName(QStringLiteral("edtTime"));
    // Digits only in hh:mm:ss, with underscores for blanks; the prefill below uses the same form.
    edtTime->setInputMask(QStringLiteral("99:99:99;_"));
    edtTime->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    grid->addWidget(rbTime, 1, 0);
    grid->addWidget(edtTime, 1, 1);
    // Only the serial model can start at a time of day.
    rbTime->setVisible(zoltType == 2);
    edtTime->setVisible(zoltType == 2);
    layout->addLayout(grid);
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
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    const WindowGeometry g = LoadWindowGeometry(objectName());
    move(g.left, g.top);
    // Fixed at the layout's size, at least 260 pixels wide; only the position is restored.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

TTriggerZoltForm::~TTriggerZoltForm() {
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

TTrigger TTriggerZoltForm::Trigger() const {
    // Reads the time text even when the time row is hidden; the radio state decides which entry
    // counts.
    return TriggerFromEntries(rbTemp->isChecked(), edtTemp->text(), edtTime->text());
}

void TTriggerZoltForm::accept() {
    // A temperature the logger cannot hold keeps the dialog open and says what it takes.
    QString refused;
    // The same conversion as Trigger(), run here only for the refusal text it writes; its result
    // is dropped.
    TriggerFromEntries(rbTemp->isChecked(), edtTemp->text(), edtTime->text(), &refused);
    if (!refused.isEmpty()) {
        // The refusal is shown at the temperature field, and the dialog stays up for a new try.
        ShowInvalidNumber(edtTemp, refused);
        return;
    }
    QDialog::accept();
}

TTrigger ShowTriggerDialog(quint8 zoltType, QWidget* parent) {
    TTriggerZoltForm form(zoltType, parent);
    // Cancel, Esc or closing the window gives a default-built trigger; the form is destroyed on
    // return, which saves its geometry.
    if (form.exec() != QDialog::Accepted) return {};
    return form.Trigger();
}
