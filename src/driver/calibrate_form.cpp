/*
 * Puts the device library's adjustment dialog, its debug log window and its message boxes on Qt.
 * TCalibrateForm lays out the widgets, forwards each click to its Calibration object and then
 * copies the Calibration grid into the table. CalibrateForm creates one such dialog on the first
 * call and points it at the given device on every call. Device traffic reaches the debug window
 * through AppendToDebugForm, but only from the dialog's thread and only while the window exists.
 * QtMessageBox shows the library's messages in Qt boxes in the user-interface thread and hands the
 * other cases to a console box.
 */
#include "driver/calibrate_form.h"

#include "driver/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace zolt3 {

namespace {
// The single dialog, held by a guarded pointer, so it reads as null once deleteLater has run at
// quit.
QPointer<TCalibrateForm> theForm;

// Qt message boxes in the user-interface thread of a QApplication; stderr otherwise.
class QtMessageBox : public MessageBox {
public:
    void show(const QString& caption, const QString& text) override {
        // From the device thread: shown by the user-interface thread when it is free.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
            QThread::currentThread() != QCoreApplication::instance()->thread()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, caption, text] { show(caption, text); },
                Qt::QueuedConnection);
            return;
        }
        // Without a QApplication, or still off its thread, the console box prints the message.
        if (!usable()) return console_.show(caption, text);
        QMessageBox::warning(QApplication::activeWindow(), caption, text);
    }
    // confirm is never queued: from a thread other than the user-interface thread, the console box
    // answers it.
    bool confirm(const QString& caption, const QString& text) override {
        if (!usable()) return console_.confirm(caption, text);
        // Cancel is the default button; only Ok counts as yes.
        return QMessageBox::question(QApplication::activeWindow(), caption, text,
                                     QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    }

private:
    // True only with a QApplication (not a bare QCoreApplication) and only in its thread.
    static bool usable() {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
               QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    ConsoleMessageBox console_;
};
} // namespace

void InstallQtMessageBox() {
    // Static, so the pointer handed to setMessageBox stays valid for the program's whole run.
    static QtMessageBox box;
    static bool done = false;
    // Only the first call does anything; later calls return at once even when the box was put back
    // aside.
    if (done) return;
    done = true;
    // A box someone installed before stays.
    if (MessageBox* previous = setMessageBox(&box)) setMessageBox(previous);
}

// The Qt::Window flag makes this a top-level window of its own even though it has a parent.
TDebugForm::TDebugForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("ZoltDLL Debugwindow"));
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    connect(menu->addAction(QStringLiteral("Clear")), &QAction::triggered, this,
            &TDebugForm::Clear);
    connect(menu->addAction(QStringLiteral("Line")), &QAction::triggered, this, &TDebugForm::Line);
    layout->setMenuBar(menu);
    DebugMemo = new QPlainTextEdit(this);
    DebugMemo->setObjectName(QStringLiteral("DebugMemo"));
    DebugMemo->setReadOnly(true);
    DebugMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DebugMemo->setFont(QFont(QStringLiteral("monospace")));
    DebugMemo->setMaximumBlockCount(20000); // the oldest lines go first
    layout->addWidget(DebugMemo);
    resize(560, 360);
}

void TDebugForm::Append(const QString& line) {
    // Each entry is prefixed with the wall-clock time to the millisecond.
    DebugMemo->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz  ")) +
                               line);
}

void TDebugForm::Clear() {
    DebugMemo->clear();
}

