#pragma once

#include "report/print_measurement.h"

#include <QDialog>

class QPushButton;

// "Druckoptionen": how to print. The answer is the button pressed, Cancel until then.
class TPrintLLForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintLLForm(QWidget* parent = nullptr);
    ~TPrintLLForm() override;
    PrintChoice Result() const { return FResult; }

private:
    QPushButton* AddButton(const char* name, const QString& caption, PrintChoice result);

    PrintChoice FResult = PrintChoice::Cancel;
};
