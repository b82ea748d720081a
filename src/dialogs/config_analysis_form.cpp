/*
 * Builds the range-editing dialog for one analysis: a toolbar of actions, a list of the analysis's
 * ranges and a form of editors for one range. Selecting a row copies that range into the editors
 * through RangeEditor::FromRange and ShowValues. Add and Apply read the editors back with
 * EditorValues and let RangeEditor check and store them; on failure they focus the field
 * RangeEditor names. The FFilling flag separates programmatic fills from user edits, so that only
 * user edits enable the Apply action. Every change to the analysis is followed by RefreshList,
 * which rebuilds the list without firing the row signal.
 */
#include "dialogs/config_analysis_form.h"

#include "analysis/analyse_info.h"
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/gui/color_swatch.h"
#include "platform/gui/window_placement.h"
#include "platform/window_geometry.h"
#include "views/action_icons.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The picker's colours: the standard ones first, then the extended ones.
struct NamedColor {
    // Untranslated name, marked for translation and passed through tr() when the combo box is
    // filled.
    const char* name;
    QRgb rgb;
};
constexpr NamedColor kColors[] = {
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Schwarz"), 0x000000},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Kastanienbraun"), 0x800000},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Grün"), 0x008000},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Olivgrün"), 0x808000},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Marineblau"), 0x000080},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Violett"), 0x800080},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Petrol"), 0x008080},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Grau"), 0x808080},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Silber"), 0xC0C0C0},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Rot"), 0xFF0000},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Hellgrün"), 0x00FF00},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Gelb"), 0xFFFF00},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Blau"), 0x0000FF},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Fuchsia"), 0xFF00FF},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Aquamarin"), 0x00FFFF},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Weiß"), 0xFFFFFF},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Geldgrün"), 0xC0DCC0},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Himmelblau"), 0xA6CAF0},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Cremefarben"), 0xFFFBF0},
    {QT_TRANSLATE_NOOP("TConfigAnalysisForm", "Mittelgrau"), 0xA0A0A4},
};
// SetColor, EditorValues' caller and the activation handler compare item data against this value
// to recognise the custom entry.
constexpr int kCustomColor = -1; // item data of the "Benutzerdefiniert..." entry

// Draws a 16 x 12 icon: the colour fills it, and a black outline from (0,0) to (15,11) keeps the
// border's last row and column inside the pixmap.
QIcon swatch(const QColor& c) {
    QPixmap pm(16, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}
} // namespace

