/*
 * Builds the Info page as one form: the measurement's start date and time, editable name, user and
 * description, a button that protects the measurement, and a read-only table of per-channel
 * statistics. Fields move between screen and document only on request: ShowFields copies the
 * document onto the screen, and Commit copies the screen into the document and then calls
 * DocumentChanged. The session's signals drive the rest. New rows and reset excursions schedule a
 * statistics refresh through a one-second single-shot timer, and the end of a read-out rewrites
 * the start. The user combo's list comes from User.txt and is edited in a TEditWnd opened from the
 * combo's context menu.
 */
#include "views/info_view.h"

#include "model/channel_statistics.h"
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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

InfoView::InfoView(MeasurementSession& session, TGlobalVars& settings, QWidget* parent)
    : QWidget(parent), session_(session), date_(new QLabel(this)), time_(new QLabel(this)),
      name_(new QLineEdit(this)), user_(new QComboBox(this)),
      description_(new QPlainTextEdit(this)), stats_(new QTableWidget(this)),
      statsTimer_(new QTimer(this)) {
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
    // Editable, so any name can be typed; NoInsert keeps typed names out of the list, which only
    // User.txt or the editor fills.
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
        // Afterwards the screen shows what the document now holds, the session hears of the
        // change, and fieldsTaken tells the owner that the typed fields are already in the
        // document.
        ShowFields();
        session_.DocumentChanged();
        Q_EMIT fieldsTaken();
    });
    form->addRow(QString(), password);
    stats_->setObjectName(QStringLiteral("tblStatistics"));
    stats_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stats_->verticalHeader()->hide();
    stats_->setSelectionMode(QAbstractItemView::NoSelection);
    form->addRow(new QLabel(tr("Statistik:")), stats_);
    // Single-shot: each start gives one refresh a second later, and StatisticsLater decides when
    // to start it.
    statsTimer_->setSingleShot(true);
    statsTimer_->setInterval(1000);
    connect(statsTimer_, &QTimer::timeout, this, &InfoView::ShowStatistics);
    connect(&session_, &MeasurementSession::rowsAppended, this, [this] { StatisticsLater(); });
    connect(&session_, &MeasurementSession::excursionsReset, this, [this] { StatisticsLater(); });
    // A read-out learns its start only at the end.
    connect(&session_, &MeasurementSession::readoutDone, this, [this] { ShowStart(); });
    // The list is loaded before the editor is built; the editor starts with empty Lines and only
    // reads the file when EditUserList opens it.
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
    // DocumentChanged runs whatever SetInfoFields returned.
    session_.DocumentChanged();
    // Compares the title before and after, so a refused or unchanged title gives false.
    return m.Title != title;
}

void InfoView::Fill() {
    // The full refresh: start, fields and statistics, in that order.
    ShowStart();
    ShowFields();
    ShowStatistics();
}

void InfoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the page recomputes at once, catching up on rows that arrived while it was hidden.
    ShowStatistics();
}

void InfoView::StatisticsLater() {
    // A hidden page does no work; it catches up when it is shown.
    if (isVisible() && !statsTimer_->isActive()) statsTimer_->start();
}

