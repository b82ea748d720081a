/*
 * Keeps one measurement document fed by a TAcquisition and tells views about new rows in batches.
 * Device rows arrive through the acquisition's callbacks into pending_. A single-shot timer takes
 * them into the document in time-limited slices, while FlushRows takes them all at once when
 * channels change, a run stops, a read-out ends or a row is appended by hand. Each batch taken is
 * judged against the tolerance band's ExcursionWatcher, announced as one rowsAppended range, and
 * may ask the memory thread for a larger row table ahead of need. The session also keeps
 * per-channel colours and the last analysis, and builds the input for reports.
 */
#include "session/measurement_session.h"

#include "devices/device_thread.h"
#include "model/channel_statistics.h"
#include "model/messung_info.h"
#include "platform/colors.h"
#include "report/report_data.h"
#include "settings/global_vars.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

// The acquisition is built last because it receives the document and callbacks that reach the
// timer and queue. When a run stops or a read-out finishes, the callbacks flush first, so the
// document is complete by the time runningChanged(false) or readoutDone is heard.
MeasurementSession::MeasurementSession(TGlobalVars& settings, TAcquisition::DeviceFactory factory,
                                       QObject* parent)
    : QObject(parent), settings_(settings), document_(std::make_unique<TMessungInfo>()),
      analysis_(std::make_unique<TAnalyseInfo>()), batchTimer_(new QTimer(this)) {
    batchTimer_->setSingleShot(true);
    batchTimer_->setInterval(kBatchMs);
    connect(batchTimer_, &QTimer::timeout, this, &MeasurementSession::FlushSlice);

    TAcquisition::Callbacks cb;
    cb.OnRow = [this](const TDataRow& source) { Queue(source); };
    cb.OnStatusText = [this](const QString& text) { Q_EMIT statusText(text); };
    cb.OnChannelsChanged = [this] {
        // Rows of the old columns must not be mapped to the new ones.
        FlushRows();
        Q_EMIT channelsChanged();
    };
    cb.OnRunningChanged = [this](bool running) {
        if (!running) FlushRows();
        Q_EMIT runningChanged(running);
    };
    cb.OnReadoutDone = [this](const TZoltResult& result) {
        FlushRows();
        Q_EMIT readoutDone(result);
    };
    cb.OnBusy = [this](bool on) { Q_EMIT busy(on); };
    cb.OnProgress = [this](int percent) { Q_EMIT progress(percent); };
    acquisition_ =
        std::make_unique<TAcquisition>(*document_, settings_, std::move(cb), std::move(factory));
}

// Stops quietly, then resets the acquisition here, while the document, timer and watcher its
// callbacks may still reach all exist.
MeasurementSession::~MeasurementSession() {
    if (acquisition_ && acquisition_->IsRunning()) acquisition_->Stop(true);
    acquisition_.reset();
}

bool MeasurementSession::IsRunning() const {
    // Also asked while the acquisition is being destroyed: its threads' last queued work
    // (a larger row table arriving, say) runs then.
    return acquisition_ && acquisition_->IsRunning();
}

// Drops rows left over from an earlier run, so they are never taken into this one.
TAcquisition::Outcome MeasurementSession::Start() {
    pending_.clear();
    pendingFirst_ = 0;
    return acquisition_->Start();
}

// Flushes after stopping, so rows that arrived up to the stop are in the document.
void MeasurementSession::Stop(bool quiet) {
    acquisition_->Stop(quiet);
    FlushRows();
}

// The timer starts only when idle, so a batch is taken at most kBatchMs after its first row,
// however many rows follow. The interval is passed again because FlushSlice may have left it at 0.
void MeasurementSession::Queue(const TDataRow& source) {
    pending_.push_back(source);
    if (!batchTimer_->isActive()) batchTimer_->start(kBatchMs);
}

// Takes all pending rows at once, not in time slices.
void MeasurementSession::FlushRows() {
    batchTimer_->stop();
    Take(pending_.size() - pendingFirst_);
}

// Takes 512 rows at a time until kSliceMs has passed. The clock is checked after each chunk, so a
// slice may run one chunk over. Any rows left restart the timer at 0 for the next turn of the
// event loop.
void MeasurementSession::FlushSlice() {
    QElapsedTimer clock;
    clock.start();
    constexpr std::size_t kChunk = 512;
    while (pendingFirst_ < pending_.size()) {
        Take(std::min(kChunk, pending_.size() - pendingFirst_));
        if (clock.elapsed() >= kSliceMs) break;
    }
    if (pendingFirst_ < pending_.size()) batchTimer_->start(0);
}

