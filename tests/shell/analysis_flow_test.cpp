// A user defines ranges in the dialog, saves them, runs the analysis, and finds the same
// bands on another page and with zoltctl.

#include "analysis/analyse_info.h"
#include "dialogs/config_analysis_form.h"
#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "shell/main_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {
using Answer = Dialogs::Answer;

// Runs `work` on the modal range dialog the page opens, then closes it.
void onRangeDialog(std::function<void(TConfigAnalysisForm&)> work) {
    QTimer::singleShot(0, [work] {
        auto* form = qobject_cast<TConfigAnalysisForm*>(QApplication::activeModalWidget());
        if (!form) {
            ADD_FAILURE() << "no range dialog";
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        work(*form);
        form->reject();
    });
}

void openRangeDialog(TMessungFrame& page) {
    page.findChild<QAction*>("btnAnalysisPrepare")->trigger();
}

std::vector<std::pair<double, double>> bandsOf(TMessungFrame& page) {
    std::vector<std::pair<double, double>> out;
    for (const AnalysisBand& b : page.Analysis().ComputeBands(page.Measurement()))
        out.emplace_back(b.Start, b.End);
    return out;
}
} // namespace

TEST(AnalysisFlow, DefinedRangesSurviveTheFileAndMatchZoltctl) {
    TemporaryProgramFolder folder;
    LocaleScope german(germanLocale());
    ScopedScriptedDialogs dialogs;
    MemorySettingsBackend store;
    TMainForm::Options o;
    o.settingsStore = &store;
    o.chooseLanguage = [] { return std::optional<int>(7); };
    TMainForm main(o);
    main.Start({});

    // A recorded measurement: up from 15 °C to 45 °C and back down.
    TMessungFrame* first = main.ActiveMeasurementPage();
    ASSERT_TRUE(first);
    TMessungInfo& m = first->Measurement();
    m.SetChannelCount(1);
    const quint32 values[] = {150, 200, 260, 310, 380, 450, 420, 330, 250, 180, 140};
    for (quint32 i = 0; i < std::size(values); ++i)
        ASSERT_TRUE(m.AddRow({i * 1000, values[i], 1}));
    m.FileName = folder.path("probe.zolt");
    ASSERT_TRUE(m.Save(false));

    const QString definition = folder.path("drei.adef");
    dialogs.file(definition);
    onRangeDialog([](TConfigAnalysisForm& f) {
        auto set = [&f](const char* name, const QString& text) {
            f.findChild<QLineEdit*>(name)->setText(text);
        };
        auto condition = [&f](int index) {
            f.findChild<QComboBox*>("comboCond")->setCurrentIndex(index);
            emit f.findChild<QComboBox*>("comboCond")->activated(index);
        };
        set("edtName", "Warm");
        set("edtSchwellTemp", "30");
        f.Add();
        set("edtName", "Kalt");
        set("edtSchwellTemp", "18,5");
        condition(1);
        f.Add();
        set("edtName", "Fenster");
        set("edtSchwellTemp", "20");
        set("edtGrenzTemp", "40");
        condition(2);
        f.Add();
        f.Save();
    });
    openRangeDialog(*first);
    ASSERT_EQ(first->Analysis().RangeCount(), 3);
    const auto bands = bandsOf(*first);
    EXPECT_FALSE(bands.empty());
    // The page ran its analysis when the dialog closed.
    auto* tree = first->findChild<QTreeWidget*>("tvAreas");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith("Warm ["));

    // Another page loads the definition: the same ranges, the same bands.
    // (A copy: the open file would only bring its own page to the front.)
    ASSERT_TRUE(QFile::copy(m.FileName, folder.path("kopie.zolt")));
    ASSERT_TRUE(main.OpenMeasurement(folder.path("kopie.zolt")));
    TMessungFrame* second = main.ActiveMeasurementPage();
    ASSERT_NE(second, first);
    dialogs.file(definition);
    onRangeDialog([](TConfigAnalysisForm& f) { f.Load(); });
    openRangeDialog(*second);
    ASSERT_EQ(second->Analysis().RangeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*second->Analysis().Range(i), *first->Analysis().Range(i)) << i;
    EXPECT_EQ(bandsOf(*second), bands);
    EXPECT_TRUE(dialogs.allAnswered());

    // zoltctl with that file finds the same bands.
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + "/zoltctl",
            {"analyse", m.FileName, "--adef", definition});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray json = QJsonDocument::fromJson(p.readAllStandardOutput())["bands"].toArray();
    std::vector<std::pair<double, double>> cli;
    for (const QJsonValue& b : json)
        cli.emplace_back(b["start"].toDouble(), b["end"].toDouble());
    EXPECT_EQ(cli, bands);
}
