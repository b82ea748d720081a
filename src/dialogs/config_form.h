#pragma once

#include "settings/measurement_settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TGlobalVars;

// "Einstellungen": the measurement interval and duration, and the beep of the tolerance alarm.
// The texts convert through MeasurementSettings; only an apply changes the settings.
class TConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigForm(TGlobalVars& settings, QWidget* parent = nullptr);
    ~TConfigForm() override;

    MeasurementSettingsTexts Texts() const;
    // Takes the texts over into the settings; false (after the message, with the focus
    // on the field) when one is no number.
    bool Apply();
    bool HasChanges() const;

    // Closing with unapplied changes asks "Änderungen speichern?"; Cancel keeps the
    // dialog open, Yes applies (and stays open when that fails), No drops the changes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool MayClose();

    TGlobalVars& FSettings;
    QLineEdit* edtInterval;
    QLineEdit* edtDuration;
    QCheckBox* chkEnduring;
    QCheckBox* chkAlarmBeep;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