TConfigAnalysisForm::TConfigAnalysisForm(TAnalyseInfo& analysis, QWidget* parent)
    : QDialog(parent), FAnalysis(analysis) {
    setObjectName(QStringLiteral("ConfigAnalysisForm"));
    setWindowTitle(tr("Analyse vorbereiten"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);

    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    // Creates one toolbar action and gives its tool button the same object name, so the action is
    // found by button() and the widget by name as well. Only the Apply action is kept, because its
    // enabled state tracks unapplied edits.
    auto add = [this, bar](const char* name, const QString& hint, int icon, auto slot) {
        auto* a = bar->addAction(ActionIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            b->setObjectName(a->objectName());
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("btnAdd", tr("Temperaturbereich zufügen"), 15, [this] { Add(); });
    add("btnDel", tr("Temperaturbereich entfernen"), 16, [this] { Delete(); });
    btnApply = add("btnApply", tr("Änderungen übernehmen"), 30, [this] { Apply(); });
    bar->addSeparator();
    add("btnClearList", tr("Alle definierten Bereiche löschen"), 10, [this] { ClearList(); });
    bar->addSeparator();
    // Move(0) shifts the focused range up, Move(1) down.
    add("btnUp", tr("Aktuell markierten Bereich nach oben schieben"), 28, [this] { Move(0); });
    add("btnDown", tr("Aktuell markierten Bereich nach unten schieben"), 29, [this] { Move(1); });
    bar->addSeparator();
    add("btnLoad", tr("Analyseeinstellungen laden"), 3, [this] { Load(); });
    add("btnSave", tr("Analyseeinstellungen speichern"), 4, [this] { Save(); });

    vstAreas = new QListWidget(this);
    vstAreas->setObjectName(QStringLiteral("vstAreas"));
    vstAreas->setFixedWidth(150);
    vstAreas->setStyleSheet(QStringLiteral("QListWidget { background: #c0c0c0; }"));
    // The editors are overwritten only when Range yields a range for the new row.
    connect(vstAreas, &QListWidget::currentRowChanged, this, [this](int row) {
        if (const TAnalyseBereich* r = FAnalysis.Range(row)) ShowValues(RangeEditor::FromRange(*r));
    });

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    tbarTransp = new QSlider(Qt::Horizontal, this);
    tbarTransp->setObjectName(QStringLiteral("tbarTransp"));
    // Transparency in percent, moving in steps of 10 for arrow keys, page keys and ticks.
    tbarTransp->setRange(0, 100);
    tbarTransp->setSingleStep(10);
    tbarTransp->setPageStep(10);
    tbarTransp->setTickInterval(10);
    tbarTransp->setTickPosition(QSlider::TicksBelow);
    ColorBox = new QComboBox(this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    // Each listed colour carries its colour reference as item data under the default role; the
    // custom entry carries kCustomColor instead.
    for (const NamedColor& c : kColors)
        ColorBox->addItem(swatch(QColor(c.rgb)), tr(c.name), ToColorRef(QColor(c.rgb)));
    ColorBox->addItem(tr("Benutzerdefiniert..."), kCustomColor);
    edtSchwellTemp = new QLineEdit(this);
    edtSchwellTemp->setObjectName(QStringLiteral("edtSchwellTemp"));
    // No typing filter: one that swallows a letter turns "1e3" into 13 °C without a word.
    // The number is checked on add and apply, and the message says the allowed range.
    comboCond = new QComboBox(this);
    comboCond->setObjectName(QStringLiteral("comboCond"));
    // The position of these items is the condition index that is stored and read back; ShowValues
    // and ConditionChosen compare it with TAnalyseBereich::Bounded.
    comboCond->addItems({tr("größer"), tr("kleiner"), tr("begrenzt")});
    edtGrenzTemp = new QLineEdit(this);
    edtGrenzTemp->setObjectName(QStringLiteral("edtGrenzTemp"));
    auto box = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        // Every toggle calls Edited, but toggles made while ShowValues is filling do not enable
        // Apply.
        connect(c, &QCheckBox::toggled, this, [this] { Edited(); });
        return c;
    };
    chkSteigend = box("chkSteigend", tr("Steigend"));
    chkFallend = box("chkFallend", tr("Fallend"));
    chkMaximum = box("chkMaximum", tr("Maximum"));
    chkMinimum = box("chkMinimum", tr("Minimum"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int labelNo = 0;
    // Adds one form row whose label is named lbl1, lbl2 and so on in row order, with a unit label
    // right of the field when unit is not empty. The hand-built transparency and borders rows
    // share the counter, so the seven labels run from lbl1 (name) to lbl7 (borders).
    auto row = [this, form, &labelNo](const QString& text, QWidget* field, const QString& unit) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("lbl%1").arg(++labelNo));
        if (unit.isEmpty()) {
            form->addRow(label, field);
            return;
        }
        auto* line = new QHBoxLayout;
        line->addWidget(field);
        line->addWidget(new QLabel(unit, this));
        form->addRow(label, line);
    };
    row(tr("Bezeichnung:"), edtName, {});
    auto* transp = new QGridLayout;
    transp->addWidget(tbarTransp, 0, 0, 1, 2);
    transp->addWidget(new QLabel(QStringLiteral("0"), this), 1, 0, Qt::AlignLeft);
    transp->addWidget(new QLabel(QStringLiteral("100"), this), 1, 1, Qt::AlignRight);
    auto* transpLabel = new QLabel(tr("Transparenz [%]:"), this);
    transpLabel->setObjectName(QStringLiteral("lbl%1").arg(++labelNo));
    form->addRow(transpLabel, transp);
    row(tr("Farbe:"), ColorBox, {});
    row(tr("Schwelltemperatur:"), edtSchwellTemp, tr("°C"));
    row(tr("Bedingung:"), comboCond, {});
    row(tr("Grenztemperatur:"), edtGrenzTemp, tr("°C"));
    auto* borders = new QGridLayout;
    borders->addWidget(chkSteigend, 0, 0);
    borders->addWidget(chkFallend, 0, 1);
    borders->addWidget(chkMaximum, 1, 0);
    borders->addWidget(chkMinimum, 1, 1);
    auto* bordersLabel = new QLabel(tr("Anwenden auf:"), this);
    bordersLabel->setObjectName(QStringLiteral("lbl%1").arg(++labelNo));
    form->addRow(bordersLabel, borders);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(tr("Temperaturbereiche:"), this));
    listColumn->addWidget(vstAreas, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(listColumn);
    middle->addLayout(form, 1);

    chkRunOnClose = new QCheckBox(tr("Analyse beim Schließen ausführen"), this);
    chkRunOnClose->setObjectName(QStringLiteral("chkRunOnClose"));
    // Checked by default; RunOnClose reports its state to the caller.
    chkRunOnClose->setChecked(true);
    auto* close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(QStringLiteral("btnCancel"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* foot = new QHBoxLayout;
    foot->addWidget(chkRunOnClose);
    foot->addStretch();
    foot->addWidget(close);

    auto* top = new QVBoxLayout(this);
    // As the layout's menu bar, the toolbar spans the full width above the list and the form.
    top->setMenuBar(bar);
    top->addLayout(middle, 1);
    top->addLayout(foot);

    connect(edtName, &QLineEdit::textChanged, this, [this] { Edited(); });
    connect(edtSchwellTemp, &QLineEdit::textChanged, this, [this] { Edited(); });
    connect(edtGrenzTemp, &QLineEdit::textChanged, this, [this] { Edited(); });
    connect(tbarTransp, &QSlider::valueChanged, this, [this] { Edited(); });
    // activated fires only on a user choice, not on the setCurrentIndex calls inside ShowValues.
    connect(comboCond, &QComboBox::activated, this, [this](int i) { ConditionChosen(i); });
    // Choosing the custom entry opens the colour chooser seeded with the colour the editors
    // report; if the chooser returns no colour, that start colour is set again through SetColor.
    connect(ColorBox, &QComboBox::activated, this, [this](int i) {
        if (ColorBox->itemData(i).toInt() == kCustomColor) {
            const QColor initial = FromColorRef(EditorValues().Color);
            const auto chosen = dialogs().chooseColor(initial);
            SetColor(ToColorRef(chosen ? *chosen : initial));
        }
        Edited();
    });

    // The editors start from RangeEditor's initial values with Apply disabled, then the list is
    // filled from the analysis.
    ShowValues(RangeEditor::Initial());
    RefreshList();

    const WindowGeometry g = LoadWindowGeometry(objectName());
    // The stored size is capped at 531 x 433; a stored 600 x 400 is placed as 531 x 400.
    PlaceWindow(this, g, QSize(std::min(g.width, 531), std::min(g.height, 433)));
}

TConfigAnalysisForm::~TConfigAnalysisForm() {
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

// Searches the dialog's children by object name, so names given in the toolbar lambda, such as
// btnApply, resolve here; an unknown name yields null.
QAction* TConfigAnalysisForm::button(const QString& name) const {
    return findChild<QAction*>(name);
}

bool TConfigAnalysisForm::RunOnClose() const {
    return chkRunOnClose->isChecked();
}

int TConfigAnalysisForm::FocusedRow() const {
    const int row = vstAreas->currentRow();
    // A list row at or beyond the analysis's range count counts as no focus, so callers never get
    // an index the analysis lacks.
    return row >= 0 && row < FAnalysis.RangeCount() ? row : -1;
}

void TConfigAnalysisForm::FocusRow(int row) {
    vstAreas->setCurrentRow(row);
}

RangeEditorValues TConfigAnalysisForm::EditorValues() const {
    RangeEditorValues v;
    v.Name = edtName->text();
    v.ThresholdText = edtSchwellTemp->text();
    v.LimitText = edtGrenzTemp->text();
    v.Condition = comboCond->currentIndex();
    // The four checkboxes combine into one bit set; each unchecked box contributes 0.
    v.Border = (chkSteigend->isChecked() ? TAnalyseBereich::Rising : 0) |
               (chkFallend->isChecked() ? TAnalyseBereich::Falling : 0) |
               (chkMinimum->isChecked() ? TAnalyseBereich::Minimum : 0) |
               (chkMaximum->isChecked() ? TAnalyseBereich::Maximum : 0);
    // The custom entry keeps a colour from outside the list under role UserRole + 1; when the
    // current item has one, it wins over the item's ordinary data.
    v.Color = ColorBox->currentData(Qt::UserRole + 1).isValid()
                  ? ColorBox->currentData(Qt::UserRole + 1).toUInt()
                  : ColorBox->currentData().toUInt();
    v.Transparency = tbarTransp->value();
    return v;
}

void TConfigAnalysisForm::SetColor(quint32 color) {
    int index = -1;
    // Looks for the listed entry whose colour equals the requested one, skipping the custom entry
    // by its marker.
    for (int i = 0; i < ColorBox->count(); ++i)
        if (ColorBox->itemData(i).toInt() != kCustomColor &&
            ColorBox->itemData(i).toUInt() == color)
            index = i;
    const int custom = ColorBox->count() - 1;
    if (index < 0) {
        // A colour outside the list sits in the custom entry.
        index = custom;
        // Example: a colour missing from kColors becomes the custom entry's icon and its UserRole
        // + 1 data, and that entry is selected.
        ColorBox->setItemIcon(custom, swatch(FromColorRef(color)));
        ColorBox->setItemData(custom, color, Qt::UserRole + 1);
    } else {
        ColorBox->setItemIcon(custom, QIcon());
        ColorBox->setItemData(custom, QVariant(), Qt::UserRole + 1);
    }
    ColorBox->setCurrentIndex(index);
}

void TConfigAnalysisForm::ShowValues(const RangeEditorValues& v) {
    // While FFilling is true, the setText, setValue and setChecked calls below reach Edited
    // without enabling Apply.
    FFilling = true;
    edtName->setText(v.Name);
    tbarTransp->setValue(v.Transparency);
    SetColor(v.Color);
    edtSchwellTemp->setText(v.ThresholdText);
    edtGrenzTemp->setText(v.LimitText);
    chkSteigend->setChecked(v.Border & TAnalyseBereich::Rising);
    chkFallend->setChecked(v.Border & TAnalyseBereich::Falling);
    chkMinimum->setChecked(v.Border & TAnalyseBereich::Minimum);
    chkMaximum->setChecked(v.Border & TAnalyseBereich::Maximum);
    // An index outside 0 to 2 leaves the combo box on its previous condition, and the enabling
    // below follows whatever it shows.
    if (v.Condition >= 0 && v.Condition <= 2) comboCond->setCurrentIndex(v.Condition);
    const bool bounded = comboCond->currentIndex() == TAnalyseBereich::Bounded;
    // The limit field and the four border boxes are editable only for the bounded condition.
    for (QWidget* w : {static_cast<QWidget*>(edtGrenzTemp), static_cast<QWidget*>(chkSteigend),
                       static_cast<QWidget*>(chkFallend), static_cast<QWidget*>(chkMaximum),
                       static_cast<QWidget*>(chkMinimum)})
        w->setEnabled(bounded);
    FFilling = false;
    // The editors now match their source, so there is nothing to apply.
    btnApply->setEnabled(false);
}

void TConfigAnalysisForm::ConditionChosen(int index) {
    const bool bounded = index == TAnalyseBereich::Bounded;
    for (QWidget* w : {static_cast<QWidget*>(edtGrenzTemp), static_cast<QWidget*>(chkSteigend),
                       static_cast<QWidget*>(chkFallend), static_cast<QWidget*>(chkMaximum),
                       static_cast<QWidget*>(chkMinimum)})
        w->setEnabled(bounded);
    Edited();
}

void TConfigAnalysisForm::Edited() {
    // A user change enables Apply; only a fill, a successful add or a successful apply disables it
    // again.
    if (!FFilling) btnApply->setEnabled(true);
}

void TConfigAnalysisForm::Focus(RangeEditor::Field field) {
    // Maps the field RangeEditor reported as failing to its editor; None and any other field leave
    // the focus where it is.
    QLineEdit* edit = field == RangeEditor::Field::Threshold ? edtSchwellTemp
                      : field == RangeEditor::Field::Limit   ? edtGrenzTemp
                      : field == RangeEditor::Field::Name    ? edtName
                                                             : nullptr;
    if (!edit) return;
    edit->setFocus();
    // Selecting the whole text lets the user overwrite the refused value at once.
    edit->selectAll();
}

void TConfigAnalysisForm::RefreshList() {
    const int current = vstAreas->currentRow();
    // Blocking the list's signals keeps clear() and the refill from emitting currentRowChanged,
    // which would overwrite the editors.
    const QSignalBlocker block(vstAreas);
    vstAreas->clear();
    for (int i = 0; i < FAnalysis.RangeCount(); ++i) {
        const TAnalyseBereich* r = FAnalysis.Range(i);
        auto* item = new QListWidgetItem(r->Name, vstAreas);
        item->setIcon(ColorSwatch(FromColorRef(r->Color)));
    }
    // The previous row is selected again if it still exists; with three ranges left, a former row
    // 3 ends up with no selection. Either way the editors keep their contents.
    if (current >= 0 && current < vstAreas->count()) vstAreas->setCurrentRow(current);
}

void TConfigAnalysisForm::Add() {
    RangeEditor::Field failing = RangeEditor::Field::None;
    // A negative result means the values were refused, and failing names the editor to focus.
    if (RangeEditor::Add(FAnalysis, EditorValues(), &failing) < 0) {
        Focus(failing);
        return;
    }
    RefreshList();
    // The new range is in the analysis, so the editors count as applied.
    btnApply->setEnabled(false);
}

void TConfigAnalysisForm::Apply() {
    const int row = FocusedRow();
    RangeEditor::Field failing = RangeEditor::Field::None;
    // With a focused row, the values replace that range.
    if (row >= 0) {
        if (!RangeEditor::Apply(FAnalysis, row, EditorValues(), &failing)) {
            Focus(failing);
            return;
        }
    } else if (!RangeEditor::ToRange(EditorValues()).Range) {
        Focus(RangeEditor::ToRange(EditorValues()).Failing);
        return;
    }
    RefreshList();
    btnApply->setEnabled(false);
}

void TConfigAnalysisForm::Delete() {
    const int row = FocusedRow();
    if (row < 0) return;
    // The question defaults to No, and only a No answer stops the deletion.
    if (dialogs().message(tr("Bestätigen"),
                          tr("Wollen Sie den aktuellen Temperaturbereich wirklich löschen?"),
                          Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                          Dialogs::Owner::ActiveWindow) == Dialogs::Answer::No)
        return;
    FAnalysis.DeleteRange(row);
    RefreshList();
}

void TConfigAnalysisForm::ClearList() {
    if (dialogs().message(tr("Bestätigen"),
                          tr("Wollen Sie alle vorhandenen Temperaturbereiche wirklich löschen?"),
                          Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                          Dialogs::Owner::ActiveWindow) == Dialogs::Answer::No)
        return;
    FAnalysis.ClearRanges();
    RefreshList();
}

void TConfigAnalysisForm::Move(int direction) {
    const int row = FocusedRow();
    // MoveRange runs only for a focused row, and its result says whether the range moved.
    const bool moved = row >= 0 && FAnalysis.MoveRange(row, direction);
    RefreshList();
    if (moved) {
        // The focus follows the moved range; its values are in the editors already.
        const QSignalBlocker block(vstAreas);
        // Direction 0 moved the range one place up and any other value one place down; moving row
        // 2 up, for example, focuses row 1.
        vstAreas->setCurrentRow(direction == 0 ? row - 1 : row + 1);
    }
}

void TConfigAnalysisForm::Load() {
    // Reloads the definition into the analysis and rebuilds the list; the editors keep their
    // values.
    FAnalysis.LoadDefinition(QString());
    RefreshList();
}

void TConfigAnalysisForm::Save() {
    FAnalysis.SaveDefinition(true);
}

void TConfigAnalysisForm::keyPressEvent(QKeyEvent* event) {
    // Enter must not close the dialog: there is no default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Every other key, Escape included, gets QDialog's handling.
    QDialog::keyPressEvent(event);
}
