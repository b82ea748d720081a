/*
 * Tests StationConfig::Parse, which turns the text of a station ini file into a settings object.
 * On failure it returns an empty result and writes a German message naming the line or setting
 * into its problem argument. The second argument is the file's path, and relative folders are
 * resolved beside it. The cases cover a complete file, a table of single mistakes, and a password
 * file whose permissions decide whether it is taken.
 */
#include "station/station_config.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each section appears once; the folder is relative so the test can see it resolved beside the
// file, and the station and logger names carry blanks for the topic check.
const char* const kGood = R"ini(
# A freezer room
[station]
name = Kühlhaus 2
folder = data
rotate = rows:500

[mqtt]
host = broker.local
port = 8883
user = station
qos = 2
homeassistant = yes

[database]
conninfo = host=/run/postgresql dbname=zolt

[logger Truhe 1]
type = serial
port = COM2
channels = Oben, Unten
band = -25..-15
)ini";

} // namespace

TEST(StationConfig, ReadsEverySettingAndResolvesPathsBesideTheFile) {
    QString problem;
    // Giving the path /etc/zolt/kuehl.ini puts the relative folder "data" at /etc/zolt/data.
    const auto c = StationConfig::Parse(QString::fromUtf8(kGood), "/etc/zolt/kuehl.ini", &problem);
    ASSERT_TRUE(c) << problem.toStdString();
    EXPECT_EQ(c->name, QStringLiteral("Kühlhaus 2"));
    EXPECT_EQ(c->folder, QStringLiteral("/etc/zolt/data"));
    EXPECT_EQ(c->rotateRows, 500);
    ASSERT_TRUE(c->mqtt);
    EXPECT_EQ(c->mqtt->host, QStringLiteral("broker.local"));
    EXPECT_EQ(c->mqtt->port, 8883);
    EXPECT_EQ(c->mqtt->qos, 2);
    EXPECT_TRUE(c->homeAssistant);
    EXPECT_EQ(c->conninfo, QStringLiteral("host=/run/postgresql dbname=zolt"));
    ASSERT_EQ(c->loggers.size(), 1u);
    const StationLogger& l = c->loggers.front();
    // The logger type "serial" is read as the number 2.
    EXPECT_EQ(l.type, 2);
    EXPECT_EQ(l.port, QStringLiteral("COM2"));
    EXPECT_EQ(l.channels, QStringList({"Oben", "Unten"}));
    ASSERT_TRUE(l.band);
    EXPECT_DOUBLE_EQ(l.band->first, -25);
    EXPECT_DOUBLE_EQ(l.band->second, -15);
    // Blanks and wildcards of names stay out of the topic.
    EXPECT_EQ(c->TopicOf(l), QStringLiteral("zolt/Kühlhaus_2/Truhe_1"));
}

// Every mistake names its line or its setting, and nothing is taken half.
TEST(StationConfig, MistakesNameTheLineOrTheSetting) {
    const QString base = QStringLiteral("[station]\nname = S\nfolder = /tmp/s\n");
    const QString logger = QStringLiteral("[logger L]\ntype = serial\nport = COM1\n");
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {base + logger + "[mqtt]\nhots = x\n", "Zeile 8: Unbekannter Schlüssel \"hots\" in [mqtt]"},
        {base + logger + "[mqtt]\nport = 70000\n",
         "Zeile 8: \"70000\" ist kein gültiger Wert für \"port\" (1 bis 65535)"},
        {base + logger + "[mqtt]\nhost = a b\n",
         "Zeile 8: \"a b\" ist kein gültiger Wert für \"host\""},
        {base + "[logger L]\ntype = serial\nport = LPT1\n",
         "Zeile 6: \"LPT1\" ist kein gültiger Wert für \"port\""},
        {base + "[logger L]\ntype = serial\n",
         "Der serielle Logger \"L\" braucht \"port\" (Zeile 4)"},
        {base, "Kein Logger"},
        {base + logger + "[logger M]\ntype = usb-318.14\n", "eine Station je Logger"},
        {base + logger + "[logger L]\n", "Zeile 7: Der Logger \"L\" ist schon genannt"},
        {base + "[loggers]\n", "Zeile 4: Unbekannter Abschnitt \"[loggers]\""},
        {"name = S\n", "Zeile 1: Einstellung vor dem ersten Abschnitt"},
        {base + "[logger L]\ntype = serial\nport = COM1\nband = -15..-25\n",
         "Zeile 7: \"-15..-25\" ist kein gültiger Wert für \"band\""},
        {base + "rotate = weekly\n" + logger,
         "Zeile 4: \"weekly\" ist kein gültiger Wert für \"rotate\""},
        {"[station]\nfolder = /tmp/s\n" + logger, "[station] name fehlt"},
    };
    // Each message is only checked for containing its fragment, so Parse may add more words around
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString problem;
        EXPECT_FALSE(StationConfig::Parse(c.text, "s.ini", &problem));
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.expected))) << problem.toStdString();
    }
}

TEST(StationConfig, APasswordFileOthersMayReadIsRefused) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("mqtt.pass");
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("geheim\n");
    file.close();
    const QString text = QStringLiteral("[station]\nname = S\nfolder = %1\n[mqtt]\nuser = u\n"
                                        "password_file = %2\n[logger L]\ntype = usb-318.10\n")
                             .arg(dir.path(), secret);
    QString problem;
    // While others may read the password file, Parse refuses it and its message contains "chmod
    // 600"; owner-only read and write is then accepted by the same text.
    QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    EXPECT_FALSE(StationConfig::Parse(text, "s.ini", &problem));
    EXPECT_TRUE(problem.contains("chmod 600")) << problem.toStdString();
    QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
    const auto c = StationConfig::Parse(text, "s.ini", &problem);
    ASSERT_TRUE(c) << problem.toStdString();
    // The password comes back as "geheim", without the newline written after it in the file.
    EXPECT_EQ(c->mqtt->password, QStringLiteral("geheim"));
}
