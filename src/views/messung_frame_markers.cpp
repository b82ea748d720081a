// Markers on the measurement chart, and the page's list of users.
#include "model/messung_info.h"
#include "platform/program_folder.h"
#include "settings/global_vars.h"
#include "views/action_icons.h"
#include "views/edit_wnd.h"
#include "views/manage_markers_form.h"
#include "views/marker_drawing.h"
#include "views/messung_frame.h"

#include "session/measurement_session.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

void TMessungFrame::BuildMarkerButtons() {
    auto* show = new QAction(ActionIcon(34), tr("Marker ein/ausblenden"), this);
    show->setObjectName(QStringLiteral("btnShowMarker"));
    show->setToolTip(show->text());
    show->setCheckable(true);
    tbarMessung->addAction(show);
    btnShowMarker = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(show));
    if (btnShowMarker) btnShowMarker->setObjectName(show->objectName());
    connect(show, &QAction::triggered, this, [this](bool down) {
        if (down)
            ShowMarkers();
        else
            HideMarkers();
    });
    auto* edit = new QAction(ActionIcon(35), tr("Marker bearbeiten"), this);
    edit->setObjectName(QStringLiteral("btnEditMarker"));
    edit->setToolTip(edit->text());
    tbarMessung->addAction(edit);
    if (auto* b = qobject_cast<QToolButton*>(tbarMessung->widgetForAction(edit)))
        b->setObjectName(edit->objectName());
    connect(edit, &QAction::triggered, this, [this] { EditMarkers(); });
}

bool TMessungFrame::markersShown() const {
    return btnShowMarker && btnShowMarker->isChecked();
}

void TMessungFrame::SetMarkersShown(bool shown) {
    if (btnShowMarker && btnShowMarker->isChecked() != shown)
        btnShowMarker->defaultAction()->setChecked(shown);
    if (shown)
        ShowMarkers();
    else
        HideMarkers();
}

void TMessungFrame::ShowMarkers() {
    HideMarkers();
    TMessungInfo& m = *FMeasurement;
    for (int i = 0; i < m.MarkerCount(); ++i) {
        TMarkerInfo* marker = m.GetMarker(i);
        marker->DrawingIndex = DrawMarker(chValues, marker->Time, marker->Text, true);
    }
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::HideMarkers() {
    RemoveMarkerDrawings(chValues);
    for (int i = 0; i < FMeasurement->MarkerCount(); ++i)
        FMeasurement->GetMarker(i)->DrawingIndex = -1;
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

void TMessungFrame::EditMarkers() {
    {
        TManageMarkersForm form(*FMeasurement, this);
        form.exec();
    }
    FSession->DocumentChanged();
    if (markersShown()) ShowMarkers();
}

// The space bar while measuring: a marker at the newest row, drawn with its caption at once.
void TMessungFrame::AddMarkerNow() {
    TMessungInfo& m = *FMeasurement;
    const int rows = m.RowCount();
    const qint32 time = rows > 0 ? static_cast<qint32>(m.GetTime(rows - 1)) : 0;
    const int index = m.AddMarker(time, tr("Unbenannt"));
    if (index < 0) {
        SetStatusText(
            tr("Eine Messung kann höchstens %1 Marker haben.").arg(TMessungInfo::kMaxMarkers));
        return;
    }
    FSession->DocumentChanged();
    if (!markersShown()) {
        SetMarkersShown(true); // draws the earlier markers too
        return;
    }
    TMarkerInfo* marker = m.GetMarker(index);
    marker->DrawingIndex = DrawMarker(chValues, marker->Time, marker->Text, true);
    chValues->replot(QCustomPlot::rpQueuedReplot);
}

// ---------------------------------------------------------------- users

void TMessungFrame::EditUserList() {
    // Saved where the program may write: beside a portable program, in the user's
    // configuration folder when installed.
    const QString path = UserConfigFile(QStringLiteral("User.txt"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ewUser->AutoSaveFile = true;
    ewUser->SetLoadFromFile(path);
    if (!ewUser->Execute(this)) return;
    // The combo shows what was just confirmed: when the user chose not to create
    // "User.txt" and saved elsewhere (or nowhere), the typed names are not lost.
    const QString current = comboUser->currentText();
    comboUser->clear();
    comboUser->addItems(ewUser->Lines);
    comboUser->setEditText(current);
}

void TMessungFrame::BuildUserEditor() {
    ewUser = new TEditWnd(this);
    ewUser->setObjectName(QStringLiteral("ewUser"));
    ewUser->AllowESC = true;
    ewUser->AutoSaveFile = true;
    ewUser->SetHeight(480);
    ewUser->SetWidth(640);
    ewUser->Left = 5;
    ewUser->Top = 75;
    ewUser->Position = TEditWnd::Placement::CenterScreen;
    ewUser->ScrollBarStyle = TEditWnd::ScrollBars::Vertical;
    // The window speaks the program's language.
    ewUser->Language = host_.settings().LocaleID() == 9 ? TEditWnd::dlEnglish : TEditWnd::dlGerman;

    auto* popUser = new QMenu(this);
    popUser->setObjectName(QStringLiteral("popUser"));
    QAction* edit = popUser->addAction(tr("Vorlage bearbeiten"));
    edit->setObjectName(QStringLiteral("menuUserEdit"));
    connect(edit, &QAction::triggered, this, [this] { EditUserList(); });
    // The typing field's own menu (cut, copy, paste) gets the item at its end.
    QLineEdit* field = comboUser->lineEdit();
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(field, &QWidget::customContextMenuRequested, this,
            [this, field, edit](const QPoint& pos) {
                QMenu* menu = field->createStandardContextMenu();
                menu->addSeparator();
                menu->addAction(edit);
                menu->exec(field->mapToGlobal(pos));
                delete menu;
            });
}