void TDebugForm::Line() {
    // A divider with the same time stamp form, so lines after it can be told apart from those
    // before.
    DebugMemo->appendPlainText(QStringLiteral("---------------- ") +
                               QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")));
}

void AppendToDebugForm(DeviceFunctions::TraceDirection direction, const std::uint8_t* bytes,
                       std::size_t count) {
    // Dropped when the dialog or its debug window does not exist.
    if (!theForm || !theForm->DebugForm()) return;
    // Calls from any other thread are dropped, not queued, because the text widget may only be
    // touched in its own thread.
    if (QThread::currentThread() != theForm->thread()) return;
    // TrafficText turns the bytes into a hex line with the command's meaning.
    theForm->DebugForm()->Append(TrafficText(direction, bytes, count));
}

TCalibrateForm::TCalibrateForm(DeviceFunctions& device, QWidget* parent)
    : QDialog(parent), FLogic(device) {
    setObjectName(QStringLiteral("CalibrateForm"));
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    auto* adjust = new QGridLayout(GroupBox1);
    Label1 = new QLabel(GroupBox1);
    // The channel field starts at 1; KanalNrChange settles each new text to a channel the mask
    // marks present.
    KanalNr = new QLineEdit(QStringLiteral("1"), GroupBox1);
    KanalNr->setObjectName(QStringLiteral("KanalNr"));
    KanalNr->setMaximumWidth(50);
    UpDown1Up = new QToolButton(GroupBox1);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(GroupBox1);
    UpDown1Down->setArrowType(Qt::DownArrow);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(Label1);
    channelRow->addWidget(KanalNr);
    channelRow->addWidget(UpDown1Up);
    channelRow->addWidget(UpDown1Down);
    channelRow->addStretch();
    adjust->addLayout(channelRow, 0, 0, 1, 3);
    Kalib_Lo = new QPushButton(GroupBox1);
    Kalib_Lo->setObjectName(QStringLiteral("Kalib_Lo"));
    // Reference entries are in tenths of a degree, as the labels beside them say.
    LoTemp = new QLineEdit(QStringLiteral("0"), GroupBox1);
    LoTemp->setObjectName(QStringLiteral("LoTemp"));
    Kalib_Hi = new QPushButton(GroupBox1);
    Kalib_Hi->setObjectName(QStringLiteral("Kalib_Hi"));
    HiTemp = new QLineEdit(QStringLiteral("0"), GroupBox1);
    HiTemp->setObjectName(QStringLiteral("HiTemp"));
    adjust->addWidget(Kalib_Lo, 1, 0);
    adjust->addWidget(LoTemp, 1, 1);
    adjust->addWidget(new QLabel(QStringLiteral("1/10°C"), GroupBox1), 1, 2);
    adjust->addWidget(Kalib_Hi, 2, 0);
    adjust->addWidget(HiTemp, 2, 1);
    adjust->addWidget(new QLabel(QStringLiteral("1/10°C"), GroupBox1), 2, 2);
    Autoinc = new QCheckBox(GroupBox1);
    Autoinc->setObjectName(QStringLiteral("Autoinc"));
    // Auto increment is on by default: after each adjustment the channel moves to the next one.
    Autoinc->setChecked(true);
    adjust->addWidget(Autoinc, 3, 0, 1, 3);

    GroupBox3 = new QGroupBox(QStringLiteral("Int. Temp."), this);
    auto* internal = new QHBoxLayout(GroupBox3);
    imess = new QPushButton(GroupBox3);
    imess->setObjectName(QStringLiteral("imess"));
    // Placeholder text until the measurement made on showing replaces it.
    Interntemp = new QLineEdit(QStringLiteral("Interntemp"), GroupBox3);
    Interntemp->setObjectName(QStringLiteral("Interntemp"));
    Interntemp->setReadOnly(true);
    internal->addWidget(imess);
    internal->addWidget(Interntemp);
    internal->addWidget(new QLabel(QStringLiteral("°/C"), GroupBox3));

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox3, 0, Qt::AlignTop);
    layout->addLayout(top);

    GroupBox2 = new QGroupBox(this);
    auto* data = new QVBoxLayout(GroupBox2);
    auto* dataButtons = new QHBoxLayout;
    Lesen = new QPushButton(GroupBox2);
    Lesen->setObjectName(QStringLiteral("Lesen"));
    Reset = new QPushButton(GroupBox2);
    Reset->setObjectName(QStringLiteral("Reset"));
    btnDebug = new QPushButton(GroupBox2);
    btnDebug->setObjectName(QStringLiteral("btnDebug"));
    dataButtons->addWidget(Lesen);
    dataButtons->addWidget(Reset);
    dataButtons->addStretch();
    dataButtons->addWidget(btnDebug);
    data->addLayout(dataButtons);
    // Sized from Calibration's grid, which holds label and data cells alike; no headers are shown,
    // because row 0 and column 0 are label cells themselves.
    KalibGrid = new QTableWidget(Calibration::Rows, Calibration::Columns, GroupBox2);
    KalibGrid->setObjectName(QStringLiteral("KalibGrid"));
    KalibGrid->horizontalHeader()->hide();
    KalibGrid->verticalHeader()->hide();
    KalibGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    KalibGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read-only: cells change only through ShowGrid.
    KalibGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KalibGrid->verticalHeader()->setDefaultSectionSize(20);
    KalibGrid->horizontalHeader()->setDefaultSectionSize(50);
    KalibGrid->setColumnWidth(0, 100);
    // Fixed size: each row is 20 pixels plus 4 in all; the width covers the 100-pixel first
    // column, seven 50-pixel ones and 12 more.
    KalibGrid->setFixedSize(7 * 50 + 112, Calibration::Rows * 20 + 4);
    data->addWidget(KalibGrid);
    layout->addWidget(GroupBox2);

    connect(imess, &QPushButton::clicked, this, &TCalibrateForm::imessClick);
    connect(Lesen, &QPushButton::clicked, this, &TCalibrateForm::LesenClick);
    connect(Reset, &QPushButton::clicked, this, &TCalibrateForm::ResetClick);
    connect(Kalib_Lo, &QPushButton::clicked, this, &TCalibrateForm::Kalib_LoClick);
    connect(Kalib_Hi, &QPushButton::clicked, this, &TCalibrateForm::Kalib_HiClick);
    // Every text change, whether typed or set by the code, runs the settling rule.
    connect(KanalNr, &QLineEdit::textChanged, this, &TCalibrateForm::KanalNrChange);
    // The arrow buttons step the channel one up or down, kept within 1..8.
    connect(UpDown1Up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(UpDown1Down, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(btnDebug, &QPushButton::clicked, this, &TCalibrateForm::OpenDebugForm);
    // Starts with the German texts and grid labels.
    set_window_language(false);
}

void TCalibrateForm::set_window_language(bool english) {
    // Calibration swaps its text set and grid labels; the widgets then take them over and the grid
    // is redrawn.
    FLogic.SetEnglish(english);
    const Calibration::Texts& t = FLogic.texts();
    setWindowTitle(t.caption);
    GroupBox1->setTitle(t.adjustGroup);
    Label1->setText(t.channel);
    Kalib_Lo->setText(t.adjustLo);
    Kalib_Hi->setText(t.adjustHi);
    Autoinc->setText(t.autoIncrement);
    imess->setText(t.measure);
    GroupBox2->setTitle(t.dataGroup);
    Lesen->setText(t.read);
    Reset->setText(t.reset);
    btnDebug->setText(t.debug);
    ShowGrid();
}

void TCalibrateForm::ShowGrid() {
    // Cell takes the column first, matching Calibration's grid layout.
    for (int c = 0; c < Calibration::Columns; ++c)
        for (int r = 0; r < Calibration::Rows; ++r) {
            QTableWidgetItem* item = KalibGrid->item(r, c);
            // Items are created on the first pass only; later passes just replace their text.
            if (!item) {
                item = new QTableWidgetItem;
                KalibGrid->setItem(r, c, item);
            }
            item->setText(FLogic.Cell(c, r));
        }
}

void TCalibrateForm::OpenDebugForm() {
    // A window of its own beside the modal dialog, still reachable while it runs.
    if (!FDebug) FDebug = new TDebugForm(this);
    FDebug->show();
    FDebug->raise();
}

void TCalibrateForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing reads the channel mask first, because ReadAll and the channel settling depend
    // on it, and then measures the internal temperature.
    FLogic.TakeMask();
    imessClick();
}

void TCalibrateForm::imessClick() {
    Interntemp->setText(FLogic.MeasureInternal());
}

void TCalibrateForm::LesenClick() {
    // The callback runs after every column; repaint draws the table at once, so the grid fills
    // column by column while the device is read in this thread.
    FLogic.ReadAll([this] {
        ShowGrid();
        KalibGrid->repaint();
    });
}

void TCalibrateForm::ResetClick() {
    // The same column-by-column redraw for the re-read that follows the reset question.
    FLogic.Reset([this] {
        ShowGrid();
        KalibGrid->repaint();
    });
}

void TCalibrateForm::ApplyOutcome(const Calibration::Outcome& outcome) {
    ShowGrid();
    // A channel set here goes through KanalNrChange, which may move it on to a present channel.
    if (outcome.nextChannel) KanalNr->setText(QString::number(*outcome.nextChannel));
}

void TCalibrateForm::Kalib_LoClick() {
    ApplyOutcome(FLogic.AdjustLo(KanalNr->text(), LoTemp->text(), Autoinc->isChecked()));
}

void TCalibrateForm::Kalib_HiClick() {
    ApplyOutcome(FLogic.AdjustHi(KanalNr->text(), HiTemp->text(), Autoinc->isChecked()));
}

void TCalibrateForm::KanalNrChange() {
    // Guards against the setText below, which fires textChanged again.
    if (FSettling) return;
    const auto settled = Calibration::SettledChannel(KanalNr->text(), FLogic.Mask());
    // Non-numeric text is left as typed; text that is already settled needs no change.
    if (!settled || *settled == KanalNr->text()) return;
    FSettling = true;
    // For example, text "2" with mask 0x05 settles to "3" and is written back once.
    KanalNr->setText(*settled);
    FSettling = false;
}

void TCalibrateForm::Step(int delta) {
    bool ok = false;
    const int c = KanalNr->text().toInt(&ok);
    // Non-numeric text restarts at 1; "8" stepped up stays 8, and "3" stepped down gives 2.
    KanalNr->setText(QString::number(std::clamp(ok ? c + delta : 1, 1, 8)));
}

TCalibrateForm* CalibrateForm(DeviceFunctions& device) {
    // Without a QApplication (a console or bare core application) no widgets can exist.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (!theForm) {
        // Parentless and kept across calls; the device given at the first call is replaced by
        // SetDevice below on each call.
        theForm = new TCalibrateForm(device);
        // Gone with the application, before the library's own state.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, theForm.data(),
                         &QObject::deleteLater);
    }
    // Each call points the logic at the device passed this time.
    theForm->Logic().SetDevice(device);
    return theForm;
}

} // namespace zolt3
