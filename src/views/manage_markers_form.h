#pragma once

#include <QAbstractTableModel>
#include <QDialog>

class QTableView;
class QTimer;
class TMessungInfo;

// The marker list of a measurement: "Nr.", "Zeit [s]", "Bezeichnung", editable in place.
// Every edit goes straight into the measurement.
class MarkerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MarkerListModel(TMessungInfo& measurement, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_(measurement) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The measurement's markers changed behind the model's back.
    void Reload();

private:
    TMessungInfo& m_;
};

// "Marker verwalten": adds, inserts, renumbers, retimes, renames and deletes the markers
// of a measurement. No OK or Cancel: every change applies at once.
class TManageMarkersForm : public QDialog {
    Q_OBJECT
public:
    explicit TManageMarkersForm(TMessungInfo& measurement, QWidget* parent = nullptr);
    ~TManageMarkersForm() override;

    void Add();
    void Insert();
    void Delete();
    void ClearList();

    QTableView* markerList() const { return vstMarker; }
    MarkerListModel* model() const { return FModel; }
    QTimer* addTimer() const { return tmrAddMarker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FocusedRow() const;
    void Append(quint32 timeMs);
    void Focus(int row);

    TMessungInfo& FMeasurement;
    QTableView* vstMarker = nullptr;
    MarkerListModel* FModel = nullptr;
    QTimer* tmrAddMarker = nullptr;
};
