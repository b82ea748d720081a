#pragma once

#include "devices/device_preparation.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

// "Zolt-Trigger setzen": the start trigger of a memory measurement, a temperature or, for
// the serial model, a time of day. The dialog only returns the trigger; the caller
// writes it into the device.
class TTriggerZoltForm : public QDialog {
    Q_OBJECT
public:
    // `zoltType` 2 (serial) offers the time of day as well.
    explicit TTriggerZoltForm(quint8 zoltType, QWidget* parent = nullptr);
    ~TTriggerZoltForm() override;

    // What the entries amount to (kind None when they are empty or unusable).
    TTrigger Trigger() const;
    void accept() override;

    QRadioButton* rbTemp;
    QLineEdit* edtTemp;
    QRadioButton* rbTime;
    QLineEdit* edtTime;
};

// Runs the dialog: the trigger on OK, kind None when cancelled or unusable.
TTrigger ShowTriggerDialog(quint8 zoltType, QWidget* parent = nullptr);
