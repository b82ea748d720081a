#include "devices/com_read_thread.h"

#include "devices/com_port.h"
#include "devices/ser_memory.h"
#include "devices/zolt.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSerialPort>

#include <poll.h>

namespace {
// A record: channel letter, three digits (or "-" and two), one more character (the "Z" is
// not kept).
constexpr int kRecordLength = 5;
constexpr int kReadTimeoutMs = 100;

// The other end is gone (USB adapter unplugged, pseudo terminal closed): the port reports
// a hang-up instead of data.
bool HungUp(QSerialPort& port) {
    pollfd pfd{static_cast<int>(port.handle()), POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
}
} // namespace

TComReadThread::TComReadThread(const QString& portPath, quint32 startTick, DataHandler handler,
                               bool onReaderThread)
    : portPath_(portPath), startTick_(startTick), handler_(std::move(handler)),
      onReaderThread_(onReaderThread), row_(kSerRowSize, 0) {
    row_[kSerRowSize - 1] = 1;
}

TComReadThread::~TComReadThread() {
    // Only reached once the thread has ended (see StopAndDispose); this is a safety net.
    terminate_ = true;
    wait();
}

bool TComReadThread::StartAndOpen(QString* error) {
    start();
    opened_.acquire();
    if (!openOk_) {
        wait();
        if (error) *error = openError_;
        return false;
    }
    return true;
}

void TComReadThread::SetAwaitedChannels(const TChannel& channels) {
    awaited_ = 0;
    for (std::size_t c = 0; c < channels.size() && c < kSerChannels; ++c)
        if (channels[c]) awaited_ |= static_cast<quint8>(1u << c);
}

void TComReadThread::run() {
    QSerialPort port;
    port.setPortName(portPath_);
    openOk_ = OpenSerialPort(port, true, &openError_);
    opened_.release();
    if (!openOk_) return;

    lastRecordTick_ = TickCount();
    while (!terminate_.load()) {
        const bool ready = port.waitForReadyRead(kReadTimeoutMs);
        const QByteArray bytes = ready ? port.readAll() : QByteArray();
        if (!bytes.isEmpty()) {
            ProcessBytes(bytes, TickCount());
        } else if (port.error() == QSerialPort::ResourceError || HungUp(port)) {
            ReportLoss(Loss::PortFailed, TickCount() - lastRecordTick_);
            break;
        } else {
            port.clearError();
        }
        // Line noise is no sign of life: only a valid record is.
        const quint32 silent = TickCount() - lastRecordTick_;
        if (silenceLimitMs_ > 0 && silent >= silenceLimitMs_) {
            ReportLoss(Loss::Silent, silent);
            break;
        }
    }
    port.close();
}

void TComReadThread::ReportLoss(Loss loss, quint32 silentMs) {
    QMetaObject::invokeMethod(
        this,
        [this, loss, silentMs] {
            if (!stopped_ && lostHandler_) lostHandler_(loss, silentMs);
        },
        Qt::QueuedConnection);
}

void TComReadThread::ProcessBytes(const QByteArray& bytes, quint32 tick) {
    for (char byte : bytes) {
        if (terminate_.load()) return;
        if (byte == 'Z') {
            EvaluateRecord();
            record_.clear();
            inRecord_ = false;
            continue;
        }
        if (!inRecord_) {
            recordTick_ = tick;
            inRecord_ = true;
        }
        // Anything longer than a record is dropped anyway; keep noise from growing it.
        if (record_.size() <= kRecordLength) record_.append(byte);
    }
}

void TComReadThread::EvaluateRecord() {
    if (record_.size() != kRecordLength) return;
    const char letter = record_[0];
    if (letter < 'A' || letter > 'F') return;
    // Three digits of whole degrees, or a minus and two digits below zero ("-05").
    const bool negative = record_[1] == '-';
    qint32 degrees = 0;
    for (int i = negative ? 2 : 1; i <= 3; ++i) {
        const char digit = record_[i];
        if (digit < '0' || digit > '9') return;
        degrees = degrees * 10 + (digit - '0');
    }
    if (negative) degrees = -degrees;
    lastRecordTick_ = recordTick_;
    const int channel = letter - 'A' + 1;
    row_[channel] = ValueCell(degrees * 10);
    // The first row waits for the last channel to report: it would show the others that
    // have not as 0.0 °C.
    awaited_ &= static_cast<quint8>(~(1u << (channel - 1)));
    if (awaited_ != 0) return;
    quint32 time = recordTick_ - startTick_;
    // A record takes 12.5 ms on the line, so two never truly arrive within one tick: they
    // came in one read because the reader was late. The second is kept a millisecond after
    // the first rather than lost.
    if (haveRow_ && static_cast<qint32>(time - row_[0]) <= 0) time = row_[0] + 1;
    haveRow_ = true;
    row_[0] = time;
    HandOver();
}

void TComReadThread::HandOver() {
    if (QThread::currentThread() == thread()) {
        // Fed directly in the main thread (no port involved).
        if (stopped_ || !handler_) return;
        QPointer<TComReadThread> self(this);
        inHandler_ = true;
        handler_(row_);
        if (self) inHandler_ = false;
        return;
    }
    if (onReaderThread_) {
        if (handler_ && !terminate_.load()) handler_(row_);
        return;
    }
    bool wake = false;
    {
        QMutexLocker lock(&queueLock_);
        wake = queue_.empty();
        queue_.push_back(row_);
    }
    if (wake)
        QMetaObject::invokeMethod(
            this, [this] { DeliverQueued(); }, Qt::QueuedConnection);
}

void TComReadThread::DeliverQueued() {
    // Called again from an event loop inside the handler: the delivery under way takes the
    // new rows after the one it is on, in order.
    if (inHandler_) return;
    QPointer<TComReadThread> self(this);
    for (;;) {
        std::vector<TDataRow> rows;
        {
            QMutexLocker lock(&queueLock_);
            rows.swap(queue_);
        }
        if (rows.empty()) return;
        for (const TDataRow& row : rows) {
            if (stopped_ || !handler_) return;
            inHandler_ = true;
            handler_(row);
            // The handler may have stopped the reader, which then deletes itself later.
            if (!self) return;
            inHandler_ = false;
        }
    }
}

void TComReadThread::StopAndDispose() {
    stopped_ = true;
    terminate_ = true;
    if (inHandler_) {
        // The thread waits for the handler we are inside; it finishes after we return.
        connect(this, &QThread::finished, this, &QObject::deleteLater);
        if (isFinished()) deleteLater();
        return;
    }
    // The reader never waits for us, so it ends within one read time-out. Rows it queued
    // before it ended arrived before the stop and are delivered first.
    wait();
    stopped_ = false;
    DeliverQueued();
    stopped_ = true;
    delete this;
}
