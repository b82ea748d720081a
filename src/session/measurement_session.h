#pragma once

#include "analysis/analyse_info.h"
#include "devices/acquisition.h"
#include "model/data_row.h"
#include "model/excursions.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <memory>
#include <vector>

class QTimer;
class TGlobalVars;
class TMessungInfo;
struct ReportInput;

// One measurement and the acquisition that fills it, without any widget: the program's page
// and zoltctl both drive one. Rows from the device are taken into the document in batches,
// at most every kBatchMs, and the views hear of each batch as one range, so the screen
// follows a fast logger at its own pace and never once per row.
// What the last analysis of a session found: the page shows it, the reports print it.
struct SessionAnalysis {
    // The bands of the ranges with their tree; kept from an earlier run when the latest
    // had no ranges or too few rows to give any.
    std::optional<AnalysisResult> ranges;
    AnalysisPoint maxTemperature, maxRise, maxFall;
};

class MeasurementSession : public QObject {
    Q_OBJECT

public:
    static constexpr int kBatchMs = 50;

    explicit MeasurementSession(TGlobalVars& settings, TAcquisition::DeviceFactory factory = {},
                                QObject* parent = nullptr);
    // A running acquisition is stopped first.
    ~MeasurementSession() override;

    TMessungInfo& Document() { return *document_; }
    const TMessungInfo& Document() const { return *document_; }
    TAcquisition& Acquisition() { return *acquisition_; }
    // The ranges of the analysis and the channel it looks at.
    TAnalyseInfo& Analysis() { return *analysis_; }
    // Analyses the document; true when the bands were computed anew (else they stay).
    bool RunAnalysis();
    // Nothing before the first analysis.
    const std::optional<SessionAnalysis>& LastAnalysis() const { return lastAnalysis_; }
    // The band the rows are judged against while one is shown (nothing: none). The
    // excursions are found anew from all rows, then as rows are appended.
    void SetToleranceBand(std::optional<ToleranceBand> band);
    // The excursions from the band so far; nullptr while no band is shown.
    const ExcursionWatcher* Excursions() const { return watcher_.get(); }
    // The band shown, if any.
    const std::optional<ToleranceBand>& Band() const { return band_; }
    // What judging newly appended rows came to.
    struct Judged {
        bool left = false;      // a channel left the band
        bool turned = false;    // a channel left or came back
        std::vector<int> ended; // excursions that ended, by index
    };
    // The result texts as the page shows them ("Unbekannt" before the first analysis).
    QString MaxTemperatureText() const;
    QString MaxRiseText() const;
    QString MaxFallText() const;
    bool IsRunning() const;

    // Starts the acquisition as the settings say (see TAcquisition::Start).
    TAcquisition::Outcome Start();
    void Stop(bool quiet = false);
    // Takes the rows that arrived but wait for their batch into the document now.
    void FlushRows();
    // One device row into the document at once (rows fed by hand, tests, benchmarks):
    // mapped to the channels; false when the document refused it.
    bool AppendSourceRow(const TDataRow& source);
    // The document's title, fields, channel names or markers changed (the recovery journal
    // keeps them with the rows).
    void DocumentChanged();
    // The colour a channel is drawn and printed in: its own by number until one is chosen.
    QColor ChannelColor(int channel) const;
    void SetChannelColor(int channel, const QColor& color);
    // Every channel in its own colour again (the channels were set up anew).
    void ResetChannelColors();
    // What a report prints of the session: the document, the channels in their colours, the
    // last analysis and, while a band is shown, the excursions; `chart` is the picture of
    // the chart as the page shows it.
    ReportInput Report(QImage chart) const;
    // The document's markers were added, edited or removed.
    void MarkersChanged();
    // Gives channel `channel` of the document a new name.
    void RenameChannel(int channel, const QString& name);
    // The devices of acquisitions from now on (tests, benchmarks).
    void SetDeviceFactory(TAcquisition::DeviceFactory factory);
    // Device rows waiting for the next batch.
    int PendingRows() const { return static_cast<int>(pending_.size() - pendingFirst_); }

Q_SIGNALS:
    // Rows [first, first + count) were appended to the document.
    void rowsAppended(int first, int count);
    void runningChanged(bool running);
    // The document's channels were set up anew for a device.
    void channelsChanged();
    void statusText(const QString& text);
    // A memory read-out ended; its rows are in the document.
    void readoutDone(const TZoltResult& result);
    // A blocking device operation begins or ends.
    void busy(bool on);
    // How far a memory read-out has come, in percent.
    void progress(int percent);
    // The analysis ran; its results are in LastAnalysis().
    void analysisChanged();
    // The band was shown, changed or hidden, or the rows were replaced: every excursion
    // is found anew (Excursions() is nullptr while no band is shown).
    void excursionsReset();
    // Rows appended were judged against the band; comes before their rowsAppended.
    void excursionsJudged(const MeasurementSession::Judged& judged);
    // Title, fields, channel names or markers changed.
    void documentChanged();
    // Channel `channel` has a new name (documentChanged follows).
    void channelRenamed(int channel);
    void channelColorChanged(int channel);
    // The markers changed (documentChanged follows).
    void markersChanged();

private:
    void Queue(const TDataRow& source);
    // The batch timer: rows in slices of at most about kSliceMs of work (views included),
    // the rest in the next turn of the event loop, so a flood of rows never holds the
    // user-interface thread for long.
    void FlushSlice();
    // Takes rows [0, count) of the pending ones into the document and tells the views.
    void Take(std::size_t count);
    // While rows arrive, a larger row table is made and touched on the memory thread before
    // the document's runs full, so the document grows by a copy alone, never by page faults
    // on the user-interface thread.
    void GrowAhead();
    // Judges the rows not judged yet against the band and says what came of it; rows
    // that were replaced are judged anew from the first.
    void JudgeNewRows();
    static constexpr int kSliceMs = 20;

    TGlobalVars& settings_;
    std::unique_ptr<TMessungInfo> document_;
    std::unique_ptr<TAcquisition> acquisition_;
    std::unique_ptr<TAnalyseInfo> analysis_;
    std::optional<SessionAnalysis> lastAnalysis_;
    std::vector<QColor> colors_; // chosen colours by channel; invalid: the channel's own
    std::optional<ToleranceBand> band_;
    std::unique_ptr<ExcursionWatcher> watcher_; // while a band is shown
    std::vector<TDataRow> pending_;
    std::size_t pendingFirst_ = 0; // rows before it are taken
    bool growing_ = false;         // a larger table is on its way
    QTimer* batchTimer_;
};