// Rows are mapped to the document's channels only now, as they are taken. For example, with 10000
// pending and 6000 taken: 6000 > 4096 and 12000 > 10000, so the 6000 are erased, leaving 4000 with
// pendingFirst_ at 0.
void MeasurementSession::Take(std::size_t count) {
    TMessungInfo& m = *document_;
    const int first = m.RowCount();
    const std::size_t end = pendingFirst_ + count;
    for (std::size_t i = pendingFirst_; i < end; ++i)
        m.AddRow(TAcquisition::MapRow(m, pending_[i]));
    pendingFirst_ = end;
    if (pendingFirst_ == pending_.size()) {
        pending_.clear();
        pendingFirst_ = 0;
    } else if (pendingFirst_ > 4096 && 2 * pendingFirst_ > pending_.size()) {
        // Under a flood the queue is never empty: drop what was taken now and then.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(end));
        pendingFirst_ = 0;
    }
    // Only rows the document accepted count. The band judges them before the views hear of them,
    // since excursionsJudged must come first.
    if (const int taken = m.RowCount() - first; taken > 0) {
        JudgeNewRows();
        Q_EMIT rowsAppended(first, taken);
    }
    GrowAhead();
}

// For example, a capacity of 100000 with 75000 rows gives 300000 ≥ 300000, so a table is
// requested; with fewer than 65536 rows it never is. The 64-bit products keep 4 × rows from
// overflowing int. growing_ allows only one request in flight. The new table has twice the
// capacity, with channels + 2 cells per row.
void MeasurementSession::GrowAhead() {
    TMessungInfo& m = *document_;
    // Small tables grow quickly enough; a large one is prepared when three quarters are used.
    constexpr int kFrom = 1 << 16;
    const int capacity = m.RowCapacity();
    if (growing_ || m.RowCount() < kFrom ||
        4 * static_cast<qint64>(m.RowCount()) < 3 * qint64(capacity))
        return;
    growing_ = true;
    const std::size_t cells =
        2 * static_cast<std::size_t>(capacity) * static_cast<std::size_t>(m.ChannelCount() + 2);
    // The QPointer lets the reply detect a session destroyed in the meantime. The reply is queued
    // to the application object, so the adoption runs on that object's thread.
    const QPointer<MeasurementSession> self(this);
    MemoryThread().Post([self, cells] {
        // Zero-filled: every page is touched here, not where the rows are copied in.
        auto storage = std::make_shared<std::vector<quint32>>(cells);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, storage] {
                if (!self) return;
                // growing_ is cleared before the running check, so a later batch may ask again
                // even when this table is dropped.
                self->growing_ = false;
                // A table emptied or given up meanwhile goes without.
                if (self->IsRunning()) self->document_->AdoptRowStorage(std::move(*storage));
            },
            Qt::QueuedConnection);
    });
}

// Pending rows go in first, so this row lands after them in arrival order.
bool MeasurementSession::AppendSourceRow(const TDataRow& source) {
    FlushRows();
    TMessungInfo& m = *document_;
    const int first = m.RowCount();
    if (!m.AddRow(TAcquisition::MapRow(m, source))) return false;
    JudgeNewRows();
    Q_EMIT rowsAppended(first, m.RowCount() - first);
    return true;
}

void MeasurementSession::SetDeviceFactory(TAcquisition::DeviceFactory factory) {
    acquisition_->SetDeviceFactory(std::move(factory));
}

// A negative channel, one beyond colors_, or an invalid entry falls back to the global colour by
// number.
QColor MeasurementSession::ChannelColor(int channel) const {
    const auto i = static_cast<std::size_t>(channel);
    return channel >= 0 && i < colors_.size() && colors_[i].isValid() ? colors_[i]
                                                                      : ::ChannelColor(channel);
}

// Resizing fills the gap with invalid colours, which fall back to their own channel's colour.
void MeasurementSession::SetChannelColor(int channel, const QColor& color) {
    if (channel < 0) return;
    const auto i = static_cast<std::size_t>(channel);
    if (i >= colors_.size()) colors_.resize(i + 1);
    colors_[i] = color;
    Q_EMIT channelColorChanged(channel);
}

// Emits no channelColorChanged.
void MeasurementSession::ResetChannelColors() {
    colors_.clear();
}

