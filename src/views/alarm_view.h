#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class MeasurementSession;
class QLabel;
class QTableWidget;
class QTimer;
class TGlobalVars;
struct Excursion;

// The tolerance alarm of a measurement page: the list of excursions from the shown band
// (this widget, hidden while no band is shown) and the alarm text for the status line,
// both following the session's excursions as rows arrive.
class AlarmView : public QWidget {
    Q_OBJECT
public:
    AlarmView(MeasurementSession& session, TGlobalVars& settings, QWidget* parent = nullptr);

    // The alarm text; the page puts it into its status line.
    QLabel* label() const { return label_; }
    QTableWidget* list() const { return list_; }
    // Channels leave the band only while measuring; a finished run keeps its list quiet.
    void SetRunning(bool running);
    // Replaces the beep when a channel leaves the band (tests).
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

Q_SIGNALS:
    // An excursion of the list was double-clicked: the chart is to show it.
    void excursionChosen(const Excursion& excursion);
    // The channels outside the band now, while measuring (empty otherwise).
    void channelsOutside(const QList<int>& channels);

private:
    void Rebuild();
    void Judged(bool left, bool turned, const std::vector<int>& ended);
    void ShowRow(int index);
    void ShowAlarm();

    MeasurementSession& session_;
    TGlobalVars& settings_;
    QLabel* label_;
    QTableWidget* list_;
    QTimer* openCells_; // brings the running excursions' cells up to date
    std::function<void()> beep_;
    bool running_ = false;
};
