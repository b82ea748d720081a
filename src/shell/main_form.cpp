/*
 * Builds and runs the application's main window: a tab control whose pages each hold either a
 * measurement view or a reference view, a table of named actions, and a menu bar whose items
 * trigger those actions or route to whichever kind of page is in front. Actions, menus and menu
 * items are created with empty texts and kept by object name in FActions, FMenus and FMenuItems;
 * RetranslateUi then fills every text, so it must run after CreateActions and CreateMenus and
 * again after each language switch. Pages are found through a per-tab "tag" number and a prefixed
 * view name. Unsaved measurements are detected by comparing a string snapshot stored on each page
 * with a fresh one. Closing a page, switching language and closing the window all go through
 * MayCloseActivePage, and a station page is fed rows from an MQTT broker and, optionally, from a
 * PostgreSQL history.
 */
#include "shell/main_form.h"

#include "devices/acquisition.h"
#include "devices/device_preparation.h"
#include "devices/usb_zolt.h"
#include "dialogs/change_master_pw_form.h"
#include "dialogs/config_analysis_form.h"
#include "dialogs/config_form.h"
#include "dialogs/config_ser_zolt_form.h"
#include "dialogs/print_ll_form.h"
#include "dialogs/trigger_zolt_form.h"
#include "model/messung_info.h"
#include "model/recovery_journal.h"
#include "model/referenz_info.h"
#include "platform/dialogs.h"
#include "platform/gui/busy_progress.h"
#include "platform/gui/busy_work.h"
#include "platform/gui/menu_bar.h"
#include "platform/gui/window_placement.h"
#include "platform/locale_text.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"
#include "platform/settings_backend.h"
#include "platform/window_geometry.h"
#include "publish/pg_reader.h"
#include "publish/row_message.h"
#include "publish/station_watcher.h"
#include "references/extract_ref_form.h"
#include "references/referenz_frame.h"
#include "references/select_ref_form.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"
#include "shell/help_window.h"
#include "shell/languages.h"
#include "views/action_icons.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Object-name prefixes of the two page kinds; AddPage appends the page number to them and ViewOf
// rebuilds the same name to tell the kinds apart, so both places must use these constants.
const char* const kMeasurementPrefix = "MessungFrame";
const char* const kReferencePrefix = "RefFrame";

// Qt's filter form of the dialogs' "Text|*.ext|..." filters.
QString measurementFilter() {
    return QCoreApplication::translate("TMainForm", "Zolt-Dateien (*.zolt);;Alle Dateien (*)");
}
QString referenceFilter() {
    return QCoreApplication::translate("TMainForm", "Referenz-Dateien (*.mref);;Alle Dateien (*)");
}

// Decided by the suffix of the file name alone, compared case-sensitively: "a/run.txt" counts as a
// text export, "a/run.TXT" does not.
bool IsTextExport(const QString& fileName) {
    return QFileInfo(fileName).fileName().endsWith(QLatin1String(".txt"));
}

// What a measurement page would lose on closing, cheap enough to take after every save:
// rows, markers, channels and the descriptive fields.
QString measurementState(const TMessungInfo& m) {
    // Rows are represented only by their count and the first and last times, so an edit that keeps
    // the count and both end times leaves the string the same and is not seen as a change.
    QStringList parts{QString::number(m.RowCount()), m.Title, m.User, m.Description, m.FileName};
    if (m.RowCount() > 0)
        parts << QString::number(m.GetTime(0)) << QString::number(m.GetTime(m.RowCount() - 1));
    for (int c = 0; c < m.ChannelCount(); ++c)
        parts << m.GetChannel(c)->Name;
    for (int i = 0; i < m.MarkerCount(); ++i)
        parts << QString::number(m.GetMarker(i)->Time) << m.GetMarker(i)->Text;
    // Joined with the ASCII unit separator, so parts cannot run into each other: title "a" with
    // user "bc" gives a different string than title "ab" with user "c".
    return parts.join(QChar(0x1f));
}
// Dynamic property on a measurement page holding the measurementState taken at the last save, load
// or creation; the string is never empty (it starts with the row count), so an empty value, as set
// after recovery, never matches and the page counts as unsaved.
const char* const kSavedState = "savedState";
// The topic of the station a page watches (no property: a page of its own).
const char* const kWatchedTopic = "watchedTopic";

