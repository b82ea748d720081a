/*
 * Runs a tool dialog around a TSerConfig built from the caller's port. A label shows the serial
 * device's clock, read again every ten seconds unless a command is running or the measurement
 * holds the port. Double-clicking the time swaps the label for a masked edit and a confirm button
 * and stops the timer; ConfirmTime hands the text to TSerConfig, then swaps back and restarts the
 * timer. Picking a port asks TSerConfig to select it and enables "Übernehmen" only when that
 * succeeds, and ShowSerialConfig returns the list's port number after an accepted exec. The
 * window's position and size are loaded and saved under its object name.
 */
#include "dialogs/config_ser_zolt_form.h"

#include "platform/dialogs.h"
#include "platform/gui/input_prompts.h"
#include "platform/locale_text.h"
#include "platform/window_geometry.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

TConfigSerZoltForm::TConfigSerZoltForm(qint32 comPort, QWidget* parent)
    : QDialog(parent), FConfig(comPort) {
    setObjectName(QStringLiteral("ConfigSerZoltForm"));
    setWindowTitle(tr("Einstellungen ser. Zolt "));
    setWindowFlag(Qt::Tool);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Systemzeit:"), this), 0, 0);
    lblSysTime = new QLabel(this);
    lblSysTime->setObjectName(QStringLiteral("lblSysTime"));
    lblSysTime->setToolTip(tr("Doppelklick zum Bearbeiten"));
    // The dialog filters the label's events, so a double-click on the time can open the edit (see
    // eventFilter).
    lblSysTime->installEventFilter(this);
    edtSysTime = new QLineEdit(this);
    edtSysTime->setObjectName(QStringLiteral("edtSysTime"));
    // Two digits each for hours, minutes and seconds; blanks show as underscores.
    edtSysTime->setInputMask(QStringLiteral("99:99:99;_"));
    edtSysTime->hide();
    btnTimeOK = new QPushButton(this);
    btnTimeOK->setObjectName(QStringLiteral("btnTimeOK"));
    btnTimeOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnTimeOK->setAutoDefault(false);
    btnTimeOK->hide();
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(lblSysTime);
    timeRow->addWidget(edtSysTime);
    timeRow->addWidget(btnTimeOK);
    timeRow->addStretch();
    grid->addLayout(timeRow, 0, 1);
    grid->addWidget(new QLabel(tr("Systemdatum:"), this), 1, 0);
    lblSysDate = new QLabel(this);
    lblSysDate->setObjectName(QStringLiteral("lblSysDate"));
    grid->addWidget(lblSysDate, 1, 1);
    layout->addLayout(grid);

    layout->addSpacing(8);
    layout->addWidget(new QLabel(tr("COM Einstellungen:"), this));
    auto* portRow = new QHBoxLayout;
    auto* label6 = new QLabel(tr("Port:"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    portRow->addWidget(label6);
    comboCOMPort = new QComboBox(this);
    comboCOMPort->setObjectName(QStringLiteral("comboCOMPort"));
    // Entries are COM1..COM6 at indexes 0..5, so index plus one is the port number used by
    // SelectedPort and PortChanged.
    for (int n = 1; n <= 6; ++n)
        comboCOMPort->addItem(QStringLiteral("COM%1").arg(n));
    comboCOMPort->setMaxVisibleItems(6);
    portRow->addWidget(comboCOMPort);
    portRow->addStretch();
    layout->addLayout(portRow);
    layout->addStretch();

    btnOK = new QPushButton(tr("Übernehmen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(tr("Beenden"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    tmrTime = new QTimer(this);
    tmrTime->setObjectName(QStringLiteral("tmrTime"));
    // Ten seconds between clock reads.
    tmrTime->setInterval(10000);

    // Set before the signal is connected, so showing the caller's port neither calls PortChanged
    // nor enables "Übernehmen".
    comboCOMPort->setCurrentIndex(FConfig.SelectedPort() - 1);
    connect(comboCOMPort, &QComboBox::currentIndexChanged, this, &TConfigSerZoltForm::PortChanged);
    connect(btnTimeOK, &QPushButton::clicked, this, &TConfigSerZoltForm::ConfirmTime);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TConfigSerZoltForm::Finish);
    connect(tmrTime, &QTimer::timeout, this, &TConfigSerZoltForm::RefreshClock);

    // Fills the labels now instead of after the first ten-second tick.
    RefreshClock();
    // Stays off until a port change that SelectPort accepts; Finish uses this state to tell
    // whether anything would be lost.
    btnOK->setEnabled(false);
    tmrTime->start();

    const WindowGeometry g = LoadWindowGeometry(objectName());
    // The layout's own size, at least 300 pixels wide.
    const QSize least = sizeHint().expandedTo(QSize(300, 0));
    // Nothing stored yet reads as the defaults of a main window: then the dialog's own size.
    const WindowGeometry none;
    if (g.width == none.width && g.height == none.height && g.left == none.left &&
        g.top == none.top) {
        resize(least);
    } else {
        move(g.left, g.top);
        // A stored size smaller than the layout needs is grown to fit; the stored position is used
        // as is.
        resize(QSize(g.width, g.height).expandedTo(least));
    }
}

TConfigSerZoltForm::~TConfigSerZoltForm() {
    // Passes top before left, the order the geometry functions take here, under the same object
    // name the constructor loaded.
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

int TConfigSerZoltForm::SelectedPort() const {
    // Index 0..5 gives port 1..6.
    return comboCOMPort->currentIndex() + 1;
}

void TConfigSerZoltForm::RefreshClock() {
    // The clock timer may fire while a command runs; the next tick shows the clock.
    if (FConfig.Device().IsBusy()) return;
    // The port is the measurement's: a command would only find it taken.
    if (FConfig.PortInUse()) {
        lblSysTime->setText(
            tr("%1 wird von der laufenden Messung benutzt").arg(FConfig.Device().PortName));
        lblSysDate->clear();
        return;
    }
    // Read from the device through TSerConfig; the date uses the locale's short format, the time
    // LongTimeText.
    const QDateTime clock = FConfig.ReadClock();
    lblSysTime->setText(LongTimeText(clock.time()));
    lblSysDate->setText(QLocale().toString(clock.date(), QLocale::ShortFormat));
}

void TConfigSerZoltForm::StartTimeEdit() {
    // Editing is refused while the measurement holds the port, the same case RefreshClock shows in
    // the label.
    if (FConfig.PortInUse()) {
        dialogs().info(tr("Die Schnittstelle %1 wird von der laufenden Messung benutzt. Stoppen "
                          "Sie zuerst die Messung, um die Uhr des Zolt zu stellen.")
                           .arg(FConfig.Device().PortName),
                       Dialogs::Owner::ActiveWindow);
        return;
    }
    // Stopped so a tick cannot overwrite the label while it is hidden and its text is being
    // edited; ShowTimeLabel restarts it.
    tmrTime->stop();
    // Starts from the displayed time; the input mask keeps only digits in its three fields.
    edtSysTime->setText(lblSysTime->text());
    lblSysTime->hide();
    edtSysTime->show();
    btnTimeOK->show();
    edtSysTime->setFocus();
}

// Shared end of an edit: the label comes back with the given text and the clock timer runs again.
void TConfigSerZoltForm::ShowTimeLabel(const QString& text) {
    lblSysTime->setText(text);
    edtSysTime->hide();
    btnTimeOK->hide();
    lblSysTime->show();
    tmrTime->start();
}

void TConfigSerZoltForm::ConfirmTime() {
    // SetTime refusing the text means it is no valid time; the edit stays open with the text
    // selected for retyping.
    if (!FConfig.SetTime(edtSysTime->text())) {
        dialogs().message(tr("Fehler"), tr("Ungültige Zeit eingegeben."), Dialogs::Icon::Error,
                          Dialogs::Buttons::Ok, Dialogs::Answer::Ok, Dialogs::Owner::ActiveWindow);
        edtSysTime->selectAll();
        edtSysTime->setFocus();
        return;
    }
    if (!FConfig.LastTimeConfirmed()) {
        // The label goes back to what the device says, not what was typed.
        dialogs().error(tr("Das Zolt hat die neue Uhrzeit nicht bestätigt."));
        ShowTimeLabel(LongTimeText(FConfig.ReadClock().time()));
        return;
    }
    // Confirmed: the typed time stays shown until the next tick reads the device again.
    ShowTimeLabel(edtSysTime->text());
}

void TConfigSerZoltForm::PortChanged(int index) {
    // index + 1 is the port number (index 2 gives COM3); "Übernehmen" is enabled only when
    // SelectPort accepts it, and a refused port disables it again.
    btnOK->setEnabled(FConfig.SelectPort(index + 1));
    // The clock is read again, now through the newly selected port.
    RefreshClock();
}

void TConfigSerZoltForm::Finish() {
    // An enabled "Übernehmen" means a changed port; when ConfirmDiscardChanges returns true the
    // dialog stays open, otherwise it is rejected and the change is dropped.
    if (btnOK->isEnabled() && ConfirmDiscardChanges()) return;
    reject();
}

bool TConfigSerZoltForm::eventFilter(QObject* watched, QEvent* event) {
    // Consumed, so the label gets no double-click of its own; all other events take the usual
    // path.
    if (watched == lblSysTime && event->type() == QEvent::MouseButtonDblClick) {
        StartTimeEdit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<int> ShowSerialConfig(qint32 comPort, QWidget* parent) {
    // Built on the stack: its destructor saves the geometry when the function returns.
    TConfigSerZoltForm form(comPort, parent);
    // Any close other than "Übernehmen", whether "Beenden", Esc or the title bar, gives no port.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.SelectedPort();
}
