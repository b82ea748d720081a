/*
 * Drives the report-printing code through a RecordingReportJob that logs each call, variable and
 * field, while ScopedScriptedDialogs captures any message boxes. Most tests build the two-channel
 * TwoChannels fixture, set result and wrap fields on the recording job to steer the run into
 * cancel, error or page-break paths, then call RunPrintJob, DefineReportVariables or
 * DefineRowFields. They compare the recorded flow, variables and fields with expected lists. The
 * template tests point the program and user data folders at temporary folders and check which path
 * is looked up and which one the designer saves to.
 */
#include "model/excursions.h"
#include "model/messung_info.h"
#include "report/print_measurement.h"
#include "report/report_data.h"
#include "report/rtf_html.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include "recording_report_job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Two channels on device inputs 1 and 2, three rows, no password.
struct TwoChannels {
    // input.measurement points at the m inside the same object, so a TwoChannels must not be
    // copied or moved, or the copy's pointer would still refer to the original measurement.
    TMessungInfo m;
    ReportInput input;
    TwoChannels() {
        m.SetChannelCount(2);
        TKanalInfo a;
        a.Name = QStringLiteral("Ofen");
        a.DeviceChannel = 1;
        TKanalInfo b;
        b.Name = QStringLiteral("Kern");
        b.DeviceChannel = 2;
        m.SetChannel(0, a);
        m.SetChannel(1, b);
        // Each row is the time, one value per channel, then a flag that the list report prints as
        // Daten_EchterMesswert; the third row's 0 is what the list test checks on its last row.
        m.AddRow({0, 200, 190, 1});
        m.AddRow({1500, 215, 198, 1});
        m.AddRow({3000, 230, 205, 0});
        input.measurement = &m;
        input.curves = {{a.Name, Qt::red}, {b.Name, QColor(0, 128, 0)}};
        // The analysis strings are given as "Unbekannt", which the variables test expects back
        // unchanged in Analyse_MaxTemperatur.
        input.maxTemperature = input.maxAscSlope = input.maxDescSlope = QStringLiteral("Unbekannt");
        // The recording job reports the bitmap variable's value as "picture", so a 4x4 image is
        // enough here.
        input.chart = QImage(4, 4, QImage::Format_RGB32);
    }
};

// The standard template passed to RunPrintJob; the expected calls show it reaching the start,
// preview and delete calls unless a template is selected.
const QString kPath = QStringLiteral("/opt/zolt/LLForms/DefaultGraph.crd");
} // namespace

