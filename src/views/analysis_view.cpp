/*
 * Builds the Analyse tab from top to bottom: a channel combo box, three result labels and a tree
 * of temperature ranges. Choosing a channel writes its index into the session's analysis settings.
 * analysisChanged refills the labels and the tree, and channelRenamed renames the combo entry.
 * SetChannels must be called to fill the combo from the document.
 */
#include "views/analysis_view.h"

#include "analysis/analyse_info.h"
#include "model/messung_info.h"
#include "platform/colors.h"
#include "platform/gui/color_swatch.h"
#include "session/measurement_session.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

AnalysisView::AnalysisView(MeasurementSession& session, QWidget* parent)
    : QWidget(parent), session_(session), channel_(new QComboBox(this)),
      tree_(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("tabAnalysis"));
    auto* al = new QVBoxLayout(this);
    al->addWidget(new QLabel(tr("Analyse-Kanal:")));
    channel_->setObjectName(QStringLiteral("comboChannel"));
    al->addWidget(channel_);
    // Adds a caption and a value label under a fixed object name. The value reads "Unbekannt"
    // until the first results arrive.
    auto result = [&](const QString& caption, const char* name) {
        al->addWidget(new QLabel(caption));
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setIndent(8);
        l->setText(tr("Unbekannt"));
        al->addWidget(l);
        return l;
    };
    maxTemperature_ = result(tr("Maximale Temperatur:"), "lblMaxTemp");
    maxRise_ = result(tr("Maximale pos. Steigung:"), "lblMaxAscSlope");
    maxFall_ = result(tr("Maximale neg. Steigung:"), "lblMaxDescSlope");
    al->addWidget(new QLabel(tr("Temperaturbereiche:")));
    tree_->setObjectName(QStringLiteral("tvAreas"));
    tree_->setHeaderHidden(true);
    al->addWidget(tree_, 1);

    // Index -1, which QComboBox reports when it is emptied as in SetChannels, is skipped, so the
    // session keeps its channel.
    connect(channel_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0) session_.Analysis().Channel = index;
    });
    connect(&session_, &MeasurementSession::analysisChanged, this, &AnalysisView::ShowResults);
    // Renames only channels the combo already lists.
    connect(&session_, &MeasurementSession::channelRenamed, this, [this](int channel) {
        if (channel < channel_->count())
            channel_->setItemText(channel, session_.Document().GetChannel(channel)->Name);
    });
}

void AnalysisView::SetChannels() {
    channel_->clear();
    const TMessungInfo& m = session_.Document();
    for (int i = 0; i < m.ChannelCount(); ++i)
        channel_->addItem(m.GetChannel(i)->Name);
    // Selecting the first entry also sends channel 0 to the session through the index handler.
    if (channel_->count() > 0) channel_->setCurrentIndex(0);
}

// The three labels are always updated. The tree is rebuilt only when the last analysis has ranges;
// otherwise the previous tree stays.
void AnalysisView::ShowResults() {
    maxTemperature_->setText(session_.MaxTemperatureText());
    maxRise_->setText(session_.MaxRiseText());
    maxFall_->setText(session_.MaxFallText());
    const auto& last = session_.LastAnalysis();
    if (!last || !last->ranges) return;
    tree_->clear();
    // Two levels of items. Each carries a colour swatch icon and its raw colour value under
    // Qt::UserRole.
    for (const AnalysisTreeEntry& entry : last->ranges->Tree) {
        auto* top = new QTreeWidgetItem(tree_, QStringList{entry.Text});
        top->setIcon(0, ColorSwatch(FromColorRef(entry.Color)));
        top->setData(0, Qt::UserRole, entry.Color);
        for (const AnalysisTreeEntry& child : entry.Children) {
            auto* item = new QTreeWidgetItem(top, QStringList{child.Text});
            item->setIcon(0, ColorSwatch(FromColorRef(child.Color)));
            item->setData(0, Qt::UserRole, child.Color);
        }
    }
    tree_->expandAll();
}
