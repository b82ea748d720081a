/*
 * Drives TemplateReportJob through RunPrintJob against a TestUi that captures every preview page,
 * with dialogs scripted so that any message or question can be counted. The tests check that a
 * list template spreads its rows over pages without losing or repeating any, and that broken
 * templates give one error message naming the code and the defect. They also render the installed
 * templates from both language folders to PDF and to preview, check that their excursion section
 * follows the input, and check which names ReportTemplate::tagNames extracts.
 */
#include "model/excursions.h"
#include "model/messung_info.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/report_template.h"
#include "report/template_report_job.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Answers the engine's questions and keeps the pages of every preview it is shown.
class TestUi : public ReportUi {
public:
    // Set only by tests that print; the others leave it null, and choosePrinter returns that null.
    std::unique_ptr<QPdfWriter> pdf;
    std::vector<PageContent> pages;
    QString shownFile;
    QPagedPaintDevice* choosePrinter(const QString&) override { return pdf.get(); }
    // Always declines the template choice by returning an empty optional.
    std::optional<QString> chooseTemplate(int, const QString&) override { return {}; }
    // Records the file even when it cannot be opened, answering -17 in that case; otherwise every
    // page is copied out so the test can still read them after the file is gone.
    int showPreview(const QString& file) override {
        shownFile = file;
        PreviewFile preview;
        if (!preview.open(file)) return -17;
        for (int i = 0; i < preview.pageCount(); ++i)
            pages.push_back(preview.page(i));
        return 0;
    }
    int design(const DesignRequest&) override { return 0; }
};

// Two channels and rows rows: row r lies at r*500 ms, with channel 1 at 200 + r%50 and channel 2
// at -15 - r%7. Row 3, for example, is 1500 ms with 203 and -18, which the template shows in
// degrees as -1,8.
struct Measurement {
    TMessungInfo m;
    // input.measurement points at this object's own m, so a copied Measurement would still read
    // the original's m.
    ReportInput input;
    explicit Measurement(int rows) {
        m.SetChannelCount(2);
        for (int i = 0; i < 2; ++i) {
            TKanalInfo c;
            c.Name = QStringLiteral("Kanal %1").arg(i + 1);
            c.DeviceChannel = static_cast<quint16>(i + 1);
            m.SetChannel(i, c);
        }
        for (int r = 0; r < rows; ++r)
            m.AddRow({static_cast<quint32>(r * 500), static_cast<quint32>(200 + r % 50),
                      static_cast<quint32>(-15 - r % 7), 1});
        // The angle brackets test escaping: the header must show them as &lt;B&gt;.
        m.Title = QStringLiteral("Kühlhaus <B>");
        input.measurement = &m;
        input.curves = {{"Kanal 1", Qt::red}, {"Kanal 2", Qt::blue}};
        input.maxTemperature = input.maxAscSlope = input.maxDescSlope = QStringLiteral("Unbekannt");
        input.chart = QImage(200, 100, QImage::Format_RGB32);
        input.chart.fill(Qt::white);
    }
};

