/*
 * Turns a station's INI text into a checked StationConfig. Read loads the file as UTF-8 and hands
 * it to Parse, which walks it line by line: section headers decide which keys are allowed, each
 * value is checked as it is met and stored in the config or in the current logger, and the first
 * problem ends parsing with a message naming the file and line. After the last line Parse checks
 * what must be present or must not be combined, reads the MQTT password from its own file and
 * fills in a default client id. TopicOf fills the topic's placeholders for one logger.
 */
#include "station/station_config.h"

#include "publish/row_message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Accepts only a whole decimal integer within low..high, both ends included; on failure *out keeps
// its earlier value, so a setting's default survives a rejected line only because the caller then
// aborts.
bool toInt(const QString& text, int low, int high, int* out) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return false;
    *out = value;
    return true;
}

// Case-insensitive: "Yes", "ON" and "1" all give true; anything not in either list is refused
// rather than read as false.
bool toBool(const QString& text, bool* out) {
    const QString t = text.toLower();
    if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("1") ||
        t == QLatin1String("on")) {
        *out = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0") ||
        t == QLatin1String("off")) {
        *out = false;
        return true;
    }
    return false;
}

} // namespace

// Each placeholder is replaced by the TopicLevel form of the name, not the raw name; with the
// default "zolt/{station}/{logger}" both levels come from the names in the configuration.
QString StationConfig::TopicOf(const StationLogger& logger) const {
    QString t = topic;
    t.replace(QStringLiteral("{station}"), TopicLevel(name));
    t.replace(QStringLiteral("{logger}"), TopicLevel(logger.name));
    return t;
}

std::optional<StationConfig> StationConfig::Read(const QString& path, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = tr("Die Konfiguration \"%1\" kann nicht gelesen werden: %2")
                       .arg(path, file.errorString());
        return std::nullopt;
    }
    // The whole file is read at once and decoded as UTF-8; Parse gets the path only for messages
    // and for resolving relative paths.
    return Parse(QString::fromUtf8(file.readAll()), path, problem);
}

