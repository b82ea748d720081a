/*
 * Covers printing from a measurement page and the report windows around it. The fixture gives the
 * page two named channels and five rows. The tests install two print hooks on the page, one
 * choosing the print option and one creating the report job, then trigger the print action and
 * inspect what the job recorded. Standalone tests check the order of the print options dialog's
 * buttons and the template designer's preview, error texts and save targets. They also check the
 * preview dialog's paging, zoom and PDF export, driven through TemplateReportJob.
 */
#include "dialogs/print_ll_form.h"
#include "model/messung_info.h"
#include "platform/settings_backend.h"
#include "report/print_measurement.h"
#include "report/recording_report_job.h"
#include "report/report_data.h"
#include "report/template_report_job.h"
#include "shell/main_form.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"
#include "views/messung_frame.h"
#include "views/report_windows.h"

#include <qcustomplot.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class PrintFlowTest : public ::testing::Test {
protected:
    // Channels are named Fühler 1 and 2 on device channels 1 and 2. Row r holds time r*1000 and
    // values 200+r and 180+r, so the five rows run from 0 to 4000.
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
        // The channel views are built before the refresh that fills them from the rows.
        page->BuildChannelViews();
        page->RefreshFromMeasurement(false);
    }
    TemporaryProgramFolder folder;
    MemorySettingsBackend store;
    ScopedScriptedDialogs dialogs;
    // Declared after the store it points to, so it is destroyed first.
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
    // Selects the page's tab, makes the option dialog answer Preview, and returns what the job
    // recorded.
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
    // Tab 1 prints the list template: one PrintStart naming it, one PrintFields per row, and 10 +
    // 5 × 4 = 30 fields in all.
    const Seen list = run(1);
    const QString listPath = ReportTemplatePath(true);
    EXPECT_TRUE(listPath.endsWith("LLForms/Default.lst"));
    EXPECT_TRUE(list.flow.contains("PrintStart(2," + listPath + ",512)"));
    EXPECT_EQ(list.flow.count("PrintFields"), 5);
    EXPECT_EQ(list.fields, 10u + 5 * 4) << "samples, then every row";
    // Tabs 0 and 2 print the card template and define no fields at all.
    for (int tab : {0, 2}) {
        const Seen card = run(tab);
        EXPECT_TRUE(card.flow.contains("PrintStart(3," + ReportTemplatePath(false) + ",512)"));
        EXPECT_EQ(card.fields, 0u);
        EXPECT_FALSE(card.flow.contains("DefineFieldStart"));
    }

    // Cancel in the print dialog opens no job.
    bool opened = false;
    // With Cancel, the job factory is never called, so no job exists.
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
    // Replots and grabs the window's chart, so the before and after images can be compared pixel
    // for pixel.
    const auto shown = [chart] {
        chart->replot();
        return chart->grab().toImage();
    };
    const QImage before = shown();
    const ReportInput input = page->ReportData();
    ASSERT_FALSE(input.chart.isNull());
    EXPECT_GE(input.chart.width(), 2000) << "drawn at print resolution";
    // A point inside the plot area, away from the curves and the grid.
    const QRect plot = chart->axisRect()->rect();
    // sx scales widget coordinates to the print picture. The point 3 pixels inside the plot's
    // top-left corner is mapped with it on both axes.
    const double sx = double(input.chart.width()) / chart->width();
    const QColor inside =
        input.chart.pixelColor(int((plot.left() + 3) * sx), int((plot.top() + 3) * sx));
    EXPECT_EQ(inside, QColor(Qt::white));
    // Rendering for print must leave the window's chart looking as before, and so must a whole
    // preview run.
    EXPECT_TRUE(shown() == before) << "the window's chart draws its own ground again";
    page->SetPrintHooks([] { return PrintChoice::Preview; },
                        [](ReportUi&) { return std::make_unique<RecordingReportJob>(); });
    form->action(QStringLiteral("actMeasurementPrint"))->trigger();
    EXPECT_TRUE(shown() == before) << "after a print preview";
    // Each curve carries its channel's name and its series' pen colour. With no maximum known, the
    // text is Unbekannt.
    ASSERT_EQ(input.curves.size(), 2);
    EXPECT_EQ(input.curves[1].caption, "Fühler 2");
    EXPECT_EQ(input.curves[1].color, page->series(1)->pen().color());
    EXPECT_EQ(input.maxTemperature, "Unbekannt");
}