// Escape typed into a field belongs to the field (it may undo the typing there).
bool typingIntoField(const QWidget* focus) {
    // An editable combo box takes typing; a read-only one does not, so Escape there still reaches
    // the window and closes it.
    if (const auto* combo = qobject_cast<const QComboBox*>(focus)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
           qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

} // namespace

// Delegates to the main constructor with a default-constructed Options.
TMainForm::TMainForm() : TMainForm(Options()) {}

// FChooseLanguage, when set, replaces the interactive language dialog both in the chooser handed
// to the settings and in SwitchLanguage.
TMainForm::TMainForm(const Options& options) : FChooseLanguage(options.chooseLanguage) {
    setObjectName(QStringLiteral("MainForm"));
    SettingsBackend* store = options.settingsStore;
    // Without an injected store the form owns one in FOwnStore; FStore then points into it and
    // lives exactly as long as the form.
    if (!store) {
        FOwnStore = std::make_unique<QSettingsBackend>();
        store = FOwnStore.get();
    }
    FStore = store;
    // Handed to TGlobalVars to pick a language; with no alternative languages there is nothing to
    // choose and it returns nullopt without asking.
    auto chooser = [this]() -> std::optional<int> {
        if (Languages::alternativeCount() == 0) return std::nullopt;
        return FChooseLanguage ? FChooseLanguage() : Languages::choose(nullptr);
    };
    FSettings = std::make_unique<TGlobalVars>(*store, chooser);

    pctrlMain = new QTabWidget(this);
    pctrlMain->setObjectName(QStringLiteral("pctrlMain"));
    pctrlMain->setDocumentMode(true);
    // "Messung stoppen" is for the page in front: enabled while that page measures.
    connect(pctrlMain, &QTabWidget::currentChanged, this, [this] {
        TMessungFrame* page = ActiveMeasurementPage();
        if (QAction* stop = action(QStringLiteral("actMeasurementStop")))
            stop->setEnabled(page && page->isRunning());
    });
    setCentralWidget(pctrlMain);
    resize(800, 600);

    // Order matters: menu items look actions up by name, and the prepare callback and
    // RetranslateUi index FActions and FMenus with operator[], so every named entry must exist
    // before they run.
    CreateActions();
    CreateMenus();
    // Keeps the prepare action's enabled state in step whenever the settings report a change
    // through this callback.
    FSettings->SetPrepareActionUpdate([this](bool enabled) {
        FActions[QStringLiteral("actMeasurementPrepare")]->setEnabled(enabled);
    });
    RetranslateUi();
    // Installed on the whole application, so key events of every widget pass through eventFilter;
    // the destructor removes it before anything else.
    qApp->installEventFilter(this);
    FBusy = std::make_unique<BusyProgress>();
    // The indicator that was active before is kept so the destructor can put it back.
    FPreviousBusy = setBusyIndicator(FBusy.get());
    // Placed before the window is shown: a move after showing, before the window manager
    // has framed the window, takes the frame's place for the client's and the window
    // creeps up by its title bar on every start.
    const WindowGeometry g = LoadWindowGeometry(objectName());
    PlaceWindow(this, g, QSize(g.width, g.height));
}

TMainForm::~TMainForm() {
    // The global hooks go first, so no key event or busy report reaches a form that is half torn
    // down.
    qApp->removeEventFilter(this);
    setBusyIndicator(FPreviousBusy);
    // Top and Left of the frame, the size of the client area: what move and resize take.
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
    // Pages go before the settings they may still read.
    while (pctrlMain->count() > 0)
        delete pctrlMain->widget(0);
    FSettings.reset();
}

// Applies the stored locale, then opens the start page: a station page for --watch, else the
// single file argument, else an empty measurement. For example ["a.zolt"] opens that file, while
// [] or ["a", "b"] gives an empty measurement.
void TMainForm::Start(const QStringList& arguments) {
    Languages::switchTo(FSettings->LocaleID());
    RetranslateUi();
    // --watch BROKER TOPIC [DATABASE]: a page that watches a station (the station demo).
    if (arguments.size() >= 3 && arguments.first() == QLatin1String("--watch")) {
        // value(3) yields an empty string when no database is named, which turns the history read
        // off.
        const QString database = arguments.value(3);
        // A failed watch falls through; with three or more arguments the size test below is true,
        // so an empty measurement opens instead.
        if (WatchStation(arguments.at(1), arguments.at(2), database)) return;
    }
    // A file that cannot be opened has said why; an empty measurement takes its place.
    if (arguments.size() != 1 || !OpenMeasurement(arguments.first()))
        FActions[QStringLiteral("actMeasurementNew")]->trigger();
}

// Goes through each journal in the recovery folder: ones held elsewhere or unreadable are skipped,
// empty ones are deleted, and for the rest the user chooses restore, discard or ask again.
void TMainForm::OfferRecovery() {
    for (const QString& path : RecoveryJournal::Find(RecoveryFolder())) {
        // Held by another instance that still measures (or already recovered it).
        auto journal = RecoveryJournal::Adopt(path, nullptr);
        if (!journal) continue;
        JournalContents contents;
        // Not one of ours, or it holds nothing: left alone or gone.
        if (!RecoveryJournal::Read(path, contents, nullptr)) continue;
        // An empty journal has nothing to offer and is removed without asking.
        if (contents.Rows.empty()) {
            journal->Remove();
            continue;
        }
        // The header keeps the start time as an OLE automation date; it is converted for display
        // in the question.
        const QDateTime start = fromOleDate(contents.Header.StartTime);
        // Damage in the journal is said before the question, as zoltctl says it.
        const QString damage = RecoveryJournal::DamageText(contents, path);
        const auto answer = dialogs().message(
            tr("Wiederherstellen"),
            (damage.isEmpty() ? QString() : damage + QStringLiteral("\n\n")) +
                tr("Eine nicht gespeicherte Messung vom %1, %2 mit %3 Werten wurde gefunden. "
                   "Wiederherstellen?\n\nNein verwirft die Werte, Abbrechen fragt beim nächsten "
                   "Start wieder.")
                    .arg(QLocale().toString(start.date(), QLocale::ShortFormat),
                         LongTimeText(start.time()),
                         QLocale().toString(qlonglong(contents.Rows.size()))),
            Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Yes,
            Dialogs::Owner::MainWindow);
        if (answer == Dialogs::Answer::No) {
            journal->Remove();
            continue;
        }
        // Cancel or any answer other than Yes and No skips this journal without removing it.
        if (answer != Dialogs::Answer::Yes) continue;
        // NewMeasurementPage makes the new page current, which is why currentIndex below names its
        // tab.
        TMessungFrame* view = NewMeasurementPage();
        RecoveryJournal::Rebuild(contents, view->Measurement());
        // The page's acquisition takes the journal over, so a later successful save of this page
        // can discard it.
        view->acquisition().AdoptJournal(std::move(journal));
        view->RefreshFromMeasurement(true);
        if (view->Measurement().MarkerCount() > 0) view->SetMarkersShown(true);
        pctrlMain->setTabText(pctrlMain->currentIndex(), tr("Wiederhergestellte Messung"));
        view->SetStatusText(tr("Wiederhergestellt: %1 Werte").arg(contents.Rows.size()));
        // In no file yet: closing asks, saving ends the journal.
        view->setProperty(kSavedState, QString());
    }
}

// ---------------------------------------------------------------- actions and menus

QAction* TMainForm::action(const QString& name) const {
    return FActions.value(name);
}

QMenu* TMainForm::menu(const QString& objectName) const {
    return FMenus.value(objectName);
}

// Each definition gives object name, category, icon index and handler; page and refPage wrap a
// handler so it runs only when the page in front is of the matching kind and does nothing
// otherwise.
void TMainForm::CreateActions() {
    struct Def {
        const char* name;
        const char* category;
        int icon;
        std::function<void()> run;
    };
    auto page = [this](auto f) {
        return [this, f] {
            if (TMessungFrame* p = ActiveMeasurementPage()) f(p);
        };
    };
    auto refPage = [this](auto f) {
        return [this, f] {
            if (TReferenzFrame* p = ActiveReferencePage()) f(p);
        };
    };
    const Def defs[] = {
        {"actMeasurementNew", "Messung", 8, [this] { NewMeasurementPage(); }},
        {"actMeasurementOpen", "Messung", 3, [this] { OpenMeasurement(QString()); }},
        {"actMeasurementPrepare", "Messung", 0,
         [this] {
             // The trigger dialog is shown for the current device type and its result goes
             // straight into preparing a memory measurement.
             PrepareMemoryMeasurement(*FSettings, ShowTriggerDialog(FSettings->ZoltType(), this));
         }},
        {"actMeasurementStart", "Messung", 11, page([](TMessungFrame* p) {
             // A page that watches a station shows the station's logger; it measures nothing.
             if (p->property(kWatchedTopic).isValid()) {
                 dialogs().info(tr("Diese Seite zeigt, was die Station misst; sie startet keine "
                                   "eigene Messung."));
                 return;
             }
             p->StartMeasurement();
         })},
        // Stop ends the acquisition of the page in front; a page that does not measure has
        // nothing to stop.
        {"actMeasurementStop", "Messung", 2,
         [this] {
             if (TMessungFrame* p = ActiveMeasurementPage(); p && p->isRunning())
                 p->StopMeasurement();
         }},
        {"actMeasurementSave", "Messung", 4, [this] { SaveMeasurement(false); }},
        {"actMeasurementSaveAs", "Messung", 5, [this] { SaveMeasurement(true); }},
        {"actMeasurementClose", "Messung", 9,
         [this] {
             // Closes only after MayCloseActivePage agrees; with a reference page in front this
             // does nothing, as actRefClose handles that case.
             if (ActiveMeasurementPage() && MayCloseActivePage()) CloseActiveTab();
         }},
        {"actMeasurementDelete", "Messung", 13, [this] { DeleteMeasurement(); }},
        {"actMeasurementClear", "Messung", 10, [this] { ClearMeasurement(); }},
        {"actMeasurementExportXLS", "Messung", 25,
         page([](TMessungFrame* p) { p->ExportExcel(); })},
        {"actMeasurementPrint", "Messung", 6,
         page([](TMessungFrame* p) { p->PrintMeasurement(p->pages()->currentIndex() == 1); })},
        {"actMeasurementExtractRef", "Messung", 27,
         page([](TMessungFrame* p) { p->ExtractReference(); })},
        {"actMeasurementSettings", "Messung", 12,
         page([this](TMessungFrame*) { TConfigForm(*FSettings, this).exec(); })},
        {"actRefNew", "Referenz", 8, [this] { NewReferencePage(); }},
        {"actRefOpen", "Referenz", 3, [this] { OpenReference(QString()); }},
        {"actRefSave", "Referenz", 4, [this] { SaveReference(false); }},
        {"actRefSaveAs", "Referenz", 5, [this] { SaveReference(true); }},
        {"actRefDelete", "Referenz", 13, [this] { DeleteReference(); }},
        {"actRefClose", "Referenz", 9, [this] { CloseReference(); }},
        {"actRefClear", "Referenz", 10, [this] { ClearReference(); }},
        {"actRefValueAdd", "Referenz", 15,
         refPage([](TReferenzFrame* p) { p->AppendSupportValue(); })},
        {"actRefValueDel", "Referenz", 16,
         refPage([](TReferenzFrame* p) { p->DeleteSupportValue(); })},
        {"actRefValueIns", "Referenz", 21,
         refPage([](TReferenzFrame* p) { p->InsertSupportValue(); })},
    };
    // Texts stay empty here and are set by RetranslateUi; category and icon index are kept as
    // dynamic properties on each action.
    for (const Def& d : defs) {
        auto* a = new QAction(ActionIcon(d.icon), QString(), this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setProperty("category", QString::fromLatin1(d.category));
        a->setProperty("imageIndex", d.icon);
        // An empty std::function is not connected, since calling it would throw.
        if (d.run) connect(a, &QAction::triggered, this, d.run);
        FActions.insert(a->objectName(), a);
    }
    // Stop starts disabled; the tab-change handler in the constructor enables it while the page in
    // front measures.
    FActions[QStringLiteral("actMeasurementStop")]->setEnabled(false);
    FActions[QStringLiteral("actMeasurementPrepare")]->setEnabled(FSettings->PrepareEnabled());
}

// Builds the menu bar; items either trigger an action by name through exec or, for shared commands
// such as Save, go through Routed to the action matching the page in front.
void TMainForm::CreateMenus() {
    auto addMenu = [this](QMenu* parent, const char* name) {
        QMenu* m = parent ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        FMenus.insert(m->objectName(), m);
        return m;
    };
    auto addItem = [this](QMenu* m, const char* name, std::function<void()> run) {
        QAction* a = m->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
        FMenuItems.insert(a->objectName(), a);
        return a;
    };
    // The action is looked up when the item is triggered, not when the menu is built.
    auto exec = [this](const char* name) {
        return [this, name] { FActions[QString::fromLatin1(name)]->trigger(); };
    };

    QMenu* file = addMenu(nullptr, "menuFile");
    QMenu* fileNew = addMenu(file, "menuFileNew");
    addItem(fileNew, "menuFileNewMeasurement", exec("actMeasurementNew"));
    addItem(fileNew, "menuFileNewRef", exec("actRefNew"));
    QMenu* fileOpen = addMenu(file, "menuFileOpen");
    addItem(fileOpen, "menuFileOpenMeasurement", exec("actMeasurementOpen"));
    addItem(fileOpen, "menuFileOpenRef", exec("actRefOpen"));
    addItem(file, "menuFileWatchStation", [this] { WatchStation(); });
    // With a measurement in front this closes the measurement, with a reference the reference,
    // with no page nothing.
    addItem(file, "menuFileClose", [this] { Routed("actMeasurementClose", "actRefClose"); });
    file->addSeparator();
    addItem(file, "menuFileSave", [this] { Routed("actMeasurementSave", "actRefSave"); });
    addItem(file, "menuFileSaveAs", [this] { Routed("actMeasurementSaveAs", "actRefSaveAs"); });
    file->addSeparator();
    addItem(file, "menuFileDelete", [this] { Routed("actMeasurementDelete", "actRefDelete"); });
    file->addSeparator();
    // close() runs closeEvent, which asks about every unsaved page first.
    addItem(file, "menuProgQuit", [this] { close(); });

    QMenu* zolt = addMenu(nullptr, "menuZolt");
    QMenu* type = addMenu(zolt, "menuZoltType");
    // The group makes the three type items exclusive; the stored device type is the item's
    // position, 0, 1 or 2.
    FTypeGroup = new QActionGroup(this);
    for (const auto& [name, value] :
         {std::pair{"menuZoltTypeUSB_3", 0}, std::pair{"menuZoltTypeUSB_4", 1},
          std::pair{"menuZoltTypeCom", 2}}) {
        // Copied out of the structured binding so the lambda can capture a plain int; C++17
        // lambdas cannot capture structured bindings.
        const int t = value;
        QAction* a =
            addItem(type, name, [this, t] { FSettings->SetZoltType(static_cast<quint8>(t)); });
        a->setCheckable(true);
        a->setActionGroup(FTypeGroup);
    }
    QMenu* mode = addMenu(zolt, "menuZoltMode");
    FModeGroup = new QActionGroup(this);
    for (const auto& [name, value] :
         {std::pair{"menuZoltModeOnline", 0}, std::pair{"menuZoltModeReadRAM", 1}}) {
        const int m = value;
        QAction* a =
            addItem(mode, name, [this, m] { FSettings->SetZoltMode(static_cast<quint8>(m)); });
        a->setCheckable(true);
        a->setActionGroup(FModeGroup);
    }
    // The check marks follow the settings whenever a submenu opens.
    connect(type, &QMenu::aboutToShow, this, [this] {
        const char* names[] = {"menuZoltTypeUSB_3", "menuZoltTypeUSB_4", "menuZoltTypeCom"};
        // A stored type outside 0..2 leaves the check marks as they are instead of indexing past
        // the array.
        if (FSettings->ZoltType() <= 2)
            FMenuItems[QString::fromLatin1(names[FSettings->ZoltType()])]->setChecked(true);
    });
    connect(mode, &QMenu::aboutToShow, this, [this] {
        // The first USB model has no memory.
        FMenuItems[QStringLiteral("menuZoltModeReadRAM")]->setEnabled(FSettings->ZoltType() != 0);
        const char* names[] = {"menuZoltModeOnline", "menuZoltModeReadRAM"};
        // Same guard for the mode: only 0 and 1 have an item.
        if (FSettings->ZoltMode() <= 1)
            FMenuItems[QString::fromLatin1(names[FSettings->ZoltMode()])]->setChecked(true);
    });

    zolt->addSeparator();
    addItem(zolt, "menuZoltStatus", [this] { QueryDeviceStatus(*FSettings); });
    zolt->addSeparator();
    addItem(zolt, "menuZoltConfig", [this] { ConfigureDevice(); });
    // The configure item's text depends on the device type, so it is refreshed each time the menu
    // opens.
    connect(zolt, &QMenu::aboutToShow, this, [this] { SetConfigItemText(); });

    QMenu* extra = addMenu(nullptr, "menuExtra");
    addItem(extra, "menuExtraChangeMasterPW",
            [this] { TChangeMasterPWForm(*FSettings, this).exec(); });
    addItem(extra, "menuExtraLanguage", [this] { SwitchLanguage(); });

    QMenu* help = addMenu(nullptr, "menuHelp");
    addItem(help, "menuHelpHelp", [this] { ShowHelp(); })->setShortcut(QKeySequence::HelpContents);
    addItem(help, "menuHelpAboutTrelwin", [this] { ShowAbout(); });
    // Index 3 is the fourth top-level menu added above, the help menu.
    RightJustifyMenuItem(this, 3);
}

// Sets every visible text through tr(); each key in the tables must name an entry that exists,
// because the lookups use operator[].
void TMainForm::RetranslateUi() {
    const QHash<QString, QString> actionTexts = {
        {"actMeasurementNew", tr("Neue Messung")},
        {"actMeasurementOpen", tr("Messung laden")},
        {"actMeasurementPrepare", tr("Messung vorbereiten")},
        {"actMeasurementStart", tr("Messung starten")},
        {"actMeasurementStop", tr("Messung stoppen")},
        {"actMeasurementSave", tr("Messung speichern")},
        {"actMeasurementSaveAs", tr("Messung speichern als")},
        {"actMeasurementClose", tr("Messung schließen")},
        {"actMeasurementDelete", tr("Messung löschen")},
        {"actMeasurementClear", tr("Messung leeren")},
        {"actMeasurementExportXLS", tr("Als Excel-Datei speichern (.xls)")},
        {"actMeasurementExtractRef", tr("Referenzkurve extrahieren")},
        {"actMeasurementPrint", tr("Messung drucken")},
        {"actMeasurementSettings", tr("Messungs-Einstellungen")},
        {"actRefNew", tr("Neue Referenz")},
        {"actRefOpen", tr("Referenz öffnen")},
        {"actRefSave", tr("Referenz speichern")},
        {"actRefSaveAs", tr("Referenz speichern als")},
        {"actRefDelete", tr("Referenz löschen")},
        {"actRefClose", tr("Referenz schließen")},
        {"actRefClear", tr("Referenzwerte leeren")},
        {"actRefValueAdd", tr("Stützwert anhängen")},
        {"actRefValueDel", tr("Stützwert löschen")},
        {"actRefValueIns", tr("Stützwert einfügen")},
    };
    for (auto it = actionTexts.begin(); it != actionTexts.end(); ++it)
        FActions[it.key()]->setText(it.value());

    const QHash<QString, QString> menuTexts = {
        {"menuFile", tr("&Datei")},   {"menuFileNew", tr("Neu")},  {"menuFileOpen", tr("Laden")},
        {"menuZolt", tr("&Zolt")},    {"menuZoltType", tr("Typ")}, {"menuZoltMode", tr("Modus")},
        {"menuExtra", tr("&Extras")}, {"menuHelp", tr("&?")},
    };
    for (auto it = menuTexts.begin(); it != menuTexts.end(); ++it)
        FMenus[it.key()]->setTitle(it.value());
    const QHash<QString, QString> itemTexts = {
        {"menuFileNewMeasurement", tr("Messung")},
        {"menuFileNewRef", tr("Referenz")},
        {"menuFileOpenMeasurement", tr("Messung")},
        {"menuFileOpenRef", tr("Referenz")},
        {"menuFileWatchStation", tr("Station beobachten…")},
        {"menuFileClose", tr("Schließen")},
        {"menuFileSave", tr("Speichern")},
        {"menuFileSaveAs", tr("Speichern als")},
        {"menuFileDelete", tr("Löschen")},
        {"menuProgQuit", tr("Programm beenden")},
        {"menuZoltTypeUSB_3", tr("USB-Zolt 318.10")},
        {"menuZoltTypeUSB_4", tr("USB-Zolt 318.14")},
        {"menuZoltTypeCom", tr("Serielles Zolt-Modell")},
        {"menuZoltModeOnline", tr("Online-Messung")},
        {"menuZoltModeReadRAM", tr("Speicher auslesen")},
        {"menuZoltStatus", tr("Status abfragen")},
        {"menuExtraChangeMasterPW", tr("Hauptpasswort ändern")},
        {"menuExtraLanguage", tr("Sprache")},
        {"menuHelpHelp", tr("Hilfe")},
        {"menuHelpAboutTrelwin", tr("Über Trelwin")},
    };
    for (auto it = itemTexts.begin(); it != itemTexts.end(); ++it)
        FMenuItems[it.key()]->setText(it.value());
    // The configure item's text depends on the device type, so it is set apart from the tables.
    SetConfigItemText();
    // The window title and the help file path depend on the language as well.
    SetTitle();
}

void TMainForm::SetConfigItemText() {
    // Type 2, the serial model in the type menu, is configured; the USB types are adjusted.
    FMenuItems[QStringLiteral("menuZoltConfig")]->setText(
        FSettings->ZoltType() == 2 ? tr("Konfigurieren") : tr("Justieren"));
}

void TMainForm::ConfigureDevice() {
    // For the serial model only the stored COM port is edited; a cancelled dialog yields no value
    // and the port stays.
    if (FSettings->ZoltType() == 2) {
        if (const auto port = ShowSerialConfig(FSettings->COMPort(), this))
            FSettings->SetCOMPort(*port);
        return;
    }
    // The dialog talks to a running device: it is started first, as for a measurement.
    TZoltPtr<TUSBZolt> device(new TUSBZolt(FSettings->ZoltType(), true));
    device->ShowAdjustment(FSettings->LocaleID());
}

void TMainForm::SetTitle() {
    const QString title = tr("Trelwin Zolt für Linux");
    // The window system adds the display name to a title that differs from it; renamed
    // first, a language switch does not leave the old language's name behind the new one.
    QApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    // The help file name goes through tr(), so a language can bring its own page; ShowHelp falls
    // back to the untranslated name when that file is missing.
    FHelpFile = CompanionFile(QStringLiteral("help/") + tr("Zolt.html"));
}

// Sends a shared menu command to the action for the page kind in front; with no page open nothing
// happens.
void TMainForm::Routed(const QString& measurementAction, const QString& referenceAction) {
    if (ActiveMeasurementPage())
        FActions[measurementAction]->trigger();
    else if (ActiveReferencePage())
        FActions[referenceAction]->trigger();
}

// ---------------------------------------------------------------- pages

QWidget* TMainForm::AddPage(const QString& captionBase, QWidget* view, const QString& viewPrefix) {
    // Wraps a view in a margin-free tab and numbers both by FPageCounter: counter 4 gives tag 4,
    // view name "MessungFrame4" and caption "Neue Messung 4". The counter only grows, so numbers
    // stay unique after tabs close.
    auto* tab = new QWidget;
    tab->setProperty("tag", FPageCounter);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(tab);
    view->setObjectName(viewPrefix + QString::number(FPageCounter));
    layout->addWidget(view);
    const int index =
        pctrlMain->addTab(tab, captionBase + QLatin1Char(' ') + QString::number(FPageCounter));
    // The new page becomes current, which callers rely on when they address it through
    // currentIndex right after.
    pctrlMain->setCurrentIndex(index);
    ++FPageCounter;
    return tab;
}

// Rebuilds the view name from the tab's tag and searches only direct children, so a page of the
// other kind yields null: a reference tab tagged 4 has no child "MessungFrame4".
QWidget* TMainForm::ViewOf(int tabIndex, const QString& prefix) const {
    QWidget* tab = pctrlMain->widget(tabIndex);
    // An index of -1, as when no tab is open, or out of range gives no tab.
    if (!tab) return nullptr;
    const QString name = prefix + QString::number(tab->property("tag").toInt());
    return tab->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

TMessungFrame* TMainForm::ActiveMeasurementPage() const {
    return qobject_cast<TMessungFrame*>(
        ViewOf(pctrlMain->currentIndex(), QString::fromLatin1(kMeasurementPrefix)));
}

TReferenzFrame* TMainForm::ActiveReferencePage() const {
    return qobject_cast<TReferenzFrame*>(
        ViewOf(pctrlMain->currentIndex(), QString::fromLatin1(kReferencePrefix)));
}

// Creates the page through its action, so the same path as the menu runs, then hands back its
// document for filling; null if no reference page ended up in front.
TReferenzInfo* TMainForm::NewReferenceDocument() {
    FActions[QStringLiteral("actRefNew")]->trigger();
    TReferenzFrame* page = ActiveReferencePage();
    return page ? &page->Reference() : nullptr;
}

// Must follow NewReferenceDocument while that page is still in front, as it works on the active
// reference page.
void TMainForm::ReferenceDocumentFilled() {
    if (TReferenzFrame* page = ActiveReferencePage()) {
        page->RefreshAfterLoad();
        // Extracted, it exists nowhere but on this page until it is saved.
        page->SetModified(true);
    }
}

// Returns callbacks rather than a snapshot, so both the list and the page lookup reflect the tabs
// as they are when called.
RefPageSource TMainForm::ReferencePages() {
    RefPageSource source;
    source.entries = [this] {
        QVector<RefPageEntry> entries;
        for (int i = 0; i < pctrlMain->count(); ++i)
            if (auto* view =
                    qobject_cast<TReferenzFrame*>(ViewOf(i, QString::fromLatin1(kReferencePrefix))))
                entries.append({view->Reference().Title, pctrlMain->tabText(i), i});
        return entries;
    };
    source.pageAt = [this](int tab) {
        return qobject_cast<TReferenzFrame*>(ViewOf(tab, QString::fromLatin1(kReferencePrefix)));
    };
    return source;
}

// Lists measurement pages with at least one row, leaving out the one given, so a page is never
// offered to compare with itself or with an empty one.
QVector<CompareSource> TMainForm::MeasurementPages(const TMessungFrame* except) {
    QVector<CompareSource> pages;
    for (int i = 0; i < pctrlMain->count(); ++i) {
        auto* view =
            qobject_cast<TMessungFrame*>(ViewOf(i, QString::fromLatin1(kMeasurementPrefix)));
        if (view && view != except && view->Measurement().RowCount() > 0)
            pages.append({pctrlMain->tabText(i), &view->Measurement()});
    }
    return pages;
}

bool TMainForm::EditAnalysisRanges(TAnalyseInfo& analysis, QWidget* parent) {
    TConfigAnalysisForm form(analysis, parent);
    form.exec();
    // The dialog's RunOnClose flag is returned whatever exec reported.
    return form.RunOnClose();
}

PrintChoice TMainForm::ChoosePrint(QWidget* parent) {
    TPrintLLForm form(parent);
    form.exec();
    return form.Result();
}

std::optional<std::pair<int, QString>> TMainForm::ChooseExtraction(const QStringList& channels,
                                                                   QWidget* parent) {
    TExtractRefForm form(channels, parent);
    // Cancel gives nullopt; otherwise the chosen channel index and the delta as typed.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair{form.Channel(), form.DeltaText()};
}

std::pair<RefChoice, int> TMainForm::ChooseReference(const QVector<RefPageEntry>& entries,
                                                     QWidget* parent) {
    return RunSelectRefForm(entries, parent);
}

// With no broker given, asks for broker, topic and database in turn, each prefilled from the user
// settings and stored back only after all three are answered. Then splits host and port, checks
// the topic, opens a page and wires the watcher's signals to it.
TMessungFrame* TMainForm::WatchStation(QString broker, QString topic, QString conninfo) {
    const QString settingsGroup = QStringLiteral("Station");
    if (broker.isEmpty()) {
        const auto answer = dialogs().inputText(
            tr("Station beobachten"), tr("MQTT-Broker (Rechner oder Rechner:Port):"),
            FStore->readString(SettingsBackend::Scope::User, settingsGroup + "/Broker")
                .value_or(QStringLiteral("127.0.0.1:1883")),
            false);
        // Cancelling or leaving the broker empty gives up before anything is stored; the topic is
        // treated the same way.
        if (!answer || answer->trimmed().isEmpty()) return nullptr;
        broker = answer->trimmed();
        const auto topicAnswer = dialogs().inputText(
            tr("Station beobachten"), tr("Thema der Station (zolt/STATION/LOGGER):"),
            FStore->readString(SettingsBackend::Scope::User, settingsGroup + "/Topic")
                .value_or(QStringLiteral("zolt/")),
            false);
        if (!topicAnswer || topicAnswer->trimmed().isEmpty()) return nullptr;
        topic = topicAnswer->trimmed();
        const auto dbAnswer = dialogs().inputText(
            tr("Station beobachten"),
            tr("PostgreSQL-Verbindung für die früheren Zeilen des Laufs (leer: keine):"),
            FStore->readString(SettingsBackend::Scope::User, settingsGroup + "/Database")
                .value_or(QString()),
            false);
        // Only cancelling gives up here; an empty answer is allowed and means no history is read.
        if (!dbAnswer) return nullptr;
        conninfo = dbAnswer->trimmed();
        FStore->writeString(SettingsBackend::Scope::User, settingsGroup + "/Broker", broker);
        FStore->writeString(SettingsBackend::Scope::User, settingsGroup + "/Topic", topic);
        FStore->writeString(SettingsBackend::Scope::User, settingsGroup + "/Database", conninfo);
    }
    // Trailing slashes are dropped, so "st/a/b//" watches "st/a/b".
    while (topic.endsWith(QLatin1Char('/')))
        topic.chop(1);
    QString host = broker;
    int port = 1883;
    // Only a colon after the first character splits off a port: "host:1884" gives host "host" and
    // port 1884, "host" keeps 1883, and ":1884" is taken whole as the host; lastIndexOf makes
    // "a:b:1884" give host "a:b".
    if (const qsizetype colon = broker.lastIndexOf(QLatin1Char(':')); colon > 0) {
        bool ok = false;
        port = broker.mid(colon + 1).toInt(&ok);
        // A port that is not a number or lies outside 1..65535, such as "host:0" or "host:x", is
        // refused before any page opens.
        if (!ok || port < 1 || port > 65535) {
            dialogs().error(
                tr("\"%1\" ist kein Broker: der Port muss von 1 bis 65535 reichen.").arg(broker));
            return nullptr;
        }
        host = broker.left(colon);
    }
    // The topic must name one station; the MQTT wildcards + and # would match several.
    if (topic.contains(QLatin1Char('#')) || topic.contains(QLatin1Char('+'))) {
        dialogs().error(
            tr("Das Thema \"%1\" darf kein \"#\" und kein \"+\" enthalten.").arg(topic));
        return nullptr;
    }
    TMessungFrame* view = NewMeasurementPage();
    // Marks the page as watching, so the start action refuses to measure on it.
    view->setProperty(kWatchedTopic, topic);
    pctrlMain->setTabText(pctrlMain->currentIndex(), tr("Station %1").arg(topic));
    auto* watcher = new StationWatcher(host, port, topic, view);
    QString problem;
    // A watcher that cannot start takes the page down again; the new page is still the one in
    // front, as nothing else ran in between.
    if (!watcher->Start(&problem)) {
        dialogs().error(problem);
        CloseActiveTab();
        return nullptr;
    }
    view->SetStatusText(tr("Warte auf Zeilen von %1 auf %2:%3 …").arg(topic, host).arg(port));
    // The run the page shows; a new one (the station's next file) starts the page over.
    auto run = std::make_shared<QString>();
    connect(
        watcher, &StationWatcher::rowMessage, view,
        [this, view, run, conninfo](const QByteArray& json) {
            const auto received = ParseRowJson(json);
            // Messages that do not parse are dropped without a word.
            if (!received) return;
            TMessungInfo& m = view->Measurement();
            // A different run name means the station began a new run: the page is cleared and set
            // up from the message's channel list before that message's row is added.
            if (received->run.run != *run) {
                *run = received->run.run;
                view->ClearMeasurement();
                const QStringList& names = received->run.channels;
                m.SetChannelCount(static_cast<int>(names.size()));
                for (int c = 0; c < names.size(); ++c) {
                    m.GetChannel(c)->Name = names[c];
                    // Device channels are numbered from 1 in list order, so the third name gets 3.
                    m.GetChannel(c)->DeviceChannel = static_cast<quint16>(c + 1);
                }
                // The run's start time is converted to local time, then to the OLE date form the
                // measurement keeps.
                m.StartTime = toOleDate(received->run.start.toLocalTime());
                m.Title = *run;
                m.User = received->run.station;
                m.Description =
                    tr("Station %1, Logger %2").arg(received->run.station, received->run.logger);
                view->session().ResetChannelColors();
                // As when a logger starts: the curves, the list and the legend take the channels.
                Q_EMIT view->session().channelsChanged();
                // What the station measured of this run before the page came.
                if (!conninfo.isEmpty()) {
                    TMessungInfo earlier;
                    QString problem;
                    int skipped = 0;
                    // Replay stops at the first history row not earlier than the current message,
                    // since from there on the broker supplies rows: for a message at 60000 ms,
                    // rows up to 59999 ms are replayed.
                    if (ReadStationRun(conninfo, *run, earlier, &problem, &skipped)) {
                        for (int r = 0; r < earlier.RowCount(); ++r) {
                            TDataRow row = earlier.GetRow(r);
                            if (row[0] >= received->row.ms) break;
                            row.pop_back();
                            view->HandleDataRow(row);
                        }
                    } else {
                        // A failed read is only shown on the status line; the live rows still come
                        // in.
                        view->SetStatusText(problem);
                    }
                }
            }
            // The first cell is the message's millisecond time; a missing channel value becomes 0.
            TDataRow row{received->row.ms};
            for (const auto& value : received->row.tenths)
                row.push_back(ValueCell(value.value_or(0)));
            // Rows not later than the last one shown are skipped, so a row the replay already
            // delivered or a repeated message is not added twice: a second row at 60000 ms is
            // dropped.
            if (m.RowCount() > 0 && m.GetTime(m.RowCount() - 1) >= row[0]) return; // already here
            view->HandleDataRow(row);
        });
    // An alarm whose state is "begin" reports the channel leaving its band with its value to one
    // decimal; any other state, and malformed JSON, which yields an empty object, gives the
    // back-in-band text.
    connect(watcher, &StationWatcher::alarmMessage, view, [view](const QByteArray& json) {
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        view->SetStatusText(
            o.value(QLatin1String("state")).toString() == QLatin1String("begin")
                ? tr("Alarm: %1 verlässt das Band (%2 °C)")
                      .arg(o.value(QLatin1String("channel")).toString())
                      .arg(QLocale().toString(o.value(QLatin1String("value")).toDouble(), 'f', 1))
                : tr("%1 ist wieder im Band").arg(o.value(QLatin1String("channel")).toString()));
    });
    // Any status other than "online" is shown as unreachable, with the status text in brackets.
    connect(watcher, &StationWatcher::statusMessage, view, [view, topic](const QString& status) {
        view->SetStatusText(
            status == QLatin1String("online")
                ? tr("Die Station %1 misst.").arg(topic)
                : tr("Die Station %1 ist nicht erreichbar (%2).").arg(topic, status));
    });
    connect(watcher, &StationWatcher::connectedChanged, view, [view, host](bool on) {
        // Only a lost connection is reported here.
        if (!on)
            view->SetStatusText(tr("Die Verbindung zum Broker %1 ist unterbrochen.").arg(host));
    });
    return view;
}

// The empty page's state is recorded as saved, so a new page that is never touched closes without
// a question.
TMessungFrame* TMainForm::NewMeasurementPage() {
    auto* view = new TMessungFrame(*this);
    AddPage(tr("Neue Messung"), view, QString::fromLatin1(kMeasurementPrefix));
    MarkMeasurementSaved(view);
    return view;
}

void TMainForm::MarkMeasurementSaved(TMessungFrame* page) {
    page->setProperty(kSavedState, measurementState(page->Measurement()));
}

TReferenzFrame* TMainForm::NewReferencePage() {
    // The reference frame gets an action lookup by name instead of the form itself.
    auto* view = new TReferenzFrame([this](const QString& name) { return action(name); });
    AddPage(tr("Neue Referenz"), view, QString::fromLatin1(kReferencePrefix));
    return view;
}

void TMainForm::CloseActiveTab() {
    if (pctrlMain->count() == 0) return;
    // Deleting the tab widget removes its tab and the view inside; callers that must respect
    // unsaved work ask MayCloseActivePage first.
    delete pctrlMain->widget(pctrlMain->currentIndex());
}

// Says whether the page in front may go: an unchanged measurement or reference passes, a changed
// one asks, and a page of neither kind passes at once.
bool TMainForm::MayCloseActivePage() {
    if (TMessungFrame* page = ActiveMeasurementPage()) {
        // A running acquisition is stopped only when the user says so. It stops before the
        // question about saving: rows that arrived after it would be lost unasked.
        if (page->acquisition().IsRunning()) {
            if (!dialogs().confirm(tr("Die Messung \"%1\" läuft noch.\nWollen Sie sie stoppen?")
                                       .arg(pctrlMain->tabText(pctrlMain->currentIndex())),
                                   Dialogs::Answer::No, Dialogs::Owner::MainWindow))
                return false;
            page->acquisition().Stop(true);
        }
        // Reset first, so a Cancel or a failed save leaves the flag false from this call rather
        // than from an earlier one.
        page->GiveUpRowsOnClose(false);
        // Unchanged since the last save, load or creation: closes without a question.
        if (page->property(kSavedState).toString() == measurementState(page->Measurement())) {
            page->GiveUpRowsOnClose(true);
            return true;
        }
        const QString name = pctrlMain->tabText(pctrlMain->currentIndex());
        switch (dialogs().message(tr("Bestätigen"),
                                  tr("Die Messung \"%1\" wurde nicht gespeichert.\nWollen Sie "
                                     "sie vor dem Schließen speichern?")
                                      .arg(name),
                                  Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel,
                                  Dialogs::Answer::Yes, Dialogs::Owner::MainWindow)) {
        case Dialogs::Answer::Yes:
            // After a text export, saving means choosing a measurement file.
            SaveMeasurement(IsTextExport(page->Measurement().FileName));
            // The save may have been cancelled, may have failed or may have been another text
            // export; only a matching snapshot lets the page close.
            return page->property(kSavedState).toString() == measurementState(page->Measurement());
        case Dialogs::Answer::No:
            page->GiveUpRowsOnClose(true);
            return true;
        default:
            return false;
        }
    }
    // References track changes with their own Modified flag and have Yes as the default answer,
    // unlike measurements.
    if (TReferenzFrame* page = ActiveReferencePage())
        return !page->Modified() ||
               dialogs().confirm(tr("Wenn Sie die Referenz jetzt schließen, gehen Ihre Änderungen "
                                    "verloren.\nWollen Sie die Referenz dennoch schließen?"),
                                 Dialogs::Answer::Yes, Dialogs::Owner::MainWindow);
    return true;
}

void TMainForm::SetActiveTabCaption(const QString& fileName) {
    // The caption is the file's name without its folder.
    pctrlMain->setTabText(pctrlMain->currentIndex(), QFileInfo(fileName).fileName());
}

// Brings an already open measurement to the front instead of opening it twice; names are compared
// exactly as given, so two spellings of one path count as different files.
bool TMainForm::FindOpenMeasurement(const QString& fileName) {
    for (int i = 0; i < pctrlMain->count(); ++i) {
        auto* view =
            qobject_cast<TMessungFrame*>(ViewOf(i, QString::fromLatin1(kMeasurementPrefix)));
        if (view && view->Measurement().FileName == fileName) {
            pctrlMain->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool TMainForm::FindOpenReference(const QString& fileName) {
    for (int i = 0; i < pctrlMain->count(); ++i) {
        auto* view =
            qobject_cast<TReferenzFrame*>(ViewOf(i, QString::fromLatin1(kReferencePrefix)));
        if (view && view->Reference().FileName == fileName) {
            pctrlMain->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool TMainForm::OpenMeasurement(const QString& fileName) {
    QString name = fileName;
    // An empty name or one that is not an existing file opens the file dialog; its choice then
    // goes through the same duplicate check.
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        const auto choice =
            dialogs().openFile(tr("Messung laden"), measurementFilter(), DataFolder(), QString());
        if (!choice) return false;
        name = choice->path;
    }
    if (FindOpenMeasurement(name)) return true;
    TMessungFrame* view = NewMeasurementPage();
    // On a failed load the page is taken down again by deleting its tab widget.
    if (!view->Measurement().Load(name, QString())) {
        delete view->parentWidget();
        return false;
    }
    {
        // Filling chart and list takes a moment with a million rows.
        const WaitCursor cursor;
        view->RefreshFromMeasurement(true);
    }
    SetActiveTabCaption(view->Measurement().FileName);
    // The snapshot is taken after the refresh, so the freshly loaded file counts as unchanged.
    MarkMeasurementSaved(view);
    return true;
}

bool TMainForm::OpenReference(const QString& fileName) {
    QString name = fileName;
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        const auto choice =
            dialogs().openFile(tr("Referenz öffnen"), referenceFilter(), DataFolder(), QString());
        if (!choice) return false;
        name = choice->path;
    }
    if (FindOpenReference(name)) return true;
    TReferenzFrame* view = NewReferencePage();
    if (!view->Reference().Load(name, QString())) {
        delete view->parentWidget();
        return false;
    }
    // References keep no snapshot; a freshly loaded one relies on its Modified flag.
    view->RefreshAfterLoad();
    SetActiveTabCaption(view->Reference().FileName);
    return true;
}

// ---------------------------------------------------------------- document actions

void TMainForm::SaveMeasurement(bool saveAs) {
    TMessungFrame* page = ActiveMeasurementPage();
    if (!page) return;
    // The typed info fields are committed first, so they reach both the file and the snapshot
    // taken below.
    page->CommitInfoFields();
    // On a false result the caption and the snapshot stay as they were, so the page still counts
    // as unsaved.
    if (page->Measurement().Save(saveAs, FSettings->MasterPW(), page->ShownExcursions())) {
        SetActiveTabCaption(page->Measurement().FileName);
        // A text export holds neither markers, fields nor password: the measurement itself
        // is still unsaved.
        if (!IsTextExport(page->Measurement().FileName)) {
            MarkMeasurementSaved(page);
            // A running acquisition's journal holds rows the file does not have yet.
            if (!page->acquisition().IsRunning()) page->acquisition().DiscardJournal();
        }
    }
}

void TMainForm::DeleteMeasurement() {
    TMessungFrame* page = ActiveMeasurementPage();
    if (!page) return;
    // Deleting needs a confirmation with No as default; the rows are given up before the page
    // closes, and the file is removed afterwards.
    if (!dialogs().confirm(
            tr("Soll die aktuelle Messung wirklich geschlossen und gelöscht werden?"),
            Dialogs::Answer::No, Dialogs::Owner::MainWindow))
        return;
    const QString file = page->Measurement().FileName;
    page->GiveUpRowsOnClose(true);
    CloseActiveTab();
    // A page never saved has no file name, and a file already gone is not an error; only a failed
    // removal warns.
    if (!file.isEmpty() && QFile::exists(file) && !QFile::remove(file))
        dialogs().warning(tr("Info"), tr("Datei \"%1\" konnte nicht gelöscht werden!").arg(file),
                          Dialogs::Owner::MainWindow);
}

void TMainForm::ClearMeasurement() {
    TMessungFrame* page = ActiveMeasurementPage();
    if (!page) return;
    // Nothing brings the rows back: "Nein" is the default.
    if (dialogs().confirm(tr("Wollen Sie die Messwerte der aktuellen Messung wirklich leeren?"),
                          Dialogs::Answer::No, Dialogs::Owner::MainWindow))
        page->ClearMeasurement();
}

void TMainForm::SaveReference(bool saveAs) {
    TReferenzFrame* page = ActiveReferencePage();
    if (!page) return;
    // Only a successful save updates the caption and clears the modified flag.
    if (page->Reference().Save(saveAs, FSettings->MasterPW())) {
        SetActiveTabCaption(page->Reference().FileName);
        page->SetModified(false);
    }
}

void TMainForm::ClearReference() {
    TReferenzFrame* page = ActiveReferencePage();
    if (!page) return;
    // Yes is the default here, unlike clearing a measurement.
    if (dialogs().confirm(tr("Wollen Sie die Werte der aktuellen Referenz wirklich leeren?"),
                          Dialogs::Answer::Yes, Dialogs::Owner::MainWindow))
        page->ClearSupportValues();
}

void TMainForm::CloseReference() {
    if (ActiveReferencePage() && MayCloseActivePage()) CloseActiveTab();
}

// Same steps as deleting a measurement, without giving up rows.
void TMainForm::DeleteReference() {
    TReferenzFrame* page = ActiveReferencePage();
    if (!page) return;
    if (!dialogs().confirm(
            tr("Soll die aktuelle Referenz wirklich geschlossen und gelöscht werden?"),
            Dialogs::Answer::No, Dialogs::Owner::MainWindow))
        return;
    const QString file = page->Reference().FileName;
    CloseActiveTab();
    if (!file.isEmpty() && QFile::exists(file) && !QFile::remove(file))
        dialogs().warning(tr("Info"), tr("Datei \"%1\" konnte nicht gelöscht werden!").arg(file),
                          Dialogs::Owner::MainWindow);
}

// ---------------------------------------------------------------- language, help, keys

void TMainForm::SwitchLanguage() {
    // With no alternative languages the user is only told so. Otherwise every page must close
    // first, each asked about as on quitting.
    if (Languages::alternativeCount() == 0) {
        dialogs().message(tr("Info"), tr("Keine alternativen Sprach-Ressourcen gefunden!"),
                          Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                          Dialogs::Owner::MainWindow);
        return;
    }
    if (pctrlMain->count() > 0 &&
        !dialogs().confirm(tr("Zum Umschalten der Sprache müssen alle offenen Register "
                              "geschlossen werden (Messungen, Referenzen etc.)\nSollen die "
                              "Register jetzt geschlossen und die Sprache umgeschaltet werden?"),
                           Dialogs::Answer::Yes, Dialogs::Owner::MainWindow))
        return;
    // Each page is asked about as when the program closes; "Abbrechen" keeps it, and the
    // language stays.
    while (pctrlMain->count() > 0) {
        // The first tab is asked about and closed each time, so indexes never shift under the
        // loop; a Cancel stops with the pages closed so far gone and the language unchanged.
        pctrlMain->setCurrentIndex(0);
        if (!MayCloseActivePage()) return;
        CloseActiveTab();
    }
    const std::optional<int> chosen = FChooseLanguage ? FChooseLanguage() : Languages::choose(this);
    if (!chosen) return;
    // Only the injected chooser's result is switched to here; after Languages::choose no switch is
    // repeated.
    if (FChooseLanguage) Languages::switchTo(*chosen);
    FSettings->SetLocaleID(*chosen);
    RetranslateUi();
}

void TMainForm::ShowHelp() {
    QString file = FHelpFile;
    // Tries the translated help file, then the untranslated one; the message names the translated
    // one.
    if (!QFile::exists(file)) file = CompanionFile(QStringLiteral("help/Zolt.html"));
    if (!QFile::exists(file)) {
        dialogs().message(tr("Info"), tr("Die Hilfe \"%1\" wurde nicht gefunden.").arg(FHelpFile),
                          Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                          Dialogs::Owner::MainWindow);
        return;
    }
    THelpWindow::Open(this, file, HelpSection());
}

// Picks the help section from what is shown: references, or for a measurement page its inner tab's
// object name, then whether the analysis tab is visible; with no page, an empty section.
QString TMainForm::HelpSection() const {
    if (ActiveReferencePage()) return QStringLiteral("references");
    TMessungFrame* page = ActiveMeasurementPage();
    if (!page) return QString();
    // The measurement page's inner tab widget is also named "pctrlMain"; it is searched among the
    // page's descendants, not this form's.
    const auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("pctrlMain"));
    const QString tab =
        tabs && tabs->currentWidget() ? tabs->currentWidget()->objectName() : QString();
    if (tab == QLatin1String("tabValues")) return QStringLiteral("values");
    if (tab == QLatin1String("tabInfo")) return QStringLiteral("saving");
    const auto* analysis = page->findChild<QWidget*>(QStringLiteral("tabAnalysis"));
    if (analysis && analysis->isVisible()) return QStringLiteral("analysis");
    return QStringLiteral("measuring");
}

void TMainForm::ShowAbout() {
    // Uses the display name set by SetTitle as the caption.
    dialogs().message(QApplication::applicationDisplayName(),
                      tr("Trelwin GmbH\nMess- und Regeltechnik für die Wärmebehandlung\n"
                         "Industriestraße 12\n75179 Pforzheim\n\nTel.: +49 7231 0000-0\n"
                         "Fax: +49 7231 0000-99\neMail: info@trelwin.example"),
                      Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                      Dialogs::Owner::MainWindow);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Each page in turn, shown while it is asked about; one "Abbrechen" keeps the program.
    for (int i = 0; i < pctrlMain->count(); ++i) {
        // Each page is made current so MayCloseActivePage, which works on the page in front, asks
        // about it with its tab visible; pages are not deleted here but by the destructor.
        pctrlMain->setCurrentIndex(i);
        if (!MayCloseActivePage()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

// Sees key events for every widget of the application. Escape in the main window closes it unless
// a field or a reference cell is being edited; other keys go first to the measurement page in
// front, which may consume them.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window, not for its dialogs.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        // Escape in a field or a reference cell cancels the typing, not the program; the
        // field's parents are offered the key again, so the focus decides.
        if (typingIntoField(QApplication::focusWidget()))
            return QMainWindow::eventFilter(watched, event);
        if (TReferenzFrame* page = ActiveReferencePage(); page && page->IsEditingCell())
            return QMainWindow::eventFilter(watched, event);
        close(); // asks about each unsaved page first
        return true;
    }
    // Only the first delivery of a key; Qt offers it again to each parent it bubbles to.
    if (watched == QApplication::focusWidget() || watched == this) {
        if (TMessungFrame* page = ActiveMeasurementPage()) {
            const bool used =
                event->type() == QEvent::KeyPress
                    ? page->HandleKeyDown(key->key(), key->modifiers(), key->isAutoRepeat())
                    : page->HandleKeyUp(key->key(), key->modifiers(), key->isAutoRepeat());
            // A key the page does not use continues to normal Qt handling.
            if (used) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
