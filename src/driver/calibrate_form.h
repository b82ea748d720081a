#pragma once

#include "driver/calibration.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace zolt3 {

// "ZoltDLL Debugwindow": the library's messages to the device and its replies while the
// window is open. "Clear" empties the log; "Line" adds a dividing line with the time, to
// mark the moment before the next step tried.
class TDebugForm : public QWidget {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* parent = nullptr);
    void Append(const QString& line);
    void Clear();
    void Line();

    QPlainTextEdit* DebugMemo;
};

// The adjustment dialog; its logic is Calibration's.
class TCalibrateForm : public QDialog {
    Q_OBJECT
public:
    explicit TCalibrateForm(DeviceFunctions& device, QWidget* parent = nullptr);

    // Language and grid labels for the next showing (Calibrate's argument 1: English).
    void set_window_language(bool english);
    Calibration& Logic() { return FLogic; }
    void ShowGrid();
    TDebugForm* DebugForm() const { return FDebug; }
    void OpenDebugForm();

    void imessClick();
    void LesenClick();
    void ResetClick();
    void Kalib_LoClick();
    void Kalib_HiClick();
    void KanalNrChange();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* KanalNr;
    QToolButton* UpDown1Up;
    QToolButton* UpDown1Down;
    QPushButton* Kalib_Lo;
    QLineEdit* LoTemp;
    QPushButton* Kalib_Hi;
    QLineEdit* HiTemp;
    QCheckBox* Autoinc;
    QGroupBox* GroupBox3;
    QPushButton* imess;
    QLineEdit* Interntemp;
    QGroupBox* GroupBox2;
    QPushButton* Lesen;
    QPushButton* Reset;
    QPushButton* btnDebug;
    QTableWidget* KalibGrid;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Step(int delta);
    void ApplyOutcome(const Calibration::Outcome& outcome);

    Calibration FLogic;
    QPointer<TDebugForm> FDebug;
    bool FSettling = false;
};

// The log line sink of the open debug window (none when it is closed).
void AppendToDebugForm(DeviceFunctions::TraceDirection direction, const std::uint8_t* bytes,
                       std::size_t count);
// The dialog of the library, created at the first call; nullptr without a QApplication.
TCalibrateForm* CalibrateForm(DeviceFunctions& device);
// Shows the library's messages in Qt message boxes when a QApplication runs.
void InstallQtMessageBox();

} // namespace zolt3
