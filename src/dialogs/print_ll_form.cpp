/*
 * Offers four print paths and a cancel button. Each button, made by AddButton, stores its
 * PrintChoice and ends the dialog with that choice as the result code, so both Result() and the
 * value exec returns tell which was pressed. The window keeps its stored position, has a fixed
 * size and a title bar with no close button.
 */
#include "dialogs/print_ll_form.h"

#include "platform/window_geometry.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

TPrintLLForm::TPrintLLForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintLLForm"));
    setWindowTitle(tr("Druckoptionen"));
    // A customised title bar with only the title hint: the window shows no close or other title
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    auto* choices = new QVBoxLayout;
    choices->setSpacing(10);
    AddButton("btnPrint", tr(" &Direkt drucken (mit Druckerauswahl)"), PrintChoice::Print);
    AddButton("btnPreview", tr(" &Vorschau mit Standarddruckvorlage"), PrintChoice::Preview);
    AddButton("btnSelect", tr("Vorschau mit &Auswahl der Vorlage..."), PrintChoice::PreviewSelect);
    AddButton("btnDesigner", tr("Druckformular-De&signer"), PrintChoice::Designer);
    // At this point the only push buttons are the four choices; the cancel button is made
    // afterwards, so it lands in the bottom panel instead.
    for (QPushButton* b : findChildren<QPushButton*>())
        choices->addWidget(b);
    layout->addLayout(choices);
    layout->addStretch();

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFrameShape(QFrame::StyledPanel);
    auto* bottomLayout = new QVBoxLayout(bottom);
    QPushButton* close = AddButton("btnClose", tr("&Abbrechen"), PrintChoice::Cancel);
    bottomLayout->addWidget(close);
    layout->addWidget(bottom);
    // Esc ends the dialog with the result it has: Cancel.

    const WindowGeometry g = LoadWindowGeometry(objectName());
    move(g.left, g.top);
    // Fixed size; only the stored position is taken from the saved geometry.
    setFixedSize(300, 330);
}

TPrintLLForm::~TPrintLLForm() {
    SaveWindowGeometry(objectName(), pos().y(), pos().x(), width(), height());
}

QPushButton* TPrintLLForm::AddButton(const char* name, const QString& caption, PrintChoice result) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(36);
    b->setAutoDefault(false);
    // The lambda keeps its own copy of the choice, so each button reports the one it was made
    // with.
    connect(b, &QPushButton::clicked, this, [this, result] {
        FResult = result;
        // The choice's integer value becomes the exec result.
        done(static_cast<int>(result));
    });
    return b;
}
