/*
 * Base of the devices: it owns a precise poll timer whose ticks call Poll, which asks the
 * subclass's ReadValues for a row and passes any non-empty row through Deliver to OnData, or as
 * text to RowLog. Start clears RowLog and takes StartTick, which later row times count from.
 * Release stops the timer and deletes the object, and the remaining helpers forward to the
 * optional handlers.
 */
#include "devices/zolt.h"

#include "platform/dialogs.h"

#include <QTimer>

#include <ctime>

// Truncated to 32 bits, so the count wraps about every 49.7 days; callers subtract ticks as
// unsigned values to get correct differences.
quint32 TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const quint64 ms =
        static_cast<quint64>(ts.tv_sec) * 1000u + static_cast<quint64>(ts.tv_nsec) / 1000000u;
    return static_cast<quint32>(ms);
}

// The timer is a child of the device and goes with it.
TZolt::TZolt() : pollTimer_(new QTimer(this)) {
    pollTimer_->setTimerType(Qt::PreciseTimer);
    connect(pollTimer_, &QTimer::timeout, this, &TZolt::Poll);
}

TZolt::~TZolt() = default;

void TZolt::Release() {
    pollTimer_->stop();
    RowLog.clear();
    // Nothing may use the pointer after this call.
    delete this;
}

TZoltResult TZolt::Start() {
    RowLog.clear();
    StartTick = TickCount();
    return {};
}

void TZolt::Stop() {}

bool TZolt::IsRunning() const {
    // Running means exactly that the poll timer is active, so Stop in a subclass ends it by
    // stopping the timer.
    return pollTimer_->isActive();
}

quint8 TZolt::ActiveChannelCount() const {
    quint8 count = 0;
    for (bool present : Channels)
        if (present) ++count;
    return count;
}

void TZolt::SetPollInterval(int milliseconds) {
    pollTimer_->setInterval(milliseconds);
}

int TZolt::PollInterval() const {
    return pollTimer_->interval();
}

void TZolt::Poll() {
    TDataRow row;
    ReadValues(row);
    // An empty row is a sample the device did not answer: nothing is delivered.
    if (!row.empty()) Deliver(row);
}

void TZolt::Deliver(const TDataRow& row) {
    if (OnData) {
        OnData(row);
        return;
    }
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(row.size()));
    // The time, then temperatures with their sign.
    for (std::size_t i = 0; i < row.size(); ++i)
        parts << (i == 0 ? QString::number(row[i]) : QString::number(CellValue(row[i])));
    RowLog << parts.join(QLatin1Char(','));
}

QString TZolt::ProgressText(int percent) {
    return tr("Daten werden aus dem Speicher ausgelesen (%1 %)").arg(percent);
}

QString TZolt::TimeLimitText() {
    return tr("Die Messung erreicht die größte speicherbare Dauer von 49,7 Tagen "
              "(4294967295 ms). Sie wurde dort beendet; die Werte bis dahin bleiben erhalten.");
}

void TZolt::ShowProgress(int percent) {
    // Stored before the handlers run, so another thread polling LastProgress is never behind what
    // they have shown.
    LastProgress.store(percent);
    if (OnProgress) OnProgress(percent);
    ShowStatusText(ProgressText(percent));
}

void TZolt::ShowStatusText(const QString& text) {
    if (OnStatusText) OnStatusText(text);
}

void TZolt::SetBusy(bool busy) {
    if (OnBusy) OnBusy(busy);
}

void TZolt::NotifyStopped(const QString& reason) {
    // Copied first: the receiver may release the device, and with it this handler.
    const TextHandler handler = OnStopped;
    if (handler) handler(reason);
}

TZoltResult TZolt::Fail(TZoltResult::Code code, const QString& text, bool information) {
    if (information)
        dialogs().info(text);
    else
        dialogs().error(text);
    // The message has just been shown, so the failure is always marked as shown.
    return TZoltResult::Failed(code, text, true);
}