TEST(PrintLLForm, ButtonsStandInOrderAndAnswerTheirResult) {
    TPrintLLForm form;
    EXPECT_EQ(form.windowTitle(), "Druckoptionen");
    EXPECT_EQ(form.size(), QSize(300, 330));
    // Before any button is pressed, the result is Cancel.
    EXPECT_EQ(form.Result(), PrintChoice::Cancel);
    const std::pair<const char*, PrintChoice> order[] = {{"btnPrint", PrintChoice::Print},
                                                         {"btnPreview", PrintChoice::Preview},
                                                         {"btnSelect", PrintChoice::PreviewSelect},
                                                         {"btnDesigner", PrintChoice::Designer},
                                                         {"btnClose", PrintChoice::Cancel}};
    form.show();
    int lastY = -1;
    // The buttons must stand top to bottom in this order. Each is clicked on a fresh dialog, which
    // hides itself with the matching result.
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
    // Escape also hides the dialog and leaves the result at Cancel.
    TPrintLLForm escaped;
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.Result(), PrintChoice::Cancel);
}

namespace {
// Sections begin at the header, tablehead, row and footer markers, and each {{name}} is filled
// from the field of that name.
const char* kRowsTemplate = "<!--@header-->\n<p>{{Messung_Titel}}</p>\n<!--@tablehead-->\n"
                            "<table><tr><th>t</th></tr>\n<!--@row-->\n"
                            "<tr><td>{{Daten_Zeit}}</td></tr>\n<!--@footer-->\n<p>{{Seite}}</p>\n";

struct Rows {
    TMessungInfo m;
    // One channel on device channel 1, with count rows: row r at time r with value 200.
    explicit Rows(int count) {
        m.SetChannelCount(1);
        m.GetChannel(0)->DeviceChannel = 1;
        for (int r = 0; r < count; ++r)
            m.AddRow({static_cast<quint32>(r), 200, 1});
    }
};

// Returns an empty string when the file cannot be opened.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts page objects by matching /Page not followed by s, which skips the /Pages tree node.
// Returns -1 when the text lacks a PDF header.
int PdfPages(const QString& path) {
    const QString pdf = ReadText(path);
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return pdf.startsWith(QLatin1String("%PDF-")) ? static_cast<int>(pdf.count(page)) : -1;
}
} // namespace

