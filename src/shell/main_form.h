#pragma once

#include "views/messung_frame.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BusyIndicator;
class BusyProgress;
class QActionGroup;
class QMenu;
class QTabWidget;
class SettingsBackend;
class TGlobalVars;
class TReferenzFrame;

// The program's main window: one tab per open document, the menus and the actions that
// the pages' tool bars share.
class TMainForm : public QMainWindow, public MessungHost {
    Q_OBJECT
public:
    struct Options {
        SettingsBackend* settingsStore = nullptr; // the user's store when none is given
        // The language selection (first start and "Sprache"); the interactive dialog
        // when empty.
        std::function<std::optional<int>()> chooseLanguage;
    };

    TMainForm();
    explicit TMainForm(const Options& options);
    ~TMainForm() override;

    // Start-up work that needs the finished window: language, caption, command line.
    void Start(const QStringList& arguments);
    // Offers each measurement that a crash or kill left in a journal as a page of its own.
    void OfferRecovery();

    QAction* action(const QString& name) const override;
    TGlobalVars& settings() override { return *FSettings; }
    TReferenzInfo* NewReferenceDocument() override;
    void ReferenceDocumentFilled() override;
    RefPageSource ReferencePages() override;
    QVector<CompareSource> MeasurementPages(const TMessungFrame* except) override;
    bool EditAnalysisRanges(TAnalyseInfo& analysis, QWidget* parent) override;
    PrintChoice ChoosePrint(QWidget* parent) override;
    std::optional<std::pair<int, QString>> ChooseExtraction(const QStringList& channels,
                                                            QWidget* parent) override;
    std::pair<RefChoice, int> ChooseReference(const QVector<RefPageEntry>& entries,
                                              QWidget* parent) override;

    TMessungFrame* ActiveMeasurementPage() const;
    TReferenzFrame* ActiveReferencePage() const;
    TMessungFrame* NewMeasurementPage();
    // "Station beobachten…": a read-only page that fills with the rows a station publishes
    // under `topic` on the broker at `broker` ("host" or "host:port"), with the current
    // run's earlier rows from the database where `conninfo` names one. Asks for what is
    // empty; nullptr when the user cancels or the broker cannot be addressed.
    TMessungFrame* WatchStation(QString broker = QString(), QString topic = QString(),
                                QString conninfo = QString());
    TReferenzFrame* NewReferencePage();
    bool OpenMeasurement(const QString& fileName);
    bool OpenReference(const QString& fileName);
    bool FindOpenMeasurement(const QString& fileName);
    bool FindOpenReference(const QString& fileName);

    QTabWidget* pages() const { return pctrlMain; }
    int PageCounter() const { return FPageCounter; }
    QMenu* menu(const QString& objectName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void RetranslateUi();
    QWidget* AddPage(const QString& captionBase, QWidget* view, const QString& viewPrefix);
    QWidget* ViewOf(int tabIndex, const QString& prefix) const;
    void CloseActiveTab();
    // Stops a page that measures, then asks about its unsaved changes; false keeps it open.
    bool MayCloseActivePage();
    void MarkMeasurementSaved(TMessungFrame* page);
    void SetActiveTabCaption(const QString& fileName);

    void SaveMeasurement(bool saveAs);
    void DeleteMeasurement();
    void ClearMeasurement();
    void SaveReference(bool saveAs);
    void CloseReference();
    void DeleteReference();
    void ClearReference();
    void Routed(const QString& measurementAction, const QString& referenceAction);
    void SwitchLanguage();
    // "Konfigurieren" for the serial model, "Justieren" for the USB models.
    void SetConfigItemText();
    void ConfigureDevice();
    void ShowHelp();
    // The manual's section (an anchor) for what the active page shows; empty for its start.
    QString HelpSection() const;
    void ShowAbout();
    void SetTitle();

    std::unique_ptr<SettingsBackend> FOwnStore;
    SettingsBackend* FStore = nullptr; // the store in use (FOwnStore or the one given)
    std::unique_ptr<TGlobalVars> FSettings;
    std::function<std::optional<int>()> FChooseLanguage;
    QTabWidget* pctrlMain = nullptr;
    QHash<QString, QAction*> FActions;
    QHash<QString, QMenu*> FMenus;
    QHash<QString, QAction*> FMenuItems;
    QActionGroup* FTypeGroup = nullptr;
    QActionGroup* FModeGroup = nullptr;
    int FPageCounter = 0;
    QString FHelpFile;
    // Shown while serial commands run in the background.
    std::unique_ptr<BusyProgress> FBusy;
    BusyIndicator* FPreviousBusy = nullptr;
};
