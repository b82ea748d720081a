// zoltctl report end to end: the program beside the tests writes the PDF a user would print.

#include "model/messung_info.h"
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
struct Outcome {
    int exitCode = -1;
    QString err;
};

Outcome RunZoltctl(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zoltctl"), args);
    Outcome r;
    if (!p.waitForFinished(60000)) {
        ADD_FAILURE() << "zoltctl did not run: " << p.errorString().toStdString();
        return r;
    }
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
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}
} // namespace

TEST(ZoltctlReport, WritesTheChartPageOrTheListAsPdf) {
    QTemporaryDir dir;
    {
        ScopedScriptedDialogs d;
        TMessungInfo m;
        m.Title = QStringLiteral("Ofen");
        m.SetChannelCount(2);
        m.SetChannel(0, TKanalInfo{QStringLiteral("Oben"), 1, 1});
        m.SetChannel(1, TKanalInfo{QStringLiteral("Unten"), 2, 1});
        for (quint32 r = 0; r < 300; ++r)
            ASSERT_TRUE(m.AddRow({r * 1000, 200 + r, 150 + r, 1}));
        m.FileName = dir.filePath("m.zolt");
        ASSERT_TRUE(m.Save(false));
    }
    QFile broken(dir.filePath("broken.lst"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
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
        const int pages = PdfPages(c.args[1]);
        if (c.pages == -2)
            EXPECT_GT(pages, 2) << c.what << ": 300 rows take several pages";
        else
            EXPECT_EQ(pages, c.pages) << c.what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message)))
            << c.what << ": " << r.err.toStdString();
    }
}
