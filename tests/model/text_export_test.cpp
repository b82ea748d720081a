/*
 * Tests the semicolon-separated text export of a measurement. The output is an info section, an
 * optional excursions section, then a column heading and one line per row ending in the measured
 * flag. The fixture keeps a German locale active and exports into a temporary folder. Expected
 * bytes are Windows-1252 with CRLF line ends.
 */
#include "model/excursions.h"
#include "model/messung_info.h"
#include "platform/ole_date.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The example measurement: Probe A by Labor, taken on 19 June 2008 at 14:32:05.
void fillExample(TMessungInfo& m) {
    // The start time is an OLE date, which the export prints as 19.06.08 and 14:32:05 under the
    // German locale.
    m.StartTime = toOleDate(QDateTime(QDate(2008, 6, 19), QTime(14, 32, 5)));
    m.Title = QStringLiteral("Probe A");
    m.User = QStringLiteral("Labor");
}

class TextExport : public testing::Test {
protected:
    // Every call writes the same m.txt. The tests compare the whole contents after repeated
    // exports, so each export must replace the previous file.
    QByteArray exported(const TMessungInfo& m, const std::vector<Excursion>* excursions = nullptr) {
        const QString file = dir_.filePath(QStringLiteral("m.txt"));
        EXPECT_TRUE(m.ExportText(file, excursions));
        return readAll(file);
    }

    // Keeps the German locale for each test; an inner LocaleScope can override it.
    LocaleScope german_{germanLocale()};
    QTemporaryDir dir_;
};

// Eight lines ending in the data heading. The interpolation test counts these when it indexes
// lines.
const QByteArray kInfo = "[Messungsinfo]\r\n"
                         "Datum=19.06.08\r\n"
                         "Zeit=14:32:05\r\n"
                         "Bezeichnung=Probe A\r\n"
                         "Benutzer=Labor\r\n"
                         "Info=\r\n"
                         "\r\n"
                         "[Messungsdaten]\r\n";
} // namespace

TEST_F(TextExport, WritesTheExampleLayout) {
    TMessungInfo m;
    fillExample(m);
    EXPECT_EQ(exported(m), kInfo) << "without channels: the info section only";

    m.SetChannelCount(1);
    m.SetChannel(0, TKanalInfo{QStringLiteral("Kanal 1"), 1, 1});
    // With channels, the heading lists Zeit, each channel name and Originalwert, each field
    // followed by a semicolon.
    EXPECT_EQ(exported(m), kInfo + "Zeit;Kanal 1;Originalwert;\r\n") << "channels, no rows";

    ASSERT_TRUE(m.AddRow({0, 215, 1}));
    ASSERT_TRUE(m.AddRow({500, 217, 1}));
    EXPECT_EQ(exported(m), kInfo + "Zeit;Kanal 1;Originalwert;\r\n"
                                   "0;215;1;\r\n"
                                   "500;217;1;\r\n");
}

TEST_F(TextExport, WritesWindows1252AndTextsAsTheyAre) {
    TMessungInfo m;
    fillExample(m);
    m.Description = QStringLiteral("Öl; a=b");
    m.SetChannelCount(2);
    m.SetChannel(0, TKanalInfo{QStringLiteral("Fühler;1"), 1, 1});
    // Channel 1 is never named, so its heading reads Unbekannt.
    ASSERT_TRUE(m.AddRow({4294967295u, 0, 4000000000u, 1}));
    const QByteArray text = exported(m);
    // Ö is written as byte D6 and ü as FC. A semicolon inside a text is neither quoted nor
    // escaped, so "Fühler;1" reads as two heading fields.
    EXPECT_TRUE(text.contains("Info=\xD6l; a=b\r\n"));
    EXPECT_TRUE(text.contains("Zeit;F\xFChler;1;Unbekannt;Originalwert;\r\n"));
    // Times are unsigned, temperatures signed: the same bits as 4000000000 are -294967296.
    EXPECT_TRUE(text.endsWith("4294967295;0;-294967296;1;\r\n"));
}

