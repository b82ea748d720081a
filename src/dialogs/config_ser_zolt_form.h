#pragma once

#include "devices/ser_config.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "Einstellungen ser. Zolt": the serial device's clock, setting its time, and the COM
// port. The work is TSerConfig's; the chosen port goes back to the caller.
class TConfigSerZoltForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigSerZoltForm(qint32 comPort, QWidget* parent = nullptr);
    ~TConfigSerZoltForm() override;

    // The port chosen in the list (1..6).
    int SelectedPort() const;

    void RefreshClock();
    // Double-click on the time: the time becomes editable.
    void StartTimeEdit();
    // The button beside the time edit.
    void ConfirmTime();
    // "Beenden": closes, after the discard question when the port was changed.
    void Finish();

    QLabel* lblSysTime;
    QLineEdit* edtSysTime;
    QPushButton* btnTimeOK;
    QLabel* lblSysDate;
    QComboBox* comboCOMPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QTimer* tmrTime;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PortChanged(int index);
    void ShowTimeLabel(const QString& text);

    TSerConfig FConfig;
};

// Runs the dialog; the chosen port when it was closed with "Übernehmen".
std::optional<int> ShowSerialConfig(qint32 comPort, QWidget* parent = nullptr);