// Writes text as UTF-8 under name in dir and returns the full path.
QString Write(const QTemporaryDir& dir, const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

// Parts begin at <!--@name--> markers, and the leading line before the first marker does not stop
// the template from loading. {{#x}}…{{/x}} renders only when x is set and {{^x}} only when it is
// not. The row part scales values through the Sekunden and Grad sections and nests two sections to
// test the order of rendering and scaling.
const char* kSmallList = R"(a list for the tests
<!--@header-->
<p>Kopf {{Messung_Titel}} S{{Seite}}</p>
<!--@first-->
<p>Erste Seite</p>{{#Messung_Beschreibung}}<p>B:{{Messung_Beschreibung}}</p>{{/Messung_Beschreibung}}{{^Messung_GemessenVon}}<p>niemand</p>{{/Messung_GemessenVon}}
<!--@tablehead-->
<table><tr><th>t</th></tr>
<!--@row-->
<tr><td>R{{Daten_Zeit}};{{#Sekunden}}{{Daten_Zeit}}{{/Sekunden}};{{#Grad}}{{Daten_Wert_Kanal2}}{{/Grad}};{{#Daten_EchterMesswert}}m{{/Daten_EchterMesswert}};{{#Sekunden}}{{#Daten_EchterMesswert}}{{Daten_Zeit}}{{/Daten_EchterMesswert}}{{/Sekunden}}</td></tr>
<!--@footer-->
<p>Fuss {{Seite}}</p>
)";
} // namespace

TEST(ReportEngine, ListSpillsOverPagesWithEveryRowOnceInOrder) {
    LocaleScope german(germanLocale());
    ScopedScriptedDialogs d;
    QTemporaryDir dir;
    const QString path = Write(dir, "List.lst", kSmallList);
    Measurement f(400);
    f.m.Description = QStringLiteral("Zwei Fühler");
    TestUi ui;
    TemplateReportJob job(ui);
    RunPrintJob(job, f.input, PrintChoice::Preview, true, path);
    // The streamed front() is evaluated only when the assertion fails, so it never runs on an
    // empty list.
    ASSERT_TRUE(d.calls().empty()) << d.calls().front().text.toStdString();

    ASSERT_GE(ui.pages.size(), 3u);
    static const QRegularExpression row(QStringLiteral("R(\\d+);"));
    std::vector<int> times;
    for (std::size_t p = 0; p < ui.pages.size(); ++p) {
        const PageContent& page = ui.pages[p];
        EXPECT_TRUE(page.header.contains(QStringLiteral("Kopf Kühlhaus &lt;B&gt; S%1").arg(p + 1)));
        EXPECT_TRUE(page.footer.contains(QStringLiteral("Fuss %1").arg(p + 1)));
        EXPECT_EQ(page.first.contains("Erste Seite"), p == 0);
        // A text in a section: there or not, and itself inside it.
        EXPECT_EQ(page.first.contains("B:Zwei Fühler"), p == 0);
        // Messung_GemessenVon is never set, so the inverted section prints niemand, and it does so
        // only in the first part.
        EXPECT_EQ(page.first.contains("niemand"), p == 0);
        EXPECT_TRUE(page.table.startsWith("<table>")) << "every page repeats the table head";
        // Gathers every R<ms>; cell across all pages in page order; the checks below then prove
        // each of the 400 times appears once, in row order.
        for (auto it = row.globalMatch(page.table); it.hasNext();)
            times.push_back(it.next().captured(1).toInt());
    }
    ASSERT_EQ(times.size(), 400u);
    for (int r = 0; r < 400; ++r)
        ASSERT_EQ(times[r], r * 500) << "row " << r;
    // Scaled by the template: 1500 ms, -1.8 °C (tenths), a measured row; a section with more
    // than one tag inside is rendered first, then scaled.
    EXPECT_TRUE(ui.pages[0].table.contains("R1500;1,50;-1,8;m;1,50<"));
    EXPECT_FALSE(QFile::exists(ui.shownFile)) << "the preview file is deleted after the preview";
}

TEST(ReportEngine, BadTemplatesAreReportedWithTheEngineCode) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString text; // empty: no file
        bool list;
        const char* message;
        const char* detail; // after the template's name
    };
    const Case cases[] = {
        {"missing file", QString(), true, "LL-Fehlercode=-22 (CFGNOTFOUND)",
         "\" kann nicht gelesen werden"},
        {"no parts", "just text", false, "LL-Fehlercode=-24 (CFGBADFILE)", "\" ist fehlerhaft"},
        {"unclosed section", "<!--@header-->\n{{#Messung_Titel}}x", false,
         "LL-Fehlercode=-24 (CFGBADFILE)",
         "\" ist fehlerhaft: Teil \"header\": Der Abschnitt \"Messung_Titel\""},
        {"unclosed tag", "<!--@header-->\nx {{Messung_Titel", false,
         "LL-Fehlercode=-24 (CFGBADFILE)",
         "\" ist fehlerhaft: Teil \"header\": Das Feld bei Zeichen 2 wird nicht mit \"}}\""},
        {"unknown part", "<!--@kopf-->\nx", false, "LL-Fehlercode=-24 (CFGBADFILE)",
         "\" ist fehlerhaft: Unbekannter Teil \"kopf\""},
        {"list without rows", "<!--@header-->\nx", true, "LL-Fehlercode=-24 (CFGBADFILE)",
         "\" ist fehlerhaft: Eine Listenvorlage braucht"},
        {"head without row", "<!--@tablehead-->\n<table>", false, "LL-Fehlercode=-24 (CFGBADFILE)",
         "\" ist fehlerhaft"},
    };
    for (const Case& c : cases) {
        ScopedScriptedDialogs d;
        // A null text means no file is written, so none.lst stays missing; every other case
        // overwrites the same t.lst.
        const QString path =
            c.text.isNull() ? dir.filePath("none.lst") : Write(dir, "t.lst", c.text);
        Measurement f(3);
        TestUi ui;
        TemplateReportJob job(ui);
        RunPrintJob(job, f.input, PrintChoice::Preview, c.list, path);
        // Each bad template must give exactly one message, matched on the code and on the detail
        // that follows the quoted path.
        ASSERT_EQ(d.messages().size(), 1u) << c.what;
        EXPECT_TRUE(d.messages()[0].text.contains(c.message))
            << c.what << ": " << d.messages()[0].text.toStdString();
        // Which template, and what is wrong with it.
        EXPECT_TRUE(d.messages()[0].text.contains(
            QStringLiteral("\nDie Vorlage \"%1%2").arg(path, QString::fromUtf8(c.detail))))
            << c.what << ": " << d.messages()[0].text.toStdString();
        // No preview file was shown, so the job stopped before previewing.
        EXPECT_TRUE(ui.shownFile.isEmpty()) << c.what;
    }
}

TEST(ReportEngine, ShippedTemplatesRenderBothKindsInBothLanguages) {
    // The copies beside the program, as they are installed.
    const QString forms = QCoreApplication::applicationDirPath() + QStringLiteral("/LLForms/");
    // The empty folder holds the German set and en/ the English one; the check at the end expects
    // ja or yes to match.
    for (const QString& folder : {QString(), QStringLiteral("en/")}) {
        for (const bool list : {true, false}) {
            const QString path = forms + folder + (list ? "Default.lst" : "DefaultGraph.crd");
            ScopedScriptedDialogs d;
            QTemporaryDir dir;
            // 150 rows make the list run past one page, while the card, with 3 rows, must print no
            // more than one page.
            Measurement f(list ? 150 : 3);
            // A password marks the measurement as protected, which the first part must show as ja
            // or yes.
            f.m.Password = QByteArray("x");
            TestUi ui;
            ui.pdf = std::make_unique<QPdfWriter>(dir.filePath("out.pdf"));
            TemplateReportJob job(ui);
            RunPrintJob(job, f.input, PrintChoice::Print, list, path);
            EXPECT_TRUE(d.calls().empty()) << path.toStdString();
            EXPECT_EQ(job.pagesPrinted() > 1, list) << path.toStdString();
            // The writer is released before the file is opened, so the file is read only after the
            // writer is done with it.
            ui.pdf.reset();
            QFile pdf(dir.filePath("out.pdf"));
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");

            // Every tag is resolved: the preview's HTML holds no braces of a tag.
            TestUi previewUi;
            TemplateReportJob preview(previewUi);
            // A second run of the same template in preview gives the HTML that is checked for
            // unresolved tags.
            RunPrintJob(preview, f.input, PrintChoice::Preview, list, path);
            ASSERT_FALSE(previewUi.pages.empty());
            for (const PageContent& page : previewUi.pages)
                for (const QString& part : {page.header, page.first, page.table, page.footer})
                    EXPECT_FALSE(part.contains("{{")) << path.toStdString();
            const QString first = previewUi.pages[0].first;
            EXPECT_TRUE(first.contains("zolt:Graph_Bitmap"));
            EXPECT_TRUE(first.contains(folder.isEmpty() ? "ja" : "yes")) << "protected";
            // #ff0000 is the red that input.curves gives to Kanal 1, so it appears only where a
            // legend is drawn.
            EXPECT_EQ(first.contains("color:#ff0000"), !list) << "the card shows the legend";
        }
    }
}

TEST(ReportEngine, ShippedTemplatesListTheExcursionsOfAShownBand) {
    LocaleScope german(germanLocale());
    const QString forms = QCoreApplication::applicationDirPath() + QStringLiteral("/LLForms/");
    // The line is German for both template folders, so its wording follows the German locale set
    // above and not the template's language.
    const QString line = QStringLiteral("Kanal 2: 00:00:01 bis 00:00:02, 1,50 °C über dem Band");
    struct Case {
        const char* what;
        std::optional<std::vector<Excursion>> excursions;
        bool heading;
        bool none;
        bool listed;
    };
    // nullopt means there is no band at all, so the section is absent; an empty vector means a
    // band with nothing outside it, so the heading and the none text appear.
    const Case cases[] = {
        {"no band", std::nullopt, false, false, false},
        {"a band, nothing outside", std::vector<Excursion>{}, true, true, false},
        {"one excursion", std::vector<Excursion>{{1, 1000, 2000, false, 15, 1000}}, true, false,
         true},
    };
    for (const QString& folder : {QString(), QStringLiteral("en/")}) {
        const QString heading = folder.isEmpty()
                                    ? QStringLiteral("Abweichungen vom Toleranzband")
                                    : QStringLiteral("Excursions from the tolerance band");
        const QString none = folder.isEmpty() ? QStringLiteral("keine") : QStringLiteral("none");
        for (const bool list : {true, false}) {
            const QString path = forms + folder + (list ? "Default.lst" : "DefaultGraph.crd");
            for (const Case& c : cases) {
                ScopedScriptedDialogs d;
                Measurement f(3);
                f.input.excursions = c.excursions;
                TestUi ui;
                TemplateReportJob preview(ui);
                RunPrintJob(preview, f.input, PrintChoice::Preview, list, path);
                ASSERT_FALSE(ui.pages.empty()) << path.toStdString();
                const QString first = ui.pages[0].first;
                const std::string where = path.toStdString() + ": " + c.what;
                EXPECT_EQ(first.contains(heading), c.heading) << where;
                // The none word must stand alone between tags, so other text that merely contains
                // it does not count.
                EXPECT_EQ(first.contains(QRegularExpression(">\\s*" + none + "\\s*<")), c.none)
                    << where;
                EXPECT_EQ(first.contains(line), c.listed) << where;
            }
        }
    }
}

TEST(ReportEngine, TagNamesAreWhatTheTagsUse) {
    struct Case {
        const char* text;
        QStringList names;
    } cases[] = {
        {"<p>{{Messung_Titel}} {{ Messung_Datum }}</p>", {"Messung_Titel", "Messung_Datum"}},
        {"{{{Graph_Legende}}} {{&Roh}} {{#Kanal_1_Aktiv}}x{{/Kanal_1_Aktiv}}",
         {"Graph_Legende", "Roh", "Kanal_1_Aktiv"}},
        {"{{^Messung_Titel}}-{{/Messung_Titel}}{{Messung_Titel}}", {"Messung_Titel"}},
        {"{{! a note }}{{> teil}}{{=<% %>=}}{{.}}", {}},
        {"{{#Sekunden}}{{Daten_Zeit}}{{/Sekunden}}", {"Sekunden", "Daten_Zeit"}},
    };
    // tagNames lists each name once, in order of first use, and trims spaces inside the braces. It
    // counts triple-brace and & tags and section names, and skips comments, partials, delimiter
    // changes and the dot.
    for (const Case& c : cases)
        EXPECT_EQ(ReportTemplate::tagNames(QString::fromLatin1(c.text)), c.names) << c.text;
}