TEST(ReportWindows, TheDesignerPreviewsTheMeasurementAndSavesTheTemplateBack) {
    ScopedScriptedDialogs d;
    QTemporaryDir dir;
    const QString path = dir.filePath("Mine.lst");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRowsTemplate);
    file.close();
    Rows rows(400);
    ReportUi::DesignRequest request{"Standardvorlage",
                                    ReportJob::kListProject,
                                    path,
                                    {{"Messung_Titel", "Ofen", ReportJob::kText}},
                                    {{"Daten_Zeit", "1000.0", ReportJob::kNumeric}},
                                    {}};
    // The designer previews the measurement's rows, and 400 rows give 3 preview pages.
    ReportDesigner designer(request, &rows.m);
    EXPECT_EQ(designer.editor()->toPlainText(), QString::fromLatin1(kRowsTemplate));
    EXPECT_EQ(designer.previewPages(), 3) << "the first pages of 400 rows";
    EXPECT_TRUE(designer.problemLabel()->text().isEmpty());

    // A mistake is named in the interface's language; the last good preview stays.
    designer.editor()->setPlainText("<!--@header-->\n{{#Messung_Titel}}\n");
    // An opening {{#Messung_Titel}} without its closing tag fails to render. The label names the
    // part and character position 0, and the preview keeps its 3 pages.
    designer.Render();
    EXPECT_EQ(designer.problemLabel()->text(),
              "Teil \"header\": Der Abschnitt \"Messung_Titel\" bei Zeichen 0 wird nicht "
              "geschlossen (\"{{/Messung_Titel}}\" fehlt).");
    EXPECT_EQ(designer.previewPages(), 3);

    // A mistyped name would print as nothing: the designer lists it, and prints on.
    designer.editor()->setPlainText(QString::fromLatin1(kRowsTemplate)
                                        .replace("{{Messung_Titel}}", "{{Mesung_Titel}}")
                                        .replace("{{Daten_Zeit}}", "{{{Daten_Zet}}}"));
    // Mesung_Titel and Daten_Zet, the latter in triple braces, are both reported as unknown in the
    // order they appear, yet rendering still succeeds.
    designer.Render();
    EXPECT_EQ(designer.problemLabel()->text(),
              "Unbekannte Felder, sie bleiben leer: Mesung_Titel, Daten_Zet");
    EXPECT_EQ(designer.previewPages(), 3);

    const QString edited =
        QString::fromLatin1(kRowsTemplate).replace("<th>t</th>", "<th>Zeit</th>");
    designer.editor()->setPlainText(edited);
    designer.Render();
    EXPECT_TRUE(designer.problemLabel()->text().isEmpty());
    // Save writes the editor's text back to the template's own path.
    ASSERT_TRUE(designer.Save());
    EXPECT_EQ(ReadText(path), edited);

    // A template that cannot be written back says so and keeps the text. Not even root
    // creates files below /proc.
    request.path = "/proc/zolt/Mine.lst";
    ReportDesigner elsewhere(request, &rows.m);
    d.clear();
    elsewhere.editor()->setPlainText(edited);
    // The failed save returns false, shows one message naming the path, and leaves the editor text
    // as it was.
    EXPECT_FALSE(elsewhere.Save());
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_TRUE(d.messages()[0].text.contains("/proc/zolt/Mine.lst"));
    EXPECT_EQ(elsewhere.editor()->toPlainText(), edited);
}

TEST(ReportWindows, TheDesignerKeepsShippedTemplatesAndSavesACopyThatIsThenUsed) {
    ScopedScriptedDialogs d;
    TemporaryProgramFolder program;
    TemporaryUserDataFolder user;
    const QString shipped = program.path("LLForms/Default.lst");
    ASSERT_TRUE(QDir(program.path()).mkpath("LLForms"));
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRowsTemplate);
    file.close();
    // With no user copy present, the list template resolves to the shipped file.
    ASSERT_EQ(ReportTemplatePath(true), shipped);

    Rows rows(3);
    ReportUi::DesignRequest request{
        "Standardvorlage", ReportJob::kListProject, shipped, {}, {}, {}};
    ReportDesigner designer(request, &rows.m);
    const QString edited =
        QString::fromLatin1(kRowsTemplate).replace("<th>t</th>", "<th>Zeit</th>");
    designer.editor()->setPlainText(edited);
    // The first save leaves the shipped file untouched and writes a copy under the user data
    // folder, with one message saying where. Both the designer and ReportTemplatePath then use the
    // copy.
    ASSERT_TRUE(designer.Save());
    const QString copy = user.path("LLForms/Default.lst");
    EXPECT_EQ(ReadText(shipped), QString::fromLatin1(kRowsTemplate)) << "shipped file untouched";
    EXPECT_EQ(ReadText(copy), edited);
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_TRUE(d.messages()[0].text.contains(copy)) << d.messages()[0].text.toStdString();
    EXPECT_EQ(designer.path(), copy);
    EXPECT_EQ(ReportTemplatePath(true), copy) << "printing takes the user's copy";

    // Saving again writes the copy without a word.
    d.clear();
    // A second save writes to the copy and shows no message.
    designer.editor()->setPlainText(edited + "<!-- 2 -->");
    ASSERT_TRUE(designer.Save());
    EXPECT_TRUE(d.messages().empty());
    EXPECT_EQ(ReadText(copy), edited + "<!-- 2 -->");

    // "Speichern unter...": a file of the user's choice, the extension added; the designer
    // goes on with it. A cancel writes nothing.
    QTemporaryDir dir;
    // A cancelled dialog makes SaveAs return false and keeps the copy as the path.
    d.cancelFile();
    EXPECT_FALSE(designer.SaveAs());
    EXPECT_EQ(designer.path(), copy);
    // The name is given without an extension, and .lst is added. The dialog proposed Default.lst,
    // and the copy keeps its earlier text.
    d.file(dir.filePath("Ofenliste"));
    designer.editor()->setPlainText(edited + "<!-- 3 -->");
    ASSERT_TRUE(designer.SaveAs());
    EXPECT_EQ(d.last().proposed, "Default.lst");
    EXPECT_EQ(ReadText(dir.filePath("Ofenliste.lst")), edited + "<!-- 3 -->");
    EXPECT_EQ(designer.path(), dir.filePath("Ofenliste.lst"));
    EXPECT_EQ(ReadText(copy), edited + "<!-- 2 -->");
}

