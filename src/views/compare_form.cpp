/*
 * Builds the compare dialog: which run to lay over this measurement (one of the open pages handed
 * in, or a .zolt file read through ChooseFile) and whether to align at the start or at one marker
 * of each run. Every radio, combo and file change ends in Update. Update refills the other run's
 * marker list when the source changes, turns marker alignment on or off by whether both runs have
 * markers, sets the note, and enables Ok only while Source() returns a run. After the dialog
 * closes, callers read Source(), SourceName() and Alignment(). ChoosePage, ChooseFile and
 * ChooseMarkers set the same state from code.
 */
#include "views/compare_form.h"

#include "model/messung_info.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Lists a run's markers as "number: text (seconds s)". The shown number starts at 1 while the
// combo index stays zero-based, so index i is marker i; for example, the third marker at 12340 ms
// reads "3: <text> (12.34 s)" with the locale's decimal sign. A null run leaves the combo empty.
void FillMarkers(QComboBox* combo, const TMessungInfo* run) {
    combo->clear();
    if (!run) return;
    const QLocale locale;
    for (int i = 0; i < run->MarkerCount(); ++i) {
        const TMarkerInfo* m = run->GetMarker(i);
        combo->addItem(QStringLiteral("%1: %2 (%3 s)")
                           .arg(i + 1)
                           .arg(m->Text, locale.toString(m->Time / 1000.0, 'f', 2)));
    }
}
} // namespace

TCompareForm::TCompareForm(const TMessungInfo& own, QVector<CompareSource> pages, QWidget* parent)
    : QDialog(parent), own_(own), pages_(std::move(pages)) {
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(tr("Vergleichen mit"));
    auto* layout = new QVBoxLayout(this);

    // rbPage and rbFile share this group box, and rbStart and rbMarker share the next one;
    // auto-exclusive radio buttons are exclusive per parent, so each box holds its own single
    // choice.
    auto* what = new QGroupBox(tr("Messung, die über diese gelegt wird"), this);
    auto* wl = new QGridLayout(what);
    rbPage = new QRadioButton(tr("Geöffnete Messung:"), what);
    rbPage->setObjectName(QStringLiteral("rbPage"));
    cbPage = new QComboBox(what);
    cbPage->setObjectName(QStringLiteral("cbPage"));
    for (const CompareSource& page : pages_)
        cbPage->addItem(page.caption);
    rbFile = new QRadioButton(tr("Datei:"), what);
    rbFile->setObjectName(QStringLiteral("rbFile"));
    lblFile = new QLabel(tr("(keine gewählt)"), what);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    btnFile = new QPushButton(tr("Datei wählen…"), what);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    wl->addWidget(rbPage, 0, 0);
    wl->addWidget(cbPage, 0, 1, 1, 2);
    wl->addWidget(rbFile, 1, 0);
    wl->addWidget(lblFile, 1, 1);
    wl->addWidget(btnFile, 1, 2);
    wl->setColumnStretch(1, 1);
    layout->addWidget(what);

    auto* how = new QGroupBox(tr("Ausrichtung"), this);
    auto* hl = new QGridLayout(how);
    rbStart =
        new QRadioButton(tr("Am Anfang: die ersten Werte beider Messungen übereinander"), how);
    rbStart->setObjectName(QStringLiteral("rbStart"));
    rbMarker = new QRadioButton(tr("An Markern:"), how);
    rbMarker->setObjectName(QStringLiteral("rbMarker"));
    cbOwnMarker = new QComboBox(how);
    cbOwnMarker->setObjectName(QStringLiteral("cbOwnMarker"));
    cbOtherMarker = new QComboBox(how);
    cbOtherMarker->setObjectName(QStringLiteral("cbOtherMarker"));
    lblMarkerNote = new QLabel(how);
    lblMarkerNote->setObjectName(QStringLiteral("lblMarkerNote"));
    lblMarkerNote->setWordWrap(true);
    hl->addWidget(rbStart, 0, 0, 1, 3);
    hl->addWidget(rbMarker, 1, 0, 1, 3);
    hl->addWidget(new QLabel(tr("Diese Messung:")), 2, 0);
    hl->addWidget(cbOwnMarker, 2, 1);
    hl->addWidget(new QLabel(tr("Die andere:")), 3, 0);
    hl->addWidget(cbOtherMarker, 3, 1);
    hl->addWidget(lblMarkerNote, 4, 0, 1, 3);
    hl->setColumnStretch(1, 1);
    // Start alignment is the default, and Update also falls back to it whenever marker alignment
    // becomes unusable.
    rbStart->setChecked(true);
    layout->addWidget(how);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    layout->addWidget(buttons);

    // With no pages, the placeholder item is the only entry and no source radio is checked, so
    // Source() is null and Ok stays disabled until a file is taken; the index guards in Source()
    // and SourceName() keep the placeholder from being read as a page.
    FillMarkers(cbOwnMarker, &own_);
    if (!pages_.isEmpty())
        rbPage->setChecked(true);
    else
        cbPage->addItem(tr("(keine andere Messung mit Werten geöffnet)"));

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnFile, &QPushButton::clicked, this, [this] { ChooseFile(); });
    // clicked fires only for user clicks, so the setChecked inside ChooseFile does not come back
    // here. When the file dialog is cancelled or the file is refused, the page option is checked
    // again if there are pages; with none, rbFile stays checked without a run and Ok stays off.
    connect(rbFile, &QRadioButton::clicked, this, [this] {
        // Without a file yet, choosing the option means choosing one.
        if (!loaded_ && !ChooseFile()) rbPage->setChecked(!pages_.isEmpty());
        Update();
    });
    // rbFile is left out because checking it unchecks rbPage, whose toggled signal already runs
    // Update.
    for (QRadioButton* b : {rbPage, rbStart, rbMarker})
        connect(b, &QRadioButton::toggled, this, [this] { Update(); });
    connect(cbPage, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Update(); });
    Update();
}

