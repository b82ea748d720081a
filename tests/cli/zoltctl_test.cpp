// zoltctl end to end: the program beside the tests, run as a user would.

#include "model/messung_info.h"
#include "model/password.h"
#include "model/referenz_info.h"
#include "platform/settings_backend.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// stdout is kept as raw bytes because tests parse it as JSON and compare it byte for byte with
// files.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Writes the given input to stdin and then closes the channel, so a tool reading lines sees end of
// input instead of blocking until the 30 s timeout. With the default empty input, stdin closes at
// once.
Outcome zoltctl(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zoltctl"), args);
    p.write(input);
    p.closeWriteChannel();
    Outcome r;
    if (!p.waitForFinished(30000)) {
        ADD_FAILURE() << "zoltctl did not run: " << p.errorString().toStdString();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns an empty array when the file cannot be opened, so comparing a missing file fails the
// expectation.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh dir_ and a fresh m.zolt, so files written by one test never reach
// another.
class Zoltctl : public testing::Test {
protected:
    void SetUp() override {
        ScopedScriptedDialogs d;
        TMessungInfo m;
        // A fractional day count; info prints it as an ISO timestamp with milliseconds.
        m.StartTime = 39618.605613425925;
        m.Title = QStringLiteral("Probe A");
        m.User = QStringLiteral("Labor");
        // Three channels with only channel 0 named. Three is also what the .mref conversions in
        // these tests accept.
        m.SetChannelCount(3);
        m.SetChannel(0, TKanalInfo{QStringLiteral("Kern"), 1, 1});
        m.AddMarker(500, QStringLiteral("Tür auf"));
        // Each row holds the time, one value per channel and a last field. Values are tenths of a
        // degree: the CSV test prints 215 as 21.5.
        ASSERT_TRUE(m.AddRow({0, 215, 220, 225, 1}));
        // 4000000000 exceeds the signed 32-bit range; read as signed it becomes 4000000000 −
        // 4294967296 = −294967296.
        ASSERT_TRUE(m.AddRow({500, 217, 221, 4000000000u, 1}));
        m.FileName = path("m.zolt");
        // A fatal assertion in SetUp stops the fixture, and the test body is then not run.
        ASSERT_TRUE(m.Save(false));
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    TemporaryProgramFolder program_;
    QTemporaryDir dir_;
};
} // namespace

TEST_F(Zoltctl, InfoPrintsTheDocumentAsJson) {
    const Outcome r = zoltctl({"info", path("m.zolt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o["Title"].toString(), QStringLiteral("Probe A"));
    EXPECT_EQ(o["StartTime"].toString(), QStringLiteral("2008-06-19T14:32:05.000"));
    EXPECT_EQ(o["Protected"], QJsonValue(false));
    EXPECT_EQ(o["Channels"][0]["Name"].toString(), QStringLiteral("Kern"));
    EXPECT_EQ(o["Markers"][0]["Text"].toString(), QStringLiteral("Tür auf"));
    EXPECT_EQ(o["RowCount"].toInt(), 2);
    // The bits of 4000000000 in a value cell are a temperature below zero.
    EXPECT_EQ(o["ValueMax"].toDouble(), 225.0);
    EXPECT_EQ(o["ValueMin"].toDouble(), -294967296.0);
    EXPECT_FALSE(o.contains("Rows"));

    // --rows adds a Rows array. Each entry holds the time and the channel values but not the row's
    // last field, so row 1 has four numbers.
    const Outcome rows = zoltctl({"info", "--rows", path("m.zolt")});
    ASSERT_EQ(rows.exitCode, 0);
    EXPECT_EQ(QJsonDocument::fromJson(rows.out)["Rows"][1].toArray(),
              (QJsonArray{500, 217, 221, -294967296.0}));
}

TEST_F(Zoltctl, JsonFromInfoConvertsBackToTheSameBytes) {
    const Outcome r = zoltctl({"info", path("m.zolt"), "--rows"});
    ASSERT_EQ(r.exitCode, 0);
    QFile json(path("m.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(r.out);
    json.close();
    const Outcome c = zoltctl({"convert", path("m.json"), path("back.zolt")});
    ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
    // Byte equality shows the JSON carries everything the .zolt file stores, including the
    // negative cell.
    EXPECT_EQ(readAll(path("back.zolt")), readAll(path("m.zolt")));

    // .json as a target writes what info --rows prints.
    ASSERT_EQ(zoltctl({"convert", path("m.zolt"), path("direct.json")}).exitCode, 0);
    EXPECT_EQ(readAll(path("direct.json")), r.out);
}

TEST_F(Zoltctl, ConvertsToTextAndReference) {
    const Outcome t = zoltctl({"convert", path("m.zolt"), path("m.txt")});
    ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
    const QByteArray text = readAll(path("m.txt"));
    EXPECT_TRUE(text.startsWith("[Messungsinfo]\r\n"));
    // The text format keeps the row's last field (1) and ends every row with ";" and CRLF.
    EXPECT_TRUE(text.endsWith("500;217;221;-294967296;1;\r\n")) << "temperatures are signed";

    // This converts because m.zolt has three channels; the two-channel cases in
    // ExitCodesAndMessages fail with exit 1.
    ASSERT_EQ(zoltctl({"convert", path("m.zolt"), path("r.mref")}).exitCode, 0);
    ScopedScriptedDialogs d;
    TReferenzInfo r;
    EXPECT_TRUE(r.Load(path("r.mref")));
    EXPECT_EQ(r.RowCount(), 2);
}

// The cases use these exit codes: 0 success, 1 refused operation, 2 usage, 3 unreadable input, 4
// unwritable output, 5 data read only in part.
TEST_F(Zoltctl, ExitCodesAndMessages) {
    QFile foreign(path("foreign.zolt"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a measurement file");
    foreign.close();
    QByteArray bytes = readAll(path("m.zolt"));
    // Flips the lowest bit of the byte just before the two-byte trailer, so the ME block reads as
    // defective while the file length stays the same. The expected message names byte size−2 and 0
    // rows.
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 1);
    QFile bad(path("bad.zolt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(bytes);
    bad.close();
    // Cut inside the last row of the ME block (16 bytes before the checksum).
    const qsizetype cutAt = readAll(path("m.zolt")).size() - 6;
    const qsizetype lastRow = readAll(path("m.zolt")).size() - 2 - 16;
    QFile cut(path("cut.zolt"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(readAll(path("m.zolt")).left(cutAt));
    cut.close();
    QFile badJson(path("bad.json"));
    ASSERT_TRUE(badJson.open(QIODevice::WriteOnly));
    badJson.write("{\"StartTimeOle\": 1, \"Channels\": [{}], \"Rows\": [[1, 2.5]]}");
    badJson.close();
    {
        ScopedScriptedDialogs d;
        // The same two-channel document is saved twice, as .zolt and under a .mref name.
        TMessungInfo two;
        two.SetChannelCount(2);
        two.FileName = path("two.zolt");
        ASSERT_TRUE(two.Save(false));
        two.FileName = path("two.mref"); // a reference file without its three channels
        ASSERT_TRUE(two.Save(false));
    }

    struct Case {
        QStringList args;
        int exitCode;
        QString err; // a line stderr must hold
    };
    // Passing --reference to a .zolt target is rejected as a usage error before the reference file
    // is looked at.
    const Case cases[] = {
        {{}, 2, "Aufruf: zoltctl BEFEHL [ARGUMENTE]"},
        {{"frobnicate"}, 2, "Unbekannter Befehl"},
        {{"info"}, 2, "Aufruf:"},
        {{"info", path("m.zolt"), "--columns"}, 2, "Aufruf:"},
        {{"convert", path("m.zolt")}, 2, "Aufruf:"},
        {{"convert", path("m.zolt"), path("m.xlsm")}, 2, "Aufruf:"},
        {{"convert", path("m.zolt"), path("x.zolt"), "--reference", path("two.mref")},
         2,
         "--reference gilt nur"},
        {{"convert", path("m.zolt"), path("x.csv"), "--reference"}, 2, "Aufruf:"},
        {{"convert", path("m.zolt"), path("x.csv"), "--reference", path("two.zolt")},
         2,
         "braucht eine .mref-Datei"},
        {{"convert", path("m.zolt"), path("x.csv"), "--reference", path("two.mref")},
         3,
         "genau drei Kanäle"},
        {{"convert", path("m.zolt"), path("no/such/dir/x.xlsx")},
         4,
         QStringLiteral("Fehler: Die Datei \"%1\" kann nicht geschrieben werden")
             .arg(path("no/such/dir/x.xlsx"))},
        {{"info", path("missing.zolt")},
         3,
         QStringLiteral("Fehler: Auf die Datei \"%1\" kann nicht zugegriffen werden!")
             .arg(path("missing.zolt"))},
        {{"info", path("foreign.zolt")},
         3,
         QStringLiteral("Fehler: Die Datei \"%1\" ist keine Zolt-Datendatei!")
             .arg(path("foreign.zolt"))},
        {{"info", path("cut.zolt")},
         5,
         QStringLiteral("Warnung: Die Datei \"%1\" ist unvollständig oder beschädigt (Block "
                        "ME, Byte %2); verwendet wird, was bis dahin gelesen werden konnte: 1 "
                        "Zeilen.")
             .arg(path("cut.zolt"))
             .arg(lastRow)},
        {{"convert", path("cut.zolt"), path("cut.json")}, 5, "unvollständig oder beschädigt"},
        {{"info", path("bad.json")}, 3, QStringLiteral("Fehler beim Lesen der Datei")},
        {{"info", path("bad.zolt")},
         5,
         QStringLiteral("Warnung: Die Datei \"%1\" ist defekt (Block ME, Byte %2); verwendet "
                        "wird, was vor dem beschädigten Block gelesen werden konnte: 0 Zeilen.")
             .arg(path("bad.zolt"))
             .arg(bytes.size() - 2)},
        {{"convert", path("bad.zolt"), path("partial.json")}, 5, "ist defekt"},
        {{"convert", path("two.zolt"), path("two.mref")}, 1, "genau drei Kanäle"},
        {{"convert", path("two.zolt"), path("r.mref")}, 1, "genau drei Kanäle"},
        {{"convert", path("two.mref"), path("x.zolt")}, 3, "genau drei Kanäle"},
        {{"convert", path("m.zolt"), path("no/such/dir/x.zolt")},
         4,
         QStringLiteral("Fehler: Auf die Datei \"%1\" kann nicht zugegriffen werden!")
             .arg(path("no/such/dir/x.zolt"))},
        {{"convert", path("m.zolt"), path("no/such/dir/x.txt")},
         4,
         QStringLiteral("Fehler: Fehler beim Schreiben der Datei \"%1\".")
             .arg(path("no/such/dir/x.txt"))},
        {{"convert", path("m.zolt"), path("no/such/dir/x.json")}, 4, "zugegriffen"},
    };
    for (const Case& c : cases) {
        // Each failure report names the command line of its case.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = zoltctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    // The refused conversion of two.zolt to r.mref leaves no file behind.
    EXPECT_FALSE(QFile::exists(path("r.mref")));
    // A damaged file converts to what could be read, and says so: a cut-off one to its
    // whole rows, one with a damaged row block to none of that block's rows.
    const QJsonObject cutOff = QJsonDocument::fromJson(readAll(path("cut.json"))).object();
    EXPECT_EQ(cutOff["RowCount"].toInt(), 1);
    const QJsonObject partial = QJsonDocument::fromJson(readAll(path("partial.json"))).object();
    EXPECT_EQ(partial["RowCount"].toInt(), 0);
    // The header read before the damaged block still yields the same title as the cut file.
    EXPECT_EQ(partial["Title"], QJsonDocument::fromJson(readAll(path("cut.json")))["Title"]);
}

TEST_F(Zoltctl, MasterPasswordIsSetTwiceAskedAndRefusedWhereTheStoreIsClosed) {
    const QString store = path("system.conf");
    // The same password twice on stdin, one per line, sets it.
    const Outcome set = zoltctl({"master-password", "--store", store}, "Geheim\nGeheim\n");
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    // The store holds EncodePassword's form of the password, not the plain text.
    EXPECT_EQ(QSettingsBackend(store, store).readString(SettingsBackend::Scope::System, "MasterPW"),
              QString::fromLatin1(EncodePassword("Geheim")));
    EXPECT_FALSE(QFile::permissions(store) & (QFile::ReadGroup | QFile::ReadOther))
        << "only the administrator reads the store";

    // The lines differ only in case, which still counts as a mismatch; the stored value stays
    // unchanged.
    const Outcome mismatch = zoltctl({"master-password", "--store", store}, "Neu\nneu\n");
    EXPECT_EQ(mismatch.exitCode, 1);
    EXPECT_TRUE(mismatch.err.contains("stimmen nicht überein")) << mismatch.err.toStdString();
    EXPECT_EQ(QSettingsBackend(store, store).readString(SettingsBackend::Scope::System, "MasterPW"),
              QString::fromLatin1(EncodePassword("Geheim")));

    // Two empty lines remove the password, and reading it back gives an empty string.
    const Outcome removed = zoltctl({"master-password", "--store", store}, "\n\n");
    ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(QSettingsBackend(store, store).readString(SettingsBackend::Scope::System, "MasterPW"),
              QString());

    // Not even root can create a file below /proc.
    const Outcome closed =
        zoltctl({"master-password", "--store", "/proc/zolt/system.conf"}, "Neu\nNeu\n");
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.err.contains("Administratorrechten")) << closed.err.toStdString();
}

TEST_F(Zoltctl, ConvertsToWorksheets) {
    {
        ScopedScriptedDialogs d;
        TReferenzInfo ref;
        // Band rows at 0 and 1000 ms with offsets +15 and −10 around 200 and 220.
        ASSERT_TRUE(ref.AddRow({0, 200, 15, 10, 1}));
        ASSERT_TRUE(ref.AddRow({1000, 220, 15, 10, 1}));
        ref.FileName = path("r.mref");
        ASSERT_TRUE(ref.Save(false));
    }
    for (const char* name : {"m.xls", "m.xlsx", "m.csv"}) {
        const Outcome r = zoltctl({"convert", path("m.zolt"), path(name)});
        EXPECT_EQ(r.exitCode, 0) << name << r.err.toStdString();
    }
    // The .xls file must begin with these fixed record bytes.
    EXPECT_TRUE(readAll(path("m.xls")).startsWith(QByteArray::fromHex("090808000000100000000000")));
    // An .xlsx file is a ZIP archive, and ZIP archives begin with "PK".
    EXPECT_TRUE(readAll(path("m.xlsx")).startsWith("PK"));
    const QByteArray csv = readAll(path("m.csv"));
    EXPECT_TRUE(csv.startsWith("Zeit [s],Kern,")) << csv.toStdString();
    // Times go from ms to s (500 → 0.5) and values from tenths to degrees (4000000000 as signed →
    // −29496729.6).
    EXPECT_TRUE(csv.endsWith("\r\n0,21.5,22,22.5\r\n0.5,21.7,22.1,-29496729.6\r\n"))
        << csv.toStdString();

    // With a reference: the band columns, at each row's time.
    ASSERT_EQ(
        zoltctl({"convert", path("m.zolt"), path("b.csv"), "--reference", path("r.mref")}).exitCode,
        0);
    // At 0.5 s the band centre is interpolated halfway between 200 and 220, giving 210. Then 210 +
    // 15 = 225 → 22.5 and 210 − 10 = 200 → 20.
    EXPECT_TRUE(readAll(path("b.csv")).endsWith("0.5,21.7,22.1,-29496729.6,22.5,20\r\n"))
        << readAll(path("b.csv")).toStdString();
    ASSERT_EQ(
        zoltctl({"convert", path("m.zolt"), path("b.xls"), "--reference", path("r.mref")}).exitCode,
        0);
    // The two band columns make the .xls file larger than the one without a reference.
    EXPECT_GT(readAll(path("b.xls")).size(), readAll(path("m.xls")).size());
}

// 16384 rows in one channel; the .xls target refuses this many with exit 1.
TEST_F(Zoltctl, ALongMeasurementIsNotWrittenAsXls) {
    {
        ScopedScriptedDialogs d;
        TMessungInfo m;
        m.SetChannelCount(1);
        for (quint32 i = 0; i < 16384; ++i)
            ASSERT_TRUE(m.AddRow({i * 100, 200, 1}));
        m.FileName = path("long.zolt");
        ASSERT_TRUE(m.Save(false));
    }
    const Outcome r = zoltctl({"convert", path("long.zolt"), path("long.xls")});
    EXPECT_EQ(r.exitCode, 1);
    // The row count in the tool's locale: 16,384 or 16.384.
    EXPECT_TRUE(r.err.contains(QRegularExpression("16.384"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(".xlsx und .csv")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("long.xls")));
    // The same measurement converts to .xlsx.
    EXPECT_EQ(zoltctl({"convert", path("long.zolt"), path("long.xlsx")}).exitCode, 0);
}

TEST_F(Zoltctl, TextsOutsideTheCodePageAreNamedAndClashingChannelNamesRefused) {
    // Writes a one-row JSON document whose user and second channel name vary; the first channel is
    // always "Zone α".
    const auto json = [this](const QString& name, const QString& user, const QString& second) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"StartTimeOle\": 39618.6, \"User\": \"%1\", \"Channels\": "
                               "[{\"Name\": \"Zone α\"}, {\"Name\": \"%2\"}], "
                               "\"Rows\": [[0, 215, 216]]}")
                    .arg(user, second)
                    .toUtf8());
    };
    // "Ł" in the user and "α" in both channel names fall outside Windows-1252 and become "?".
    // Since both names stay equal, no clash arises.
    json("user.json", QStringLiteral("Łukasz"), QStringLiteral("Zone α"));
    // "Zone α" and "Zone β" both become "Zone ?", which clashes.
    json("zones.json", QStringLiteral("Labor"), QStringLiteral("Zone β"));
    const QString warning = QStringLiteral(
        "Warnung: Die Datei speichert Texte im Zeichensatz Windows-1252. Diese Zeichen sind "
        "darin nicht enthalten und werden zu „?“: „Ł“, „α“ (in: Gemessen durch, Kanal 1, "
        "Kanal 2).");
    const QString clash = QStringLiteral("Fehler: Die Kanalnamen „Zone α“ und „Zone β“ würden in "
                                         "der Datei beide zu „Zone ?“.");
    struct Case {
        QString in, out;
        int exitCode;
        QString err; // empty: nothing on stderr
        bool written;
    };
    // Formats limited to Windows-1252 warn but still write. A clash gives exit 4 and no file.
    // UTF-8 formats print nothing on stderr.
    const Case cases[] = {
        {"user.json", "user.zolt", 0, warning, true},
        {"user.json", "user.txt", 0, warning, true},
        {"user.json", "user.xls", 0, "„α“ (in: Kanal 1, Kanal 2).", true},
        {"zones.json", "zones.zolt", 4, clash, false},
        {"zones.json", "zones.txt", 4, clash, false},
        {"zones.json", "zones.xls", 4, clash, false},
        {"zones.json", "zones.xlsx", 0, "", true}, // UTF-8 keeps every name
        {"zones.json", "zones.json", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        const Outcome r = zoltctl({"convert", path(c.in), path("out-" + c.out)});
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.err.isEmpty())
            EXPECT_EQ(r.err, QString());
        else
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // Checks whether the output file exists, so a refused conversion must leave no partial
        // file.
        EXPECT_EQ(QFile::exists(path("out-" + c.out)), c.written);
    }
}

// --statistics adds each channel's figures (with --reference those of its band); without it
// the output stays the document's JSON.
TEST_F(Zoltctl, InfoGivesEachChannelsStatisticsWhenAsked) {
    const Outcome plain = zoltctl({"info", path("m.zolt")});
    ASSERT_EQ(plain.exitCode, 0);
    // Without a band the output contains no Statistics key.
    EXPECT_FALSE(plain.out.contains("\"Statistics\""));
    // The band is built from m.zolt itself; this works because it has three channels.
    ASSERT_EQ(zoltctl({"convert", path("m.zolt"), path("band.mref")}).exitCode, 0);
    const Outcome r = zoltctl({"info", path("m.zolt"), "--reference", path("band.mref")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray stats = QJsonDocument::fromJson(r.out).object()["Statistics"].toArray();
    ASSERT_FALSE(stats.isEmpty());
    const QJsonObject first = stats.first().toObject();
    for (const char* key :
         {"Min", "MinTime", "Max", "MaxTime", "Mean", "StandardDeviation", "MeanKineticTemperature",
          "InsideBand", "AboveBand", "BelowBand", "Excursions"})
        EXPECT_TRUE(first.contains(key)) << key;
    // Basic consistency: the minimum is at most the mean, and the mean at most the maximum.
    EXPECT_LE(first["Min"].toDouble(), first["Mean"].toDouble());
    EXPECT_LE(first["Mean"].toDouble(), first["Max"].toDouble());
    // A non-numeric --activation-energy is a usage error, 2.
    EXPECT_EQ(zoltctl({"info", path("m.zolt"), "--activation-energy", "x"}).exitCode, 2);
}
