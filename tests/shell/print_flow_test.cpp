#include "dialogs/print_ll_form.h"
#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "report/recording_report_job.h"
#include "report/report_data.h"
#include "shell/main_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/messung_frame.h"
#include "views/report_windows.h"

#include <qcustomplot.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class PrintFlowTest : public ::testing::Test {
protected:
    PrintFlowTest() {
        TMainForm::Options o;
        o.settingsStore = &store;
        o.chooseLanguage = [] { return std::optional<int>(7); };
        form = std::make_unique<TMainForm>(o);
        form->Start({});
        form->resize(1000, 700);
        page = form->ActiveMeasurementPage();
        TMessungInfo& m = page->Measurement();
        m.SetChannelCount(2);
        for (int i = 0; i < 2; ++i) {
            m.GetChannel(i)->Name = QStringLiteral("Fühler %1").arg(i + 1);
            m.GetChannel(i)->DeviceChannel = static_cast<quint16>(i + 1);
        }
        for (quint32 r = 0; r < 5; ++r)
            m.AddRow({r * 1000, 200 + r, 180 + r, 1});
        page->BuildChannelViews();
        page->RefreshFromMeasurement(false);
    }
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    TMessungFrame* page = nullptr;
};
} // namespace

TEST_F(PrintFlowTest, TheDataPagePrintsTheListAndTheOtherPagesTheCard) {
    // The job is gone once printing ends: what it saw is checked through a copy.
    struct Seen {
        QStringList flow;
        std::size_t fields = 0;
    };
    auto run = [&](int tab) {
        page->pages()->setCurrentIndex(tab);
        Seen seen;
        page->SetPrintHooks([] { return PrintChoice::Preview; },
                            [&seen](ReportUi&) {
                                struct Keeping : RecordingReportJob {
                                    Seen& out;
                                    explicit Keeping(Seen& o) : out(o) {}
                                    ~Keeping() override {
                                        out.flow = flow();
                                        out.fields = fields.size();
                                    }
                                };
                                return std::make_unique<Keeping>(seen);
                            });
        form->action(QStringLiteral("actMeasurementPrint"))->trigger();
        return seen;
    };
    const Seen list = run(1);
    const QString listPath = ReportTemplatePath(true);
    EXPECT_TRUE(listPath.endsWith("LLForms/Default.lst"));
    EXPECT_TRUE(list.flow.contains("PrintStart(2," + listPath + ",512)"));
    EXPECT_EQ(list.flow.count("PrintFields"), 5);
    EXPECT_EQ(list.fields, 10u + 5 * 4) << "samples, then every row";
    for (int tab : {0, 2}) {
        const Seen card = run(tab);
        EXPECT_TRUE(card.flow.contains("PrintStart(3," + ReportTemplatePath(false) + ",512)"));
        EXPECT_EQ(card.fields, 0u);
        EXPECT_FALSE(card.flow.contains("DefineFieldStart"));
    }

    // Cancel in the print dialog opens no job.
    bool opened = false;
    page->SetPrintHooks([] { return PrintChoice::Cancel; },
                        [&opened](ReportUi&) {
                            opened = true;
                            return std::make_unique<RecordingReportJob>();
                        });
    form->action(QStringLiteral("actMeasurementPrint"))->trigger();
    EXPECT_FALSE(opened);
}

TEST_F(PrintFlowTest, TheChartPictureIsWhiteWithBlackBandsAndTheWindowKeepsItsLook) {
    form->show();
    QCustomPlot* chart = page->chart();
    const QBrush before = chart->axisRect()->background();
    const ReportInput input = page->ReportData();
    ASSERT_FALSE(input.chart.isNull());
    EXPECT_GE(input.chart.width(), 2000) << "drawn at print resolution";
    // A point inside the plot area, away from the curves and the grid.
    const QRect plot = chart->axisRect()->rect();
    const double sx = double(input.chart.width()) / chart->width();
    const QColor inside =
        input.chart.pixelColor(int((plot.left() + 3) * sx), int((plot.top() + 3) * sx));
    EXPECT_EQ(inside, QColor(Qt::white));
    EXPECT_EQ(chart->axisRect()->background(), before);
    ASSERT_EQ(input.curves.size(), 2);
    EXPECT_EQ(input.curves[1].caption, "Fühler 2");
    EXPECT_EQ(input.curves[1].color, page->series(1)->pen().color());
    EXPECT_EQ(input.maxTemperature, "Unbekannt");
}

TEST(PrintLLForm, ButtonsStandInOrderAndAnswerTheirResult) {
    TPrintLLForm form;
    EXPECT_EQ(form.windowTitle(), "Druckoptionen");
    EXPECT_EQ(form.size(), QSize(300, 330));
    EXPECT_EQ(form.Result(), PrintChoice::Cancel);
    const std::pair<const char*, PrintChoice> order[] = {{"btnPrint", PrintChoice::Print},
                                                         {"btnPreview", PrintChoice::Preview},
                                                         {"btnSelect", PrintChoice::PreviewSelect},
                                                         {"btnDesigner", PrintChoice::Designer},
                                                         {"btnClose", PrintChoice::Cancel}};
    form.show();
    int lastY = -1;
    for (const auto& [name, result] : order) {
        auto* b = form.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        const int y = b->mapTo(&form, QPoint(0, 0)).y();
        EXPECT_GT(y, lastY) << name << " stands below the one before";
        lastY = y;
        TPrintLLForm clicked;
        clicked.show();
        QTest::mouseClick(clicked.findChild<QPushButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
        EXPECT_EQ(clicked.Result(), result) << name;
        EXPECT_FALSE(clicked.isVisible()) << name;
    }
    TPrintLLForm escaped;
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.Result(), PrintChoice::Cancel);
}