TCompareForm::~TCompareForm() = default;

// The file run counts while rbFile is checked, even before one is loaded (null then); a page run
// is looked up by the combo index, which points at the placeholder when pages_ is empty.
const TMessungInfo* TCompareForm::Source() const {
    if (rbFile->isChecked()) return loaded_.get();
    if (rbPage->isChecked()) {
        const int i = cbPage->currentIndex();
        return i >= 0 && i < pages_.size() ? pages_[i].run : nullptr;
    }
    return nullptr;
}

// Unlike Source(), this falls back to the page caption whenever rbFile is unchecked, so with
// neither radio checked it still names the combo's current entry if that is a page.
QString TCompareForm::SourceName() const {
    if (rbFile->isChecked()) return loadedName_;
    const int i = cbPage->currentIndex();
    return i >= 0 && i < pages_.size() ? pages_[i].caption : QString();
}

// Anything but a checked and enabled marker option gives the default-constructed alignment; the
// indices are combo positions, which equal marker indices by FillMarkers' order.
OverlayAlignment TCompareForm::Alignment() const {
    OverlayAlignment a;
    if (rbMarker->isChecked() && rbMarker->isEnabled()) {
        a.kind = OverlayAlignment::Kind::Marker;
        a.ownMarker = cbOwnMarker->currentIndex();
        a.otherMarker = cbOtherMarker->currentIndex();
    }
    return a;
}

bool TCompareForm::ChooseFile() {
    const auto choice =
        dialogs().openFile(tr("Messung zum Vergleichen öffnen"),
                           tr("Zolt-Dateien (*.zolt);;Alle Dateien (*)"), DataFolder(), QString());
    // Cancelling returns false and keeps the previously loaded file, if any.
    if (!choice) return false;
    auto run = std::make_unique<TMessungInfo>();
    if (!run->Load(choice->path)) return false; // Load has said why
    // A run without rows has nothing to lay over, so it is refused like an unreadable one and the
    // earlier choice stays.
    if (run->RowCount() == 0) {
        dialogs().info(tr("Die Messung \"%1\" enthält keine Werte, die verglichen werden könnten.")
                           .arg(QFileInfo(choice->path).fileName()));
        return false;
    }
    // Only now is the old run replaced; this destroys a previously loaded run, so a pointer taken
    // from an earlier Source() no longer points to a live run.
    loaded_ = std::move(run);
    loadedName_ = QFileInfo(choice->path).fileName();
    lblFile->setText(loadedName_);
    lblFile->setToolTip(choice->path);
    // Checking here also covers calls from code, where no click has selected the file option.
    rbFile->setChecked(true);
    Update();
    return true;
}

// Out-of-range indices are ignored. Update is called even when the index is unchanged, because
// currentIndexChanged fires only on a change.
void TCompareForm::ChoosePage(int index) {
    if (index < 0 || index >= pages_.size()) return;
    rbPage->setChecked(true);
    cbPage->setCurrentIndex(index);
    Update();
}

// Call this after choosing the source: a later change of source refills cbOtherMarker and resets
// its selection. The indices are stored even while the marker option is disabled, but Alignment()
// reports them only once it is enabled and checked.
void TCompareForm::ChooseMarkers(int own, int other) {
    cbOwnMarker->setCurrentIndex(own);
    cbOtherMarker->setCurrentIndex(other);
    if (rbMarker->isEnabled()) rbMarker->setChecked(true);
    Update();
}

void TCompareForm::Update() {
    rbPage->setEnabled(!pages_.isEmpty());
    cbPage->setEnabled(!pages_.isEmpty());
    const TMessungInfo* source = Source();
    // Refilling only when the source changes keeps the user's pick in cbOtherMarker across the
    // many Update calls that leave the source as it is.
    if (source != markersOf_) {
        FillMarkers(cbOtherMarker, source);
        markersOf_ = source;
    }
    const bool ownMarkers = own_.MarkerCount() > 0;
    const bool otherMarkers = source && source->MarkerCount() > 0;
    const bool markers = ownMarkers && otherMarkers;
    rbMarker->setEnabled(markers);
    // Checking rbStart fires the toggled signals and so runs Update again, which then finds the
    // marker option unchecked.
    if (!markers && rbMarker->isChecked()) rbStart->setChecked(true);
    cbOwnMarker->setEnabled(markers && rbMarker->isChecked());
    cbOtherMarker->setEnabled(markers && rbMarker->isChecked());
    QString note;
    // When both runs have markers, the note stays empty and the label is hidden.
    if (!ownMarkers && !otherMarkers)
        note = tr("Keine der beiden Messungen hat Marker: ausgerichtet wird am Anfang.");
    else if (!ownMarkers)
        note = tr("Diese Messung hat keine Marker: ausgerichtet wird am Anfang.");
    else if (!otherMarkers)
        note = source ? tr("Die gewählte Messung hat keine Marker: ausgerichtet wird am Anfang.")
                      : tr("Wählen Sie zuerst eine Messung.");
    lblMarkerNote->setText(note);
    lblMarkerNote->setVisible(!note.isEmpty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(source != nullptr);
}