TEST_F(TextExport, ReadingsAroundZeroAreSignedDecimals) {
    struct Case {
        qint32 tenths;
        const char* text;
    };
    const Case cases[] = {{-400, "-400"}, {-1, "-1"}, {0, "0"}, {1, "1"}, {32767, "32767"}};
    TMessungInfo m;
    fillExample(m);
    m.SetChannelCount(1);
    m.SetChannel(0, TKanalInfo{QStringLiteral("Kanal 1"), 1, 1});
    QByteArray expected = kInfo + "Zeit;Kanal 1;Originalwert;\r\n";
    quint32 t = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(m.AddRow({t, ValueCell(c.tenths), 1}));
        expected += QByteArray::number(t) + ';' + c.text + ";1;\r\n";
        t += 500;
    }
    EXPECT_EQ(exported(m), expected);
}

TEST_F(TextExport, InterpolatedRowsCarryZeroInTheLastColumn) {
    TMessungInfo m;
    fillExample(m);
    m.SetChannelCount(1);
    for (quint32 t = 0; t <= 3000; t += 600)
        ASSERT_TRUE(m.AddRow({t, 200 + t / 100, 1}));
    m.SetInterpolation(true);
    const QList<QByteArray> lines = exported(m).split('\n');
    // 6 measured rows, 5 points in each of the 5 gaps.
    ASSERT_EQ(lines.size(), 9 + 6 + 25 + 1);
    EXPECT_EQ(lines[9], "0;200;1;\r");
    EXPECT_TRUE(lines[10].startsWith("100;") && lines[10].endsWith(";0;\r"))
        << lines[10].constData();
    EXPECT_EQ(lines[15], "600;206;1;\r");
}

TEST_F(TextExport, ExcursionsStandBetweenInfoAndData) {
    TMessungInfo m;
    fillExample(m);
    m.SetChannelCount(2);
    m.SetChannel(0, TKanalInfo{QStringLiteral("Kanal 1"), 1, 1});
    m.SetChannel(1, TKanalInfo{QStringLiteral("Kanal 2"), 2, 1});
    ASSERT_TRUE(m.AddRow({0, 215, 230, 1}));
    // info stops right before the data section so that the excursions block can be placed between
    // them.
    const QByteArray info = kInfo.left(kInfo.indexOf("[Messungsdaten]"));
    const QByteArray data =
        "[Messungsdaten]\r\nZeit;Kanal 1;Kanal 2;Originalwert;\r\n0;215;230;1;\r\n";

    const std::vector<Excursion> none;
    EXPECT_EQ(exported(m, &none),
              info + "[Abweichungen]\r\nKanal;Beginn;Ende;Abweichung;\r\n\r\n" + data)
        << "a band shown without excursions: the heading says so";

    // Fractions of a tenth (a band between reference rows) round away from the band.
    const std::vector<Excursion> two = {{1, 1000, 2000, false, 15, 1500},
                                        {0, 5000, 5000, true, -2.5, 5000}};
    // Channel index 1 prints as "Kanal 2"; -2.5 becomes -3, while 15 stays 15.
    EXPECT_EQ(exported(m, &two), info +
                                     "[Abweichungen]\r\n"
                                     "Kanal;Beginn;Ende;Abweichung;\r\n"
                                     "Kanal 2;1000;2000;15;\r\n"
                                     "Kanal 1;5000;5000;-3;\r\n"
                                     "\r\n" +
                                     data);
}

TEST_F(TextExport, LongTimeHasNoTimeZone) {
    // This inner scope overrides the fixture's German locale and gives a US date and 12-hour time.
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    TMessungInfo m;
    fillExample(m);
    const QByteArray text = exported(m);
    EXPECT_TRUE(text.contains("Datum=6/19/08\r\nZeit=2:32:05 PM\r\n")) << text.constData();
}

TEST_F(TextExport, SaveReportsAFailedExport) {
    ScopedScriptedDialogs d;
    TMessungInfo m;
    // The folder "missing" does not exist, so writing fails and Save reports it in a single dialog
    // naming the full path.
    m.FileName = dir_.filePath(QStringLiteral("missing/m.txt"));
    EXPECT_FALSE(m.Save(false));
    ASSERT_EQ(d.calls().size(), 1u);
    EXPECT_EQ(d.last().text,
              QStringLiteral("Fehler beim Schreiben der Datei \"%1\".").arg(m.FileName));
}