std::optional<StationConfig> StationConfig::Parse(const QString& text, const QString& path,
                                                  QString* problem) {
    StationConfig config;
    config.path = path;
    // Relative paths in the file are taken from the configuration file's own folder, not from the
    // working directory.
    const QDir base = QFileInfo(path).absoluteDir();
    QString section;
    StationLogger* logger = nullptr;
    QString passwordFile;
    int lineNo = 0;
    // Captures lineNo by reference, so a message shows the line being parsed when fail is called;
    // it returns std::nullopt so each check can end Parse in one statement.
    const auto fail = [&](const QString& what) {
        *problem = tr("%1, Zeile %2: %3").arg(path).arg(lineNo).arg(what);
        return std::nullopt;
    };
    // An empty value stays empty, which later checks treat as "not set"; otherwise the path is
    // made absolute and cleaned, e.g. "data" beside /etc/st/a.ini gives /etc/st/data.
    const auto pathOf = [&](const QString& value) {
        return value.isEmpty() ? value : QDir::cleanPath(base.absoluteFilePath(value));
    };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        // Only whole lines starting with "#" or ";" are comments; a "#" after a value stays part
        // of that value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) return fail(tr("\"]\" fehlt."));
            section = line.mid(1, line.size() - 2).trimmed();
            // Cleared at every header, so keys after [station], [mqtt] or [database] never land in
            // the logger above them.
            logger = nullptr;
            if (section.startsWith(QLatin1String("logger "))) {
                const QString name = section.mid(7).trimmed();
                if (name.isEmpty()) return fail(tr("Der Logger braucht einen Namen."));
                // Names are compared by their TopicLevel form, so two names that map to the same
                // topic level count as the same logger.
                for (const StationLogger& other : config.loggers)
                    if (TopicLevel(other.name) == TopicLevel(name))
                        return fail(tr("Der Logger \"%1\" ist schon genannt.").arg(name));
                config.loggers.push_back({});
                // The pointer is taken only after push_back and replaced at each header, so a
                // later push_back that moves the vector never leaves it pointing at a moved
                // element.
                logger = &config.loggers.back();
                logger->name = name;
                logger->line = lineNo;
            } else if (section == QLatin1String("mqtt")) {
                // A repeated [mqtt] keeps the settings already read; the section is what creates
                // config.mqtt, which the [mqtt] keys below rely on.
                if (!config.mqtt) config.mqtt = MqttSettings{};
            } else if (section != QLatin1String("station") &&
                       section != QLatin1String("database")) {
                return fail(tr("Unbekannter Abschnitt \"[%1]\".").arg(section));
            }
            continue;
        }
        // Splits at the first "=", so a value may itself contain "=", as a PostgreSQL conninfo
        // like "host=a dbname=b" does.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) return fail(tr("\"Schlüssel = Wert\" erwartet."));
        if (section.isEmpty()) return fail(tr("Einstellung vor dem ersten Abschnitt."));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        const auto bad = [&](const QString& allowed) {
            return fail(
                tr("\"%1\" ist kein gültiger Wert für \"%2\" (%3).").arg(value, key, allowed));
        };
        const auto unknown = [&] {
            return fail(tr("Unbekannter Schlüssel \"%1\" in [%2].").arg(key, section));
        };
        if (section == QLatin1String("station")) {
            if (key == QLatin1String("name")) {
                config.name = value;
            } else if (key == QLatin1String("folder")) {
                config.folder = pathOf(value);
            } else if (key == QLatin1String("rotate")) {
                // "daily" gives 0; "rows:5000" gives 5000; "rows:5", "rows:" or "rows: 50" are
                // refused, the last because the pattern allows no spaces.
                static const QRegularExpression rows(QStringLiteral("^rows:(\\d+)$"));
                const auto match = rows.match(value);
                if (value == QLatin1String("daily")) {
                    config.rotateRows = 0;
                } else if (!match.hasMatch() ||
                           !toInt(match.captured(1), 10, 100'000'000, &config.rotateRows)) {
                    return bad(tr("daily oder rows:N mit N von 10 bis 100000000"));
                }
            } else {
                return unknown();
            }
        } else if (section == QLatin1String("mqtt")) {
            MqttSettings& m = *config.mqtt;
            if (key == QLatin1String("host")) {
                // A space is refused because the value is stored as one host name or address.
                if (value.isEmpty() || value.contains(QLatin1Char(' ')))
                    return bad(tr("ein Rechnername oder eine Adresse"));
                m.host = value;
            } else if (key == QLatin1String("port")) {
                if (!toInt(value, 1, 65535, &m.port)) return bad(tr("1 bis 65535"));
            } else if (key == QLatin1String("user")) {
                m.user = value;
            } else if (key == QLatin1String("password_file")) {
                passwordFile = pathOf(value);
            } else if (key == QLatin1String("ca_file")) {
                m.caFile = pathOf(value);
            } else if (key == QLatin1String("qos")) {
                if (!toInt(value, 1, 2, &m.qos)) return bad(tr("1 oder 2"));
            } else if (key == QLatin1String("homeassistant")) {
                if (!toBool(value, &config.homeAssistant)) return bad(tr("true oder false"));
            } else if (key == QLatin1String("topic")) {
                // "#" and "+" are MQTT wildcards, so the topic must not contain them.
                if (value.isEmpty() || value.contains(QLatin1Char('#')) ||
                    value.contains(QLatin1Char('+')))
                    return bad(tr("ein Thema ohne \"#\" und \"+\""));
                config.topic = value;
            } else {
                return unknown();
            }
        } else if (section == QLatin1String("database")) {
            if (key == QLatin1String("conninfo"))
                config.conninfo = value;
            else
                return unknown();
        } else if (logger) {
            if (key == QLatin1String("type")) {
                // The mapping to 0, 1 and 2 is the numbering StationLogger.type documents; a
                // logger without this key stays 2.
                if (value == QLatin1String("serial"))
                    logger->type = 2;
                else if (value == QLatin1String("usb-318.10"))
                    logger->type = 0;
                else if (value == QLatin1String("usb-318.14"))
                    logger->type = 1;
                else
                    return bad(QStringLiteral("serial, usb-318.10, usb-318.14"));
            } else if (key == QLatin1String("port")) {
                // Either a name COM1 to COM6 exactly or any absolute path; "COM7" or a relative
                // device name is refused.
                static const QRegularExpression com(QStringLiteral("^COM[1-6]$"));
                if (!com.match(value).hasMatch() && !value.startsWith(QLatin1Char('/')))
                    return bad(tr("COM1 bis COM6 oder der Pfad eines Geräts"));
                logger->port = value;
            } else if (key == QLatin1String("interval")) {
                if (!toInt(value, 100, 3'600'000, &logger->intervalMs))
                    return bad(tr("100 bis 3600000 ms"));
            } else if (key == QLatin1String("channels")) {
                // A later channels line replaces the list; entries are trimmed but empty ones are
                // kept, so "a,,c" gives three names, the middle one empty.
                logger->channels.clear();
                for (const QString& n : value.split(QLatin1Char(',')))
                    logger->channels << n.trimmed();
            } else if (key == QLatin1String("reference")) {
                logger->reference = pathOf(value);
                // The file must be readable already while the configuration is parsed, not only
                // when the station starts.
                if (!QFileInfo(logger->reference).isReadable())
                    return fail(tr("Die Referenz \"%1\" kann nicht gelesen werden.")
                                    .arg(logger->reference));
            } else if (key == QLatin1String("band")) {
                // Accepts a decimal point or comma and spaces around "..": "-25,5 .. -15" gives
                // low -25.5 and high -15.
                static const QRegularExpression range(
                    QStringLiteral("^(-?\\d+(?:[.,]\\d+)?)\\s*\\.\\.\\s*(-?\\d+(?:[.,]\\d+)?)$"));
                const auto match = range.match(value);
                if (!match.hasMatch()) return bad(tr("UNTEN..OBEN in °C, etwa -25..-15"));
                const double low = QString(match.captured(1)).replace(',', '.').toDouble();
                const double high = QString(match.captured(2)).replace(',', '.').toDouble();
                // The band must be non-empty and lie within -200..1800; "-15..-25" and "5..5" are
                // both refused.
                if (low >= high || low < -200 || high > 1800)
                    return bad(tr("UNTEN kleiner als OBEN, von -200 bis 1800 °C"));
                logger->band = std::make_pair(low, high);
            } else {
                return unknown();
            }
        } else {
            return unknown();
        }
    }
    lineNo = 0;
    const auto missing = [&](const QString& what) {
        *problem = tr("%1: %2").arg(path, what);
        return std::nullopt;
    };
    if (config.name.isEmpty()) return missing(tr("[station] name fehlt."));
    if (config.folder.isEmpty()) return missing(tr("[station] folder fehlt."));
    if (config.loggers.empty())
        return missing(tr("Kein Logger: ein Abschnitt [logger NAME] fehlt."));
    for (const StationLogger& l : config.loggers) {
        // The type defaults to 2, so a logger section without "type" and without "port" also fails
        // here.
        if (l.type == 2 && l.port.isEmpty())
            return missing(tr("Der serielle Logger \"%1\" braucht \"port\" (Zeile %2).")
                               .arg(l.name)
                               .arg(l.line));
        if (!l.reference.isEmpty() && l.band)
            return missing(tr("Der Logger \"%1\" hat \"reference\" und \"band\"; nur eines geht "
                              "(Zeile %2).")
                               .arg(l.name)
                               .arg(l.line));
    }
    // Checked after the per-logger checks, so a second logger section is reported even if every
    // logger is otherwise valid.
    if (config.loggers.size() > 1)
        return missing(tr("Eine Station betreibt einen Logger; für mehrere Logger startet man "
                          "eine Station je Logger (mit demselben Stationsnamen)."));
    if (config.mqtt && !passwordFile.isEmpty()) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(passwordFile);
        if (::stat(native.constData(), &st) != 0)
            return missing(tr("Die Passwortdatei \"%1\" fehlt.").arg(passwordFile));
        // Any group or other permission bit refuses the file: mode 0600 gives 0 and passes, 0640
        // leaves 040 and fails.
        if ((st.st_mode & 077) != 0)
            return missing(
                tr("Die Passwortdatei \"%1\" ist für andere lesbar; chmod 600.").arg(passwordFile));
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly))
            return missing(
                tr("Die Passwortdatei \"%1\" kann nicht gelesen werden.").arg(passwordFile));
        // Only the text before the first newline is the password, so a trailing newline from an
        // editor is not part of it.
        config.mqtt->password = QString::fromUtf8(file.readAll()).section(QLatin1Char('\n'), 0, 0);
    }
    // Filled only when no client id is set yet, from the TopicLevel forms of the station name and
    // the single logger's name.
    if (config.mqtt && config.mqtt->clientId.isEmpty())
        config.mqtt->clientId =
            QStringLiteral("zolt-%1-%2")
                .arg(TopicLevel(config.name), TopicLevel(config.loggers[0].name));
    return config;
}