void InfoView::ShowStatistics() {
    // Stopping the timer keeps a pending refresh from repeating the work done here, whether this
    // call came from the timer, showEvent or Fill.
    statsTimer_->stop();
    const TMessungInfo& m = session_.Document();
    const auto& band = session_.Band();
    // The band is optional; without one, ComputeStatistics gets null.
    const auto stats = ComputeStatistics(m, band ? &*band : nullptr);
    // The first channel's insideMs decides for the whole table whether the four band columns
    // appear: six columns without them, ten with them.
    const bool withBand = !stats.empty() && stats.front().insideMs.has_value();
    QStringList captions = {
        tr("Kanal"), tr("Minimum"), tr("Maximum"), tr("Mittelwert"), tr("Standardabweichung"),
        tr("MKT")};
    if (withBand)
        captions << tr("im Band") << tr("darüber") << tr("darunter") << tr("Abweichungen");
    // clear removes the items and the header texts, so the captions are set again after it; the
    // table owns the new items.
    stats_->clear();
    stats_->setColumnCount(static_cast<int>(captions.size()));
    stats_->setHorizontalHeaderLabels(captions);
    stats_->setRowCount(static_cast<int>(stats.size()));
    const QLocale locale;
    // With one decimal, 21.37 shows as "21.4 °C", the decimal mark following the locale; the
    // seconds helper turns milliseconds into seconds, so 12345 ms gives "12.3 s".
    const auto degrees = [&](double v) { return tr("%1 °C").arg(locale.toString(v, 'f', 1)); };
    const auto seconds = [&](quint64 ms) {
        return tr("%1 s").arg(locale.toString(static_cast<double>(ms) / 1000.0, 'f', 1));
    };
    for (int r = 0; r < static_cast<int>(stats.size()); ++r) {
        const ChannelStatistics& s = stats[static_cast<std::size_t>(r)];
        // Minimum and maximum carry the time at which they occurred; the standard deviation is a
        // temperature difference, so it is given in K with two decimals.
        QStringList cells = {m.GetChannel(s.channel)->Name,
                             tr("%1 bei %2").arg(degrees(s.min), seconds(s.minMs)),
                             tr("%1 bei %2").arg(degrees(s.max), seconds(s.maxMs)),
                             degrees(s.mean),
                             tr("%1 K").arg(locale.toString(s.standardDeviation, 'f', 2)),
                             degrees(s.meanKinetic)};
        if (withBand)
            cells << seconds(*s.insideMs) << seconds(*s.aboveMs) << seconds(*s.belowMs)
                  << tr("%1 (%2)").arg(s.excursions).arg(seconds(s.excursionMs));
        for (int c = 0; c < cells.size(); ++c)
            stats_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    stats_->resizeColumnsToContents();
}

void InfoView::ShowFields() {
    const TMessungInfo& m = session_.Document();
    // Each widget is written only when its text differs, because setting a text resets the cursor
    // and the field's undo history; a field that already matches is left exactly as the user has
    // it.
    if (user_->currentText() != m.User) user_->setEditText(m.User);
    if (description_->toPlainText() != m.Description) description_->setPlainText(m.Description);
    if (name_->text() != m.Title) name_->setText(m.Title);
}

void InfoView::ShowStart() {
    const TMessungInfo& m = session_.Document();
    // StartTime is an OLE date; the date is shown in the locale's short format.
    const QDateTime start = fromOleDate(m.StartTime);
    date_->setText(QLocale().toString(start.date(), QLocale::ShortFormat));
    QString time = LongTimeText(start.time());
    QString why;
    switch (m.StartIs) {
    case TMessungInfo::StartKind::Begun:
        // A measurement that was begun needs no explanation; the empty tooltip also removes one
        // left over from an earlier start kind.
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
    // The date gets the same tooltip because both come from the same start value.
    date_->setToolTip(why);
}

void InfoView::LoadUserList() {
    // The user's own list; a list shipped beside an installed program until there is one.
    QString path = UserConfigFile(QStringLiteral("User.txt"));
    // The program folder's list is only a fallback while the user has no list of their own.
    if (!QFileInfo::exists(path)) path = ProgramFolder() + QStringLiteral("User.txt");
    QFile file(path);
    // A list that cannot be opened leaves the combo as it was.
    if (!file.open(QIODevice::ReadOnly)) return;
    // Read as the editor writes it: Windows-1252, so "€" or "Š" stay what they were.
    const QStringList names = LinesFromWin1252(file.readAll());
    // clear would also empty the typed name, so the current text is saved first and put back
    // afterwards.
    const QString current = user_->currentText();
    user_->clear();
    user_->addItems(names);
    user_->setEditText(current);
}

void InfoView::EditUserList() {
    // Saved where the program may write: beside a portable program, in the user's
    // configuration folder when installed.
    const QString path = UserConfigFile(QStringLiteral("User.txt"));
    // The folder is created first, so the save at the end of the editor does not fail on a missing
    // directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // AutoSaveFile is set again before the path on every call, so the editor always offers to
    // save.
    userEditor_->AutoSaveFile = true;
    // A missing User.txt is asked about; if the user refuses, the editor keeps its earlier path,
    // and with none it asks for a file when saving.
    userEditor_->SetLoadFromFile(path);
    // A cancelled editor or a failed save leaves the combo unchanged.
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
    // The menu is built fresh on each request and deleted after exec; the action belongs to
    // popUser, so it survives that deletion and is reused.
    connect(field, &QWidget::customContextMenuRequested, this, [field, edit](const QPoint& pos) {
        QMenu* context = field->createStandardContextMenu();
        context->addSeparator();
        context->addAction(edit);
        context->exec(field->mapToGlobal(pos));
        delete context;
    });
}