TEST(PrintMeasurement, EachDialogResultRunsItsCallSequence) {
    const QStringList opening = {"JobOpen(0)", "SetOption(21,1)", "ViewerProhibitAction(112)",
                                 "DefineVariableStart"};
    struct Case {
        const char* what;
        PrintChoice choice;
        int optionsResult;
        std::optional<QString> selected;
        // Traced from the cases: a cancelled selection (no selectedTemplate) keeps kPath
        // everywhere, a chosen one replaces it from PrintStart on while the dialog itself still
        // opens with kPath, and an options result of -99 drops Print but keeps PrintEnd and
        // JobClose.
        QStringList after; // the calls after the opening and the definitions
    };
    const Case cases[] = {
        {"designer",
         PrintChoice::Designer,
         0,
         {},
         {"DefineLayout(Standardvorlage,3," + kPath + ")", "JobClose"}},
        {"preview",
         PrintChoice::Preview,
         0,
         {},
         {"PrintStart(3," + kPath + ",512)", "Print", "PrintEnd(0)",
          "PreviewDisplay(" + kPath + ")", "PreviewDeleteFiles(" + kPath + ")", "JobClose"}},
        {"selection cancelled keeps the standard template",
         PrintChoice::PreviewSelect,
         0,
         {},
         {"SelectFileDlgTitleEx(,3," + kPath + ")", "PrintStart(3," + kPath + ",512)", "Print",
          "PrintEnd(0)", "PreviewDisplay(" + kPath + ")", "PreviewDeleteFiles(" + kPath + ")",
          "JobClose"}},
        {"selection chosen",
         PrintChoice::PreviewSelect,
         0,
         QStringLiteral("/tmp/Mine.crd"),
         {"SelectFileDlgTitleEx(,3," + kPath + ")", "PrintStart(3,/tmp/Mine.crd,512)", "Print",
          "PrintEnd(0)", "PreviewDisplay(/tmp/Mine.crd)", "PreviewDeleteFiles(/tmp/Mine.crd)",
          "JobClose"}},
        {"direct print",
         PrintChoice::Print,
         0,
         {},
         {"PrintWithBoxStart(3," + kPath + ",2048,4,Trelwin Zolt -Standardvorlage-)",
          "PrintOptionsDialog(Druck-Konfiguration)", "Print", "PrintEnd(0)", "JobClose"}},
        {"printer options cancelled",
         PrintChoice::Print,
         -99,
         {},
         {"PrintWithBoxStart(3," + kPath + ",2048,4,Trelwin Zolt -Standardvorlage-)",
          "PrintOptionsDialog(Druck-Konfiguration)", "PrintEnd(0)", "JobClose"}},
    };
    // Each case gets fresh dialogs, fixture and job so recorded calls and message expectations do
    // not carry over between cases.
    for (const Case& c : cases) {
        ScopedScriptedDialogs d; // any message fails the test
        TwoChannels f;
        RecordingReportJob job;
        job.optionsResult = c.optionsResult;
        job.selectedTemplate = c.selected;
        RunPrintJob(job, f.input, c.choice, false, kPath);
        EXPECT_EQ(job.flow(), opening + c.after) << c.what;
        EXPECT_TRUE(d.calls().empty()) << c.what;
        EXPECT_TRUE(job.fields.empty()) << c.what << ": the card defines no fields";
    }

    // Cancelled in the print dialog: no job at all.
    TwoChannels f;
    RecordingReportJob job;
    // With PrintChoice::Cancel nothing is recorded at all, not even JobOpen.
    RunPrintJob(job, f.input, PrintChoice::Cancel, true, kPath);
    EXPECT_TRUE(job.calls.isEmpty());
}

// A failing start or preview result is reported in an error box with the code and its name, while
// PrintEnd(0) and JobClose still follow.
TEST(PrintMeasurement, StartErrorsAreShownAndTheJobStillEnds) {
    struct Case {
        PrintChoice choice;
        int start;
        int preview;
        QStringList messages;
    };
    // The expected texts end in a trailing space, so they must match the message exactly, space
    // included.
    const Case cases[] = {
        {PrintChoice::Preview, -22, 0, {"Fehler beim Drucken. LL-Fehlercode=-22 (CFGNOTFOUND). "}},
        {PrintChoice::Print, -10, 0, {"Fehler beim Drucken. LL-Fehlercode=-10 (NO_PROJECT). "}},
        {PrintChoice::Preview,
         0,
         -17,
         {"Fehler beim Drucken. LL-Fehlercode=-17 (NO_PREVIEWFILES). "}},
    };
    for (const Case& c : cases) {
        ScopedScriptedDialogs d;
        TwoChannels f;
        RecordingReportJob job;
        job.startResult = c.start;
        job.previewResult = c.preview;
        RunPrintJob(job, f.input, c.choice, true, kPath);
        QStringList shown;
        for (const auto& m : d.messages()) {
            shown << m.text;
            EXPECT_EQ(m.caption, "Fehler beim Drucken");
            EXPECT_EQ(m.icon, Dialogs::Icon::Error);
        }
        EXPECT_EQ(shown, c.messages);
        const QStringList flow = job.flow();
        // Print shows up exactly when the start succeeded; in the third case the start returns 0,
        // so Print runs, and the error only comes from the preview result of -17.
        EXPECT_EQ(flow.contains("Print"), c.start == 0);
        EXPECT_TRUE(flow.contains("PrintEnd(0)"));
        EXPECT_EQ(flow.last(), "JobClose");
    }
}