TEST(ReportWindows, ThePreviewShowsEveryPageAndSavesThemAsPdf) {
    ScopedScriptedDialogs d;
    QTemporaryDir dir;
    const QString path = dir.filePath("Mine.lst");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kRowsTemplate);
    file.close();

    // Implements the report interface for the preview only: it offers no printer and no template
    // choice, and showPreview runs the dialog checks and writes the PDF.
    struct PreviewUi : ReportUi {
        QString pdf;
        int shown = -1;
        int saved = -1;
        QPagedPaintDevice* choosePrinter(const QString&) override { return nullptr; }
        std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
        int showPreview(const QString& previewFile) override {
            ReportPreviewDialog dialog(previewFile, nullptr, QStringLiteral("Ofen Nord"));
            shown = dialog.pageCount();
            // Paging stays within the pages; a whole page is smaller than the page's width.
            dialog.show();
            ReportPageView* view = dialog.view();
            // Page numbers start at 1 and are clamped: a number past the last gives the last page,
            // and 0 gives 1.
            view->setCurrentPage(shown + 5);
            EXPECT_EQ(view->currentPage(), shown);
            view->setCurrentPage(0);
            EXPECT_EQ(view->currentPage(), 1);
            view->fitToWidth();
            const double width = view->zoom();
            view->fitInView();
            const double whole = view->zoom();
            EXPECT_LT(whole, width);
            view->zoomIn();
            // Each zoom step multiplies the zoom by 1.25.
            EXPECT_NEAR(view->zoom(), whole * 1.25, 1e-9);
            if (dialog.SaveAsPdf(pdf)) saved = PdfPages(pdf);
            // The PDF's title is the measurement's, not the window's.
            QFile written(pdf);
            EXPECT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            const QByteArray title =
                QByteArray::fromHex("feff004f00660065006e0020004e006f00720064");
            // Either byte sequence counts as a match, and the window caption Druckvorschau must
            // not appear.
            EXPECT_TRUE(bytes.contains("Ofen Nord") || bytes.contains(title));
            EXPECT_FALSE(bytes.contains("Druckvorschau"));
            return 0;
        }
        int design(const DesignRequest&) override { return 0; }
    } ui;
    ui.pdf = dir.filePath("out.pdf");
    // 250 rows give more than two pages, and both the dialog and the PDF must hold every page the
    // job printed.
    Rows rows(250);
    ReportInput input;
    input.measurement = &rows.m;
    TemplateReportJob job(ui);
    RunPrintJob(job, input, PrintChoice::Preview, true, path);
    EXPECT_GT(job.pagesPrinted(), 2);
    EXPECT_EQ(ui.shown, job.pagesPrinted());
    EXPECT_EQ(ui.saved, job.pagesPrinted());
}
