#pragma once

#include <QDialog>

class QLineEdit;
class TGlobalVars;

// "Hauptpasswort ändern": the old master password and the new one twice, masked with '#'.
// The checks and the storing are MasterPassword::Change's.
class TChangeMasterPWForm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeMasterPWForm(TGlobalVars& settings, QWidget* parent = nullptr);
    ~TChangeMasterPWForm() override;

    // OK: closes the dialog once the master password has been changed.
    void Accept();

    QLineEdit* oldEdit() const { return edtPWOld; }
    QLineEdit* newEdit() const { return edtPWNew; }
    QLineEdit* confirmEdit() const { return edtPWNew2; }

private:
    TGlobalVars& FSettings;
    QLineEdit* edtPWOld;
    QLineEdit* edtPWNew;
    QLineEdit* edtPWNew2;
};
