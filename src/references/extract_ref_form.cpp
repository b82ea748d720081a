/*
 * A tool dialog that asks for a channel and a default tolerance in °C for extracting a reference.
 * Accept parses the tolerance in the user's locale and checks it with
 * TReferenzInfo::ToleranceTenths before the dialog closes. After that, the caller reads the
 * choices with Channel and DeltaText. The window's geometry is loaded in the constructor and saved
 * in the destructor.
 */
#include "references/extract_ref_form.h"

#include "model/referenz_info.h"
#include "model/value_ranges.h"
#include "platform/gui/input_prompts.h"
#include "platform/gui/window_placement.h"
#include "platform/number_input.h"
#include "platform/window_geometry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

TExtractRefForm::TExtractRefForm(const QStringList& channelNames, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExtractRefForm"));
    setWindowTitle(tr("Referenz extrahieren"));
    setWindowFlag(Qt::Tool);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Bitte Kanal auswählen:")), 0, 0, 1, 2);
    comboChannel = new QComboBox(this);
    comboChannel->setObjectName(QStringLiteral("comboChannel"));
    comboChannel->addItems(channelNames);
    // With no channels the combo has no selection, and Channel() returns -1.
    comboChannel->setCurrentIndex(channelNames.isEmpty() ? -1 : 0);
    grid->addWidget(comboChannel, 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Bitte Standard-Toleranz auswählen:")), 2, 0, 1, 2);
    // Defaults to 5.0 in the locale's form, for example "5,0" in a German locale.
    edtDelta = new QLineEdit(QLocale().toString(5.0, 'f', 1), this);
    edtDelta->setObjectName(QStringLiteral("edtDelta"));
    // No typing filter, which would turn "1e3" into 13 °C without a word; OK checks the
    // number and says the allowed range.
    grid->addWidget(edtDelta, 3, 0);
    grid->addWidget(new QLabel(tr("°C")), 3, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("Übernehmen"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(tr("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    grid->addWidget(buttons, 4, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &TExtractRefForm::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The tolerance field comes first in the tab order and has the focus when the dialog opens.
    setTabOrder(edtDelta, comboChannel);
    edtDelta->setFocus();

    const WindowGeometry g = LoadWindowGeometry(objectName());
    // A stored size larger than 400×220 is capped.
    PlaceWindow(this, g, QSize(std::min(g.width, 400), std::min(g.height, 220)));
}

TExtractRefForm::~TExtractRefForm() {
    // SaveWindowGeometry takes y before x.
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

int TExtractRefForm::Channel() const {
    return comboChannel->currentIndex();
}

QString TExtractRefForm::DeltaText() const {
    return edtDelta->text();
}

void TExtractRefForm::Accept() {
    bool ok = false;
    const double degrees = QLocale().toDouble(edtDelta->text(), &ok);
    // A text that does not parse and a tolerance out of range both get the refusal with the
    // allowed range. The dialog then stays open.
    if (!ok || !TReferenzInfo::ToleranceTenths(degrees)) {
        ShowInvalidNumber(edtDelta,
                          NumberInput::RefusedText(edtDelta->text(), ValueRanges::Tolerance()));
        return;
    }
    accept();
}

void TExtractRefForm::keyPressEvent(QKeyEvent* event) {
    // Enter in the tolerance field goes through Accept, so it is checked just as the button click
    // is. All other keys get the dialog's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && edtDelta->hasFocus()) {
        Accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
