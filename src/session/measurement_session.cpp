#include "session/measurement_session.h"

#include "devices/device_thread.h"
#include "model/messung_info.h"
#include "settings/global_vars.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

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
    acquisition_ =
        std::make_unique<TAcquisition>(*document_, settings_, std::move(cb), std::move(factory));
}

MeasurementSession::~MeasurementSession() {
    if (acquisition_ && acquisition_->IsRunning()) acquisition_->Stop(true);
    acquisition_.reset();
}

bool MeasurementSession::IsRunning() const {
    return acquisition_->IsRunning();
}

TAcquisition::Outcome MeasurementSession::Start() {
    pending_.clear();
    pendingFirst_ = 0;
    return acquisition_->Start();
}

void MeasurementSession::Stop(bool quiet) {
    acquisition_->Stop(quiet);
    FlushRows();
}

void MeasurementSession::Queue(const TDataRow& source) {
    pending_.push_back(source);
    if (!batchTimer_->isActive()) batchTimer_->start(kBatchMs);
}

void MeasurementSession::FlushRows() {
    batchTimer_->stop();
    Take(pending_.size() - pendingFirst_);
}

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
    if (const int taken = m.RowCount() - first; taken > 0) Q_EMIT rowsAppended(first, taken);
    GrowAhead();
}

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
    const QPointer<MeasurementSession> self(this);
    MemoryThread().Post([self, cells] {
        // Zero-filled: every page is touched here, not where the rows are copied in.
        auto storage = std::make_shared<std::vector<quint32>>(cells);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, storage] {
                if (!self) return;
                self->growing_ = false;
                // A table emptied or given up meanwhile goes without.
                if (self->IsRunning()) self->document_->AdoptRowStorage(std::move(*storage));
            },
            Qt::QueuedConnection);
    });
}

bool MeasurementSession::AppendSourceRow(const TDataRow& source) {
    FlushRows();
    TMessungInfo& m = *document_;
    const int first = m.RowCount();
    if (!m.AddRow(TAcquisition::MapRow(m, source))) return false;
    Q_EMIT rowsAppended(first, m.RowCount() - first);
    return true;
}

void MeasurementSession::SetDeviceFactory(TAcquisition::DeviceFactory factory) {
    acquisition_->SetDeviceFactory(std::move(factory));
}

void MeasurementSession::DocumentChanged() {
    acquisition_->JournalDocumentChanged();
}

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
