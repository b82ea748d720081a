// zoltctl report end to end: the program beside the tests writes the PDF a user would print.

#include "model/messung_info.h"
#include "model/referenz_info.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Result of one zoltctl run. exitCode stays -1 when the run times out or the process does not exit
// normally, so such a run matches no expected exit code.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Starts the zoltctl binary found in the test executable's own directory and writes nothing to its
// stdin. It waits up to 60 s; on timeout it records a nonfatal failure and returns the default
// Outcome, so the caller's expectations still run and report the case.
Outcome RunZoltctl(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zoltctl"), args);
    Outcome r;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "zoltctl did not run: " << p.errorString().toStdString();
        return r;
    }
    // A crashed process reports -1 here, not whatever exitCode() holds after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Pages of a PDF as its page objects count them; -1 when the file is no PDF.
int PdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF-")) return -1;
    // The negative lookahead skips "/Type /Pages", the page tree node, so a one-page PDF counts 1
    // and not 2. Latin-1 maps each byte to one character, so binary streams inside the PDF cannot
    // break the conversion.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}
} // namespace

TEST(ZoltctlReport, WritesTheChartPageOrTheListAsPdf) {
    // Every PDF and template the cases write lands here and is removed with the folder when the
    // test ends.
    QTemporaryDir dir;
    {
        // The block closes before zoltctl starts, so the measurement is saved and its object and
        // scripted dialogs are gone first.
        ScopedScriptedDialogs d;
        TMessungInfo m;
        m.Title = QStringLiteral("Ofen");
        m.SetChannelCount(2);
        m.SetChannel(0, TKanalInfo{QStringLiteral("Oben"), 1, 1});
        m.SetChannel(1, TKanalInfo{QStringLiteral("Unten"), 2, 1});
        // 300 rows, 1000 time units apart, are enough for the --data list to need more than two
        // pages.
        for (quint32 r = 0; r < 300; ++r)
            ASSERT_TRUE(m.AddRow({r * 1000, 200 + r, 150 + r, 1}));
        m.FileName = dir.filePath("m.zolt");
        ASSERT_TRUE(m.Save(false));
    }
    QFile broken(dir.filePath("broken.lst"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A template that zoltctl fails to load; the case expects exit code 1 and the LL error code in
    // the message.
    broken.write("<!--@header-->\n{{#Messung_Titel}}\n");
    broken.close();

    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        int pages; // of OUT, -1: no file
        const char* message;
    };
    const QString in = dir.filePath("m.zolt");
    // A pages value of -2 stands for "more than two". Each failing case expects -1, meaning no PDF
    // exists at its output path.
    const Case cases[] = {
        {"card", {in, dir.filePath("card.pdf")}, 0, 1, ""},
        {"list", {in, dir.filePath("list.pdf"), "--data"}, 0, -2, ""},
        {"broken template",
         {in, dir.filePath("broken.pdf"), "--template", dir.filePath("broken.lst")},
         1,
         -1,
         "LL-Fehlercode=-24 (CFGBADFILE)"},
        {"not a pdf", {in, dir.filePath("x.txt")}, 2, -1, ".pdf"},
        {"folder missing", {in, dir.filePath("none/x.pdf")}, 4, -1, "none/x.pdf"},
        {"input missing", {dir.filePath("none.zolt"), dir.filePath("y.pdf")}, 3, -1, "none.zolt"},
    };
    for (const Case& c : cases) {
        const Outcome r = RunZoltctl(QStringList{"report"} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.err.toStdString();
        // args[1] is the output path in every case, including the rejected .txt target.
        const int pages = PdfPages(c.args[1]);
        if (c.pages == -2)
            EXPECT_GT(pages, 2) << c.what << ": 300 rows take several pages";
        else
            EXPECT_EQ(pages, c.pages) << c.what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message)))
            << c.what << ": " << r.err.toStdString();
    }
}

