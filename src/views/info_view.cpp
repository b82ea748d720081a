#include "views/info_view.h"

#include "model/measurement_protection.h"
#include "model/messung_info.h"
#include "platform/locale_text.h"
#include "platform/ole_date.h"
#include "platform/program_folder.h"
#include "platform/win1252.h"
#include "session/measurement_session.h"
#include "settings/global_vars.h"
#include "views/edit_wnd.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

InfoView::InfoView(MeasurementSession& session, TGlobalVars& settings, QWidget* parent)
    : QWidget(parent), session_(session), date_(new QLabel(this)), time_(new QLabel(this)),
      name_(new QLineEdit(this)), user_(new QComboBox(this)),
      description_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("tabInfo"));
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight);
    auto caption = [&](int number, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QStringLiteral("lbl%1").arg(number));
        return l;
    };
    date_->setObjectName(QStringLiteral("lblMeasDate"));
    time_->setObjectName(QStringLiteral("lblMeasTime"));
    date_->setText(tr("Unbekannt"));
    time_->setText(tr("Unbekannt"));
    name_->setObjectName(QStringLiteral("edtName"));
    user_->setObjectName(QStringLiteral("comboUser"));
    user_->setEditable(true);
    user_->setInsertPolicy(QComboBox::NoInsert);
    description_->setObjectName(QStringLiteral("memoInfo"));
    form->addRow(caption(100, tr("Datum Messung:")), date_);
    form->addRow(caption(101, tr("Messungsstart:")), time_);
    form->addRow(caption(102, tr("Messungsname:")), name_);
    form->addRow(caption(103, tr("Gemessen durch:")), user_);
    form->addRow(new QLabel(tr("Messungsbeschreibung:")), description_);
    auto* password = new QPushButton(tr("Messung schützen"), this);
    password->setObjectName(QStringLiteral("btnPassword"));
    password->setFlat(true);
    connect(password, &QPushButton::clicked, this, [this, &settings] {
        // What was typed before goes with the first question, not with one of its own.
        MeasurementProtection::Protect(
            session_.Document(), settings.MasterPW(),
            MeasurementProtection::TypedFields{name_->text(), user_->currentText(),
                                               description_->toPlainText()});
        ShowFields();
        session_.DocumentChanged();
        Q_EMIT fieldsTaken();
    });
    form->addRow(QString(), password);
    // A read-out learns its start only at the end.
    connect(&session_, &MeasurementSession::readoutDone, this, [this] { ShowStart(); });
    LoadUserList();
    BuildUserEditor(settings);
}

bool InfoView::Commit() {
    TMessungInfo& m = session_.Document();
    const QString title = m.Title;
    // One question for every changed field; a refused change leaves the screen, which
    // shows what the measurement (and so its file) holds.
    if (!m.SetInfoFields(name_->text(), user_->currentText(), description_->toPlainText()))
        ShowFields();
    session_.DocumentChanged();
    return m.Title != title;
}

void InfoView::Fill() {
    ShowStart();
    ShowFields();
}

void InfoView::ShowFields() {
    const TMessungInfo& m = session_.Document();
    if (user_->currentText() != m.User) user_->setEditText(m.User);
    if (description_->toPlainText() != m.Description) description_->setPlainText(m.Description);
    if (name_->text() != m.Title) name_->setText(m.Title);
}

void InfoView::ShowStart() {
    const TMessungInfo& m = session_.Document();
    const QDateTime start = fromOleDate(m.StartTime);
    date_->setText(QLocale().toString(start.date(), QLocale::ShortFormat));
    QString time = LongTimeText(start.time());
    QString why;
    switch (m.StartIs) {
    case TMessungInfo::StartKind::Begun:
        break;
    case TMessungInfo::StartKind::LoggerClock:
        time = tr("%1 (nach der Uhr des Zolt)").arg(time);
        why = tr("Das Zolt zeichnet bis zum Auslesen auf: Seine Uhr beim Auslesen, zurückgerechnet "
                 "um die Dauer der Aufzeichnung, ist ihr Beginn (auf ein Messintervall genau).");
        break;
    case TMessungInfo::StartKind::ReadOutTime:
        time = tr("%1 (Zeitpunkt des Auslesens)").arg(time);
        why = tr("Wann die Aufzeichnung begann, kann dieses Zolt nicht sagen. Datum und Uhrzeit "
                 "sind die des Auslesens; die Zeiten der Messwerte zählen ab dem Beginn der "
                 "Aufzeichnung.");
        break;
    }
    time_->setText(time);
    time_->setToolTip(why);
    date_->setToolTip(why);
}

void InfoView::LoadUserList() {
    // The user's own list; a list shipped beside an installed program until there is one.
    QString path = UserConfigFile(QStringLiteral("User.txt"));
    if (!QFileInfo::exists(path)) path = ProgramFolder() + QStringLiteral("User.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Read as the editor writes it: Windows-1252, so "€" or "Š" stay what they were.
    const QStringList names = LinesFromWin1252(file.readAll());
    const QString current = user_->currentText();
    user_->clear();
    user_->addItems(names);
    user_->setEditText(current);
}

void InfoView::EditUserList() {
    // Saved where the program may write: beside a portable program, in the user's
    // configuration folder when installed.
    const QString path = UserConfigFile(QStringLiteral("User.txt"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    userEditor_->AutoSaveFile = true;
    userEditor_->SetLoadFromFile(path);
    if (!userEditor_->Execute(this)) return;
    // The combo shows what was just confirmed: when the user chose not to create
    // "User.txt" and saved elsewhere (or nowhere), the typed names are not lost.
    const QString current = user_->currentText();
    user_->clear();
    user_->addItems(userEditor_->Lines);
    user_->setEditText(current);
}

void InfoView::BuildUserEditor(TGlobalVars& settings) {
    userEditor_ = new TEditWnd(this);
    userEditor_->setObjectName(QStringLiteral("ewUser"));
    userEditor_->AllowESC = true;
    userEditor_->AutoSaveFile = true;
    userEditor_->SetHeight(480);
    userEditor_->SetWidth(640);
    userEditor_->Left = 5;
    userEditor_->Top = 75;
    userEditor_->Position = TEditWnd::Placement::CenterScreen;
    userEditor_->ScrollBarStyle = TEditWnd::ScrollBars::Vertical;
    // The window speaks the program's language.
    userEditor_->Language = settings.LocaleID() == 9 ? TEditWnd::dlEnglish : TEditWnd::dlGerman;

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popUser"));
    QAction* edit = menu->addAction(tr("Vorlage bearbeiten"));
    edit->setObjectName(QStringLiteral("menuUserEdit"));
    connect(edit, &QAction::triggered, this, [this] { EditUserList(); });
    // The typing field's own menu (cut, copy, paste) gets the item at its end.
    QLineEdit* field = user_->lineEdit();
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(field, &QWidget::customContextMenuRequested, this, [field, edit](const QPoint& pos) {
        QMenu* context = field->createStandardContextMenu();
        context->addSeparator();
        context->addAction(edit);
        context->exec(field->mapToGlobal(pos));
        delete context;
    });
}
