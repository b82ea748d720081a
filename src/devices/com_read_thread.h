#pragma once

#include "model/data_row.h"

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// Collects the serial logger's online records ("A023xZ": channel letter, three digits in
// whole degrees, one more character, "Z") and hands each complete row to the main thread.
// The reader never waits for the main thread: rows queue up while it is busy (a modal
// dialog, a large file loading) and are delivered in order when it is free again, each
// with the time its record arrived.
//
// The thread opens the port itself and is the only one that ever reads or closes it.
// The object lives in the main thread and is created, stopped and deleted there.
class TComReadThread : public QThread {
    Q_OBJECT

public:
    using DataHandler = std::function<void(const TDataRow& row)>;

    // With `onReaderThread` the handler runs on the reader's own thread, row by row as the
    // records arrive (for a receiver that takes rows on any thread); otherwise on the
    // main thread.
    TComReadThread(const QString& portPath, quint32 startTick, DataHandler handler,
                   bool onReaderThread = false);
    ~TComReadThread() override;

    // How the reader lost its device: the port failed (adapter unplugged), or no record
    // came for the silence limit while the port stayed open (a pulled cable).
    enum class Loss { PortFailed, Silent };
    // Called in the main thread when the reader lost its device, with how long the line
    // had been silent (ms); the reader has ended.
    using LostHandler = std::function<void(Loss loss, quint32 silentMs)>;
    void SetLostHandler(LostHandler handler) { lostHandler_ = std::move(handler); }
    // No valid record for `ms` ends the reading as Silent; 0 never. Before the start.
    void SetSilenceLimit(quint32 ms) { silenceLimitMs_ = ms; }

    // Starts the thread and waits until it has tried to open the port; on failure the
    // thread has ended and `error` says why.
    bool StartAndOpen(QString* error);

    // Ends the acquisition from the main thread: no row reaches the handler after this
    // call. Returns with the port closed and the thread finished, except when called from
    // inside the data handler (the thread is then waiting for that very handler): the
    // object then deletes itself once the thread has closed the port and ended. Either way
    // the caller gives up the object.
    void StopAndDispose();

    // The channels (slot i for channel i+1) that must each have reported once before the
    // first row is handed over: until then a row would hold 0.0 °C for a channel that
    // measured nothing. All six unless set before the start; empty: rows from the first
    // record on (the record rules alone).
    void SetAwaitedChannels(const TChannel& channels);

    // The record rules, usable without a port: feed bytes received at `tick`.
    void ProcessBytes(const QByteArray& bytes, quint32 tick);

protected:
    void run() override;

private:
    void EvaluateRecord();
    // Tells the main thread (queued) that the device is lost.
    void ReportLoss(Loss loss, quint32 silentMs);
    void HandOver();
    // Delivers the queued rows, in order, until the queue is empty or the reader stopped.
    void DeliverQueued();

    const QString portPath_;
    const quint32 startTick_;
    const DataHandler handler_;
    const bool onReaderThread_;
    LostHandler lostHandler_;
    quint32 silenceLimitMs_ = 0;

    // Reader side.
    QByteArray record_;
    quint32 recordTick_ = 0;
    bool inRecord_ = false;
    TDataRow row_;
    bool haveRow_ = false;       // a row was handed over: later ones come after its time
    quint8 awaited_ = 0x3F;      // channels (bit c-1) that have not reported yet
    quint32 lastRecordTick_ = 0; // when the last valid record began

    // Rows waiting for the main thread; a wake-up is posted only when the queue was empty.
    QMutex queueLock_;
    std::vector<TDataRow> queue_;

    QSemaphore opened_;
    bool openOk_ = false;
    QString openError_;
    std::atomic<bool> terminate_{false};

    // Main-thread side.
    bool stopped_ = false;
    bool inHandler_ = false;
};