namespace {
// Runs pdftotext with "-" as the output, so the text arrives on stdout. The function returns
// whatever was printed within 30 s, which is empty if the tool produced nothing.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// With a definition the report prints the analysis of the chosen channel, with a reference
// the excursions from its band, as the program's page prints them.
TEST(ZoltctlReport, PrintsTheAnalysisAndTheExcursionsWhenGivenTheirFiles) {
    QTemporaryDir dir;
    const QString in = dir.filePath("m.zolt"), ref = dir.filePath("r.mref");
    {
        ScopedScriptedDialogs d;
        TMessungInfo m;
        m.SetChannelCount(2);
        m.SetChannel(0, TKanalInfo{QStringLiteral("Oben"), 1, 1});
        // Channel 1 is the one the report analyses (--channel 1), and channel 0 is the one checked
        // against the band.
        m.SetChannel(1, TKanalInfo{QStringLiteral("Unten"), 2, 1});
        // Channel 1 peaks at 87,5 °C at 40 s; channel 0 leaves the 20 °C ± 5 band at 10 s.
        for (quint32 r = 0; r < 60; ++r)
            ASSERT_TRUE(m.AddRow({r * 1000, r >= 10 && r < 15 ? 300u : 200u,
                                  r <= 40 ? 475 + r * 10 : 875 - (r - 40) * 10, 1}));
        m.FileName = in;
        ASSERT_TRUE(m.Save(false));
        TReferenzInfo reference;
        // Both reference rows carry the same values at 0 and 60000, so the band is constant over
        // all 60 rows: 200 ± 50 tenths, that is 15 to 25 °C. Channel 0's 300 (30 °C) at rows 10 to
        // 14 lies above it, hence "über dem Band".
        ASSERT_TRUE(reference.AddRow({0, 200, 50, 50, 1}));
        ASSERT_TRUE(reference.AddRow({60000, 200, 50, 50, 1}));
        reference.FileName = ref;
        ASSERT_TRUE(reference.Save(false));
    }
    QFile def(dir.filePath("a.adef"));
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    // The definition holds one section with Threshold=600, written with CRLF line ends.
    def.write("[Warm]\r\nThreshold=600\r\n");
    def.close();

    const QString out = dir.filePath("a.pdf");
    const Outcome r = RunZoltctl(
        {"report", in, out, "--adef", def.fileName(), "--channel", "1", "--reference", ref});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = PdfText(out);
    EXPECT_FALSE(text.contains(QStringLiteral("Unbekannt"))) << text.toStdString();
    // The peak of channel 1 (the decimal sign follows the locale zoltctl runs in).
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("87[.,]50 °C bei 40[.,]00 s"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Oben"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("über dem Band"))) << text.toStdString();
    // Each channel's statistics, with the band's times.
    EXPECT_TRUE(text.contains(QStringLiteral("Statistik"))) << text.toStdString();
    // Channel 1's minimum is at row 0: 475 + 0·10 = 475, printed as 47.5 °C. After the peak it
    // only falls to 875 − 19·10 = 685 at row 59.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Unten: min\\. 47[.,]5 °C"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Abweichungen ("))) << text.toStdString();

    // Channel 2 does not exist (only 0 and 1), which gives exit 1. Passing the measurement as the
    // reference gives 3 and names .mref. A non-numeric channel is a usage error, 2.
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } bad[] = {
        {{in, out, "--adef", dir.filePath("none.adef")}, 3, "none.adef"},
        {{in, out, "--adef", def.fileName(), "--channel", "2"}, 1, "keinen Kanal 2"},
        {{in, out, "--reference", in}, 3, ".mref"},
        {{in, out, "--channel", "x"}, 2, "--channel"},
    };
    for (const auto& c : bad) {
        const Outcome b = RunZoltctl(QStringList{"report"} + c.args);
        EXPECT_EQ(b.exitCode, c.exitCode) << b.err.toStdString();
        EXPECT_TRUE(b.err.contains(QLatin1String(c.message))) << b.err.toStdString();
    }
}
