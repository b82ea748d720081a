#pragma once

#include <QWidget>

class MeasurementSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;
class TEditWnd;
class TGlobalVars;

// The "Info" page of a measurement: when it was started, its name, who measured and its
// description; the fields go into the session's document when the page commits them.
class InfoView : public QWidget {
    Q_OBJECT
public:
    InfoView(MeasurementSession& session, TGlobalVars& settings, QWidget* parent = nullptr);

    // Takes name, user and description over into the document (may ask for its password);
    // true when the title changed.
    bool Commit();
    // The fields as the document has them.
    void Fill();
    // Shows name, user and description as the document has them (leaves equal ones alone).
    void ShowFields();
    // The date and time of the document's start.
    void ShowStart();
    // Each channel's statistics as the rows and the band now give them.
    void ShowStatistics();
    QTableWidget* statisticsTable() const { return stats_; }

    // "Vorlage bearbeiten": the list of users in the text editor window.
    void EditUserList();
    TEditWnd& userEditor() { return *userEditor_; }
    QComboBox* userCombo() const { return user_; }

Q_SIGNALS:
    // "Messung schützen" took the typed fields over.
    void fieldsTaken();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadUserList();
    // While the page shows, new rows update the statistics at most once a second.
    void StatisticsLater();
    void BuildUserEditor(TGlobalVars& settings);

    MeasurementSession& session_;
    QLabel* date_;
    QLabel* time_;
    QLineEdit* name_;
    QComboBox* user_;
    QPlainTextEdit* description_;
    TEditWnd* userEditor_ = nullptr;
    QTableWidget* stats_;
    QTimer* statsTimer_;
};