TEST(PrintMeasurement, VariablesFollowTheContractInOrder) {
    // Under the German locale the date reads day, month and two-digit year, giving "09.12.25".
    LocaleScope german(germanLocale());
    TwoChannels f;
    f.m.Title = QStringLiteral("Ofen 3");
    f.m.FileName = QStringLiteral("/data/ofen.zolt");
    f.m.StartTime = 46000.5; // 2025-12-09 12:00:00
    RecordingReportJob job;
    DefineReportVariables(job, f.input);

    QStringList names;
    for (const auto& v : job.variables)
        names << v.name;
    // Fourteen fixed names come first, so index 13 is Messung_Geschuetzt, which the protected-job
    // check relies on.
    QStringList expected = {
        "Graph_Bitmap",          "Graph_Legende",          "Analyse_KanalNr",
        "Analyse_MaxTemperatur", "Analyse_MaxPosSteigung", "Analyse_MaxNegSteigung",
        "Messung_Titel",         "Messung_GemessenVon",    "Messung_Beschreibung",
        "Messung_Datum",         "Messung_Zeit",           "Messung_Dateiname",
        "Messung_AnzahlWerte",   "Messung_Geschuetzt"};
    // All eight channel slots are defined whatever the channel count, each as a name and an active
    // flag.
    for (int slot = 1; slot <= 8; ++slot)
        expected << QStringLiteral("Kanal_%1_Name").arg(slot)
                 << QStringLiteral("Kanal_%1_Aktiv").arg(slot);
    expected << "Referenz_Angezeigt"
             << "Abweichungen_Anzahl"
             << "Abweichungen"
             << "Statistik";
    EXPECT_EQ(names, expected);

    // A name that was never defined yields "<missing>" with type 0, so the table comparison fails
    // on it with a readable value.
    auto value = [&](const QString& name) {
        for (const auto& v : job.variables)
            if (v.name == name) return std::pair{v.value, v.type};
        return std::pair{QStringLiteral("<missing>"), 0u};
    };
    const std::pair<const char*, std::pair<QString, quint32>> table[] = {
        {"Graph_Bitmap", {"picture", ReportJob::kDrawingHandle}},
        {"Analyse_KanalNr", {"0", ReportJob::kNumeric}},
        {"Analyse_MaxTemperatur", {"Unbekannt", ReportJob::kText}},
        {"Messung_Titel", {"Ofen 3", ReportJob::kText}},
        {"Messung_Datum", {"09.12.25", ReportJob::kText}},
        {"Messung_Zeit", {"12:00:00", ReportJob::kText}},
        {"Messung_Dateiname", {"/data/ofen.zolt", ReportJob::kText}},
        {"Messung_AnzahlWerte", {"3", ReportJob::kNumeric}},
        {"Messung_Geschuetzt", {"0", ReportJob::kBoolean}},
        {"Kanal_1_Name", {"Ofen", ReportJob::kText}},
        {"Kanal_1_Aktiv", {"1", ReportJob::kBoolean}},
        {"Kanal_2_Name", {"Kern", ReportJob::kText}},
        {"Kanal_2_Aktiv", {"1", ReportJob::kBoolean}},
    };
    for (const auto& [name, expectedValue] : table)
        EXPECT_EQ(value(QString::fromLatin1(name)), expectedValue) << name;
    // The fixture fills only slots 1 and 2; the unused slots 3 to 8 read "Unbekannt" and "0".
    for (int slot = 3; slot <= 8; ++slot) {
        EXPECT_EQ(value(QStringLiteral("Kanal_%1_Name").arg(slot)).first, "Unbekannt");
        EXPECT_EQ(value(QStringLiteral("Kanal_%1_Aktiv").arg(slot)).first, "0");
    }

    RecordingReportJob protectedJob;
    // A non-empty password turns Messung_Geschuetzt from "0" into "1".
    f.m.Password = QByteArray("x");
    DefineReportVariables(protectedJob, f.input);
    EXPECT_EQ(protectedJob.variables[13].value, "1");
}