// Statistics are computed against the band only while one is shown, and excursions are included
// only when a watcher exists.
ReportInput MeasurementSession::Report(QImage chart) const {
    ReportInput input;
    const TMessungInfo& m = *document_;
    input.measurement = &m;
    for (int i = 0; i < m.ChannelCount(); ++i)
        input.curves.append({m.GetChannel(i)->Name, ChannelColor(i)});
    input.analysisChannel = analysis_->Channel;
    input.maxTemperature = MaxTemperatureText();
    input.maxAscSlope = MaxRiseText();
    input.maxDescSlope = MaxFallText();
    input.chart = std::move(chart);
    input.statistics = StatisticsText(m, ComputeStatistics(m, band_ ? &*band_ : nullptr));
    if (watcher_) input.excursions = watcher_->Excursions();
    return input;
}

void MeasurementSession::MarkersChanged() {
    Q_EMIT markersChanged();
    DocumentChanged();
}

void MeasurementSession::RenameChannel(int channel, const QString& name) {
    TKanalInfo* c = document_->GetChannel(channel);
    if (!c) return;
    c->Name = name;
    Q_EMIT channelRenamed(channel);
    DocumentChanged();
}

// The recovery journal is told before any view hears of the change.
void MeasurementSession::DocumentChanged() {
    acquisition_->JournalDocumentChanged();
    Q_EMIT documentChanged();
}

// Starts from the last result, so older ranges stay when AnalyseRanges gives none. The maxima are
// always computed anew, with MaxSlope given 0 for the rise and 1 for the fall.
bool MeasurementSession::RunAnalysis() {
    SessionAnalysis result = lastAnalysis_.value_or(SessionAnalysis{});
    std::optional<AnalysisResult> ranges = analysis_->AnalyseRanges(*document_);
    const bool anew = ranges.has_value();
    if (anew) result.ranges = std::move(ranges);
    result.maxTemperature = analysis_->MaxTemperature(*document_);
    result.maxRise = analysis_->MaxSlope(*document_, 0);
    result.maxFall = analysis_->MaxSlope(*document_, 1);
    lastAnalysis_ = std::move(result);
    Q_EMIT analysisChanged();
    return anew;
}

QString MeasurementSession::MaxTemperatureText() const {
    return lastAnalysis_ ? TAnalyseInfo::MaxTemperatureText(lastAnalysis_->maxTemperature)
                         : TAnalyseInfo::UnknownText();
}

QString MeasurementSession::MaxRiseText() const {
    return lastAnalysis_ ? TAnalyseInfo::SlopeText(lastAnalysis_->maxRise)
                         : TAnalyseInfo::UnknownText();
}

QString MeasurementSession::MaxFallText() const {
    return lastAnalysis_ ? TAnalyseInfo::SlopeText(lastAnalysis_->maxFall)
                         : TAnalyseInfo::UnknownText();
}

// Rebuilds the watcher and feeds it every existing row from the first. excursionsReset is emitted
// even when the band is cleared.
void MeasurementSession::SetToleranceBand(std::optional<ToleranceBand> band) {
    band_ = std::move(band);
    watcher_.reset();
    if (band_) {
        watcher_ = std::make_unique<ExcursionWatcher>(*band_, document_->ChannelCount());
        const TMessungInfo& m = *document_;
        while (watcher_->RowsFed() < m.RowCount())
            watcher_->Feed(m.RowData(watcher_->RowsFed()));
    }
    Q_EMIT excursionsReset();
}

void MeasurementSession::JudgeNewRows() {
    if (!watcher_) return;
    const TMessungInfo& m = *document_;
    // Rows only ever grow at the end; anything else (emptied, other channels) starts over.
    if (watcher_->RowsFed() > m.RowCount()) {
        SetToleranceBand(band_);
        return;
    }
    // turned also becomes true whenever left does.
    Judged judged;
    while (watcher_->RowsFed() < m.RowCount()) {
        watcher_->Feed(m.RowData(watcher_->RowsFed()));
        judged.left = judged.left || !watcher_->JustLeft().empty();
        judged.turned = judged.turned || judged.left || !watcher_->JustReturned().empty();
        // The excursions that ended with this row, so a list gives them their end once.
        for (int c : watcher_->JustReturned())
            for (int i = static_cast<int>(watcher_->Excursions().size()) - 1; i >= 0; --i)
                if (watcher_->Excursions()[i].channel == c) {
                    // For each channel that came back, the last excursion on that channel is the
                    // one that ended: with excursions on channels [1, 0, 1] and channel 1
                    // returning, that is index 2.
                    judged.ended.push_back(i);
                    break;
                }
    }
    // Emitted even when no new row was fed.
    Q_EMIT excursionsJudged(judged);
}