// Every channel is printed: one without a device channel (a JSON file may leave it out), or
// with one another channel already has, takes the first free slot.
TEST(PrintMeasurement, EveryChannelHasASlotWithOrWithoutItsDeviceChannel) {
    struct Case {
        // device is each channel's DeviceChannel and slotOf the slot ReportSlots must give it.
        // Traced: in {9, 1, -1}, channel 1 keeps slot 1, channel 0's out-of-range 9 takes the next
        // free slot 2 and -1 takes 3. With nine channels the eight slots are full, so the last
        // channel gets 0, which the loop below skips.
        std::vector<int> device, slotOf;
    };
    const Case cases[] = {
        {{1, 2}, {1, 2}},        {{0, 0}, {1, 2}},
        {{3, 0}, {3, 1}},        {{2, 2}, {2, 1}},
        {{9, 1, -1}, {2, 1, 3}}, {{8, 7, 6, 5, 4, 3, 2, 1, 0}, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        TMessungInfo m;
        m.SetChannelCount(static_cast<int>(c.device.size()));
        // The row is the time 500, the value 100 + i for each channel, then the flag 1.
        std::vector<quint32> row = {500};
        for (std::size_t i = 0; i < c.device.size(); ++i) {
            m.GetChannel(static_cast<int>(i))->Name = QStringLiteral("K%1").arg(i);
            m.GetChannel(static_cast<int>(i))->DeviceChannel = c.device[i];
            row.push_back(static_cast<quint32>(100 + i));
        }
        row.push_back(1);
        ASSERT_TRUE(m.AddRow(row));
        EXPECT_EQ(ReportSlots(m), c.slotOf);

        ReportInput input;
        input.measurement = &m;
        RecordingReportJob variables;
        DefineReportVariables(variables, input);
        RecordingReportJob fields;
        // Row 0's fields are defined so each value can be checked in the slot its channel was
        // given.
        DefineRowFields(fields, m, 0);
        for (std::size_t i = 0; i < c.slotOf.size(); ++i) {
            if (c.slotOf[i] == 0) continue;
            const QString name = QStringLiteral("Kanal_%1_Name").arg(c.slotOf[i]);
            const auto v = std::find_if(variables.variables.begin(), variables.variables.end(),
                                        [&](const auto& x) { return x.name == name; });
            ASSERT_NE(v, variables.variables.end());
            EXPECT_EQ(v->value, QStringLiteral("K%1").arg(i));
            const QString field = QStringLiteral("Daten_Wert_Kanal%1").arg(c.slotOf[i]);
            const auto f = std::find_if(fields.fields.begin(), fields.fields.end(),
                                        [&](const auto& x) { return x.name == field; });
            ASSERT_NE(f, fields.fields.end());
            // The field in the channel's slot carries that channel's own value, so slot and data
            // stay paired even when a channel was moved to a free slot.
            EXPECT_EQ(f->value, QString::number(100 + i));
        }
    }
}

TEST(PrintMeasurement, ExcursionsFromAShownBandAreReportData) {
    LocaleScope german(germanLocale());
    TwoChannels f;
    struct Case {
        const char* what;
        std::optional<std::vector<Excursion>> excursions;
        QString shown, count, text;
    };
    // No band (nullopt) reports Referenz_Angezeigt as 0, while an empty list still counts as a
    // shown band. Traced: {1, 1000, 3000, false, 15, ...} names channel 1 (Kern), turns
    // milliseconds into 00:00:01 to 00:00:03 and prints 15 tenths as "1,50 °C über". The negative
    // -4 is printed as 0,40 "unter", and true adds "(noch außerhalb)".
    const Case cases[] = {
        {"no band shown", std::nullopt, "0", "0", ""},
        {"a band, nothing outside", std::vector<Excursion>{}, "1", "0", ""},
        {"two excursions",
         std::vector<Excursion>{{1, 1000, 3000, false, 15, 1500}, {0, 3000, 3000, true, -4, 3000}},
         "1", "2",
         "Kern: 00:00:01 bis 00:00:03, 1,50 °C über dem Band\n"
         "Ofen: 00:00:03 bis 00:00:03 (noch außerhalb), 0,40 °C unter dem Band"},
    };
    for (const Case& c : cases) {
        // The fixture is shared across cases, and only the excursions change between runs.
        f.input.excursions = c.excursions;
        RecordingReportJob job;
        DefineReportVariables(job, f.input);
        std::map<QString, std::pair<QString, quint32>> got;
        for (const auto& v : job.variables)
            got[v.name] = {v.value, v.type};
        EXPECT_EQ(got["Referenz_Angezeigt"], std::pair(c.shown, ReportJob::kBoolean)) << c.what;
        EXPECT_EQ(got["Abweichungen_Anzahl"], std::pair(c.count, ReportJob::kNumeric)) << c.what;
        EXPECT_EQ(got["Abweichungen"], std::pair(c.text, ReportJob::kText)) << c.what;
    }
}

TEST(PrintMeasurement, LegendIsRichTextWithOneColourPerCurve) {
    const QVector<ReportCurve> curves = {{"Ofen", QColor(255, 0, 0)},
                                         {"Kern {2}", QColor(0, 128, 0)}};
    // Colour table entries follow the curve order, so \cf1 is the first curve; a brace in a name
    // is escaped, and each line ends with \par and CRLF.
    EXPECT_EQ(LegendRtf(curves), "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0\\fswiss Arial}}{\\colortbl;"
                                 "\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\r\n"
                                 "{\\f0\\cf1 Ofen \\par}\r\n"
                                 "{\\f0\\cf2 Kern \\{2\\} \\par}\r\n}");
    // The layout sees each line in its colour, the escaped braces as text.
    const QString html = RtfToHtml(LegendRtf(curves));
    EXPECT_EQ(html, "<span style=\"color:#ff0000\">Ofen </span><br/>"
                    "<span style=\"color:#008000\">Kern {2} </span>");
    // RtfToHtml turns \cf into a coloured span, \'e4 into ä, and escapes < and > for HTML.
    EXPECT_EQ(RtfToHtml("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}{\\cf1 a\\'e4<b>\\par}}"),
              "<span style=\"color:#0000ff\">a\u00e4&lt;b&gt;</span>");
}

TEST(PrintMeasurement, ListReportPrintsEveryRowOnceAndRepeatsTheRowThatWrapped) {
    ScopedScriptedDialogs d;
    TwoChannels f;
    RecordingReportJob job;
    job.wrapAt = {1}; // the second row does not fit on the first page
    RunPrintJob(job, f.input, PrintChoice::Preview, true, kPath);

    // Sample fields first, then the rows as they are printed.
    ASSERT_GE(job.fields.size(), 10u);
    // The ten sample fields hold the time, all eight slot values and the flag, ahead of the
    // printed rows.
    EXPECT_EQ(job.fields[0].name, "Daten_Zeit");
    EXPECT_EQ(job.fields[0].value, "1000.0");
    EXPECT_EQ(job.fields[1].value, "0.0");
    EXPECT_EQ(job.fields[9].name, "Daten_EchterMesswert");
    EXPECT_EQ(job.fields[9].value, "1");
    std::vector<QStringList> rows;
    // Rows come in groups of four (time, two channels, flag); the condition keeps only complete
    // groups, since i + 4 must not exceed the field count.
    for (std::size_t i = 10; i + 3 < job.fields.size() + 1; i += 4) {
        QStringList row;
        for (std::size_t k = i; k < i + 4; ++k)
            row << job.fields[k].name + "=" + job.fields[k].value;
        rows.push_back(row);
    }
    const QStringList second = {"Daten_Zeit=1500", "Daten_Wert_Kanal1=215", "Daten_Wert_Kanal2=198",
                                "Daten_EchterMesswert=1"};
    // Three rows plus the one redefined after the wrap give four groups.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], second);
    EXPECT_EQ(rows[2], second) << "the row that did not fit is defined again";
    EXPECT_EQ(rows[3].last(), "Daten_EchterMesswert=0");

    const QStringList flow = job.flow();
    // The list run starts with 2 where the card runs above start with 3; the seven calls after it
    // show a second Print between the fields of the wrapped row.
    const QStringList printing = flow.mid(flow.indexOf("PrintStart(2," + kPath + ",512)") + 1, 7);
    EXPECT_EQ(printing, QStringList({"Print", "PrintFields", "PrintFields", "Print", "PrintFields",
                                     "PrintFields", "PrintEnd(0)"}));

    // A page break that is refused ends the rows.
    RecordingReportJob stopped;
    stopped.wrapAt = {1};
    // A refused page break stops at the second row, so only two PrintFields calls happen, but
    // PrintEnd(0) still runs.
    stopped.printStopsAt = {1};
    RunPrintJob(stopped, f.input, PrintChoice::Preview, true, kPath);
    EXPECT_EQ(stopped.printFieldsCalls, 2);
    EXPECT_TRUE(stopped.flow().contains("PrintEnd(0)"));
}

namespace {
// The parent folders are created first so a file can be placed anywhere in the temporary trees;
// any content makes the file exist for the lookup.
void writeFile(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!--@header-->\n");
}
} // namespace

// The user's edited copy of a template replaces the shipped one, and the shipped ones are
// never the designer's target: their copy in the user's data folder is.
TEST(ReportTemplates, TheUsersCopyIsLookedUpFirstAndShippedOnesAreNeverWritten) {
    TemporaryProgramFolder program; // bin/ of an installation with share/zolt/ beside it
    ASSERT_TRUE(QDir(program.path()).mkpath("bin"));
    ASSERT_TRUE(QDir(program.path()).mkpath("share/zolt"));
    SetProgramFolderOverride(program.path("bin"));
    TemporaryUserDataFolder user;
    const QString installed = program.path("share/zolt/LLForms/Default.lst");

    struct Lookup {
        const char* what;
        bool shipped, copied;
        QString expected;
    } lookups[] = {
        {"installed only", true, false, installed},
        {"the user's copy wins", true, true, user.path("LLForms/Default.lst")},
        {"a copy without an installed one", false, true, user.path("LLForms/Default.lst")},
    };
    // Both LLForms folders are removed before each case so files from an earlier case do not
    // decide the lookup.
    for (const Lookup& c : lookups) {
        SCOPED_TRACE(c.what);
        QDir(program.path("share/zolt/LLForms")).removeRecursively();
        QDir(user.path("LLForms")).removeRecursively();
        if (c.shipped) writeFile(installed);
        if (c.copied) writeFile(user.path("LLForms/Default.lst"));
        EXPECT_EQ(ReportTemplatePath(true), c.expected);
    }

    const struct Save {
        QString path, expected;
    } saves[] = {
        {installed, user.path("LLForms/Default.lst")},
        {program.path("share/zolt/LLForms/en/DefaultGraph.crd"),
         user.path("LLForms/en/DefaultGraph.crd")},
        {program.path("bin/LLForms/Default.lst"), user.path("LLForms/Default.lst")},
        {program.path("share/zolt/LLForms/../LLForms/Default.lst"),
         user.path("LLForms/Default.lst")},
        {user.path("LLForms/Default.lst"), user.path("LLForms/Default.lst")},
        {program.path("share/zolt/LLFormsOld/Default.lst"),
         program.path("share/zolt/LLFormsOld/Default.lst")},
        {"/home/anna/Mine.lst", "/home/anna/Mine.lst"},
    };
    for (const Save& c : saves)
        EXPECT_EQ(ReportTemplateSavePath(c.path), c.expected) << c.path.toStdString();
}
