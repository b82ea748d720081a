/*
 * Turns a run's rows and alarms into compact JSON by hand, builds Home Assistant discovery
 * messages and topic levels, and reads row messages back. RowJson and AlarmJson share appendHead,
 * which writes the common keys in a fixed order; each then appends its own keys and closes the
 * object. ParseRowJson reverses RowJson: it rebuilds the run's start from the row's time less its
 * milliseconds, and it takes the channels' order from the raw text, because QJsonObject sorts its
 * keys.
 */
#include "publish/row_message.h"

#include "model/messung_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdlib>

namespace {

// Leaves the object open, so every caller must append its own keys and the closing brace.
void appendHead(QByteArray& out, const RunInfo& run, quint32 ms) {
    out += "{\"station\":";
    AppendJsonString(out, run.station);
    out += ",\"logger\":";
    AppendJsonString(out, run.logger);
    out += ",\"run\":";
    AppendJsonString(out, run.run);
    out += ",\"time\":";
    AppendJsonString(out, RowTimeText(run, ms));
    out += ",\"ms\":";
    out += QByteArray::number(ms);
}

} // namespace

// The sign is written apart from the digits, and the magnitude is taken in 64 bits so that the
// most negative qint32 cannot overflow in llabs. For example, -215 gives magnitude 215, then "-" +
// "21" + "." + "5" = "-21.5", and -5 gives "-0.5" rather than "0.-5".
QByteArray TenthsText(qint32 tenths) {
    const qint64 magnitude = std::llabs(static_cast<qint64>(tenths));
    QByteArray text = tenths < 0 ? "-" : "";
    text += QByteArray::number(magnitude / 10) + '.' + QByteArray::number(magnitude % 10);
    return text;
}

QString IsoTimeText(const QDateTime& at) {
    // toOffsetFromUtc keeps the instant and names the offset the zone has at that moment
    // (a run across a change of daylight saving time shows both).
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString RowTimeText(const RunInfo& run, quint32 ms) {
    return IsoTimeText(run.start.addMSecs(ms));
}

QByteArray RowJson(const RunInfo& run, const PublishedRow& row) {
    QByteArray out;
    // A size estimate only: roughly 128 bytes for the head and 24 per value, so most rows append
    // without reallocating.
    out.reserve(128 + 24 * static_cast<int>(row.tenths.size()));
    appendHead(out, run, row.ms);
    out += ",\"values\":{";
    for (std::size_t c = 0; c < row.tenths.size(); ++c) {
        if (c > 0) out += ',';
        // Values beyond the run's channel list are named by their 1-based position, so the third
        // value of a run with two channel names gets the key "3".
        const QString name = c < static_cast<std::size_t>(run.channels.size())
                                 ? run.channels[static_cast<int>(c)]
                                 : QStringLiteral("%1").arg(c + 1);
        AppendJsonString(out, name);
        out += ':';
        // A channel the logger gave nothing for is written as JSON null, not as 0.
        out += row.tenths[c] ? TenthsText(*row.tenths[c]) : QByteArray("null");
    }
    out += "}}";
    return out;
}

QByteArray AlarmJson(const RunInfo& run, const AlarmEvent& alarm) {
    QByteArray out;
    appendHead(out, run, alarm.ms);
    out += ",\"state\":";
    out += alarm.begin ? "\"begin\"" : "\"end\"";
    out += ",\"channel\":";
    // The same 1-based fallback as in RowJson, because alarm.channel counts from 0.
    AppendJsonString(out, alarm.channel < run.channels.size() ? run.channels[alarm.channel]
                                                              : QString::number(alarm.channel + 1));
    out += ",\"value\":" + TenthsText(alarm.tenths);
    out += ",\"lower\":" + TenthsText(alarm.lowerTenths);
    out += ",\"upper\":" + TenthsText(alarm.upperTenths);
    out += '}';
    return out;
}

QString TopicLevel(const QString& name) {
    // The name is trimmed first, so outer blanks disappear instead of becoming "_". Inner ones are
    // replaced: "a/b c" becomes "a_b_c".
    QString level = name.trimmed();
    for (QChar& c : level) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || c == QLatin1Char('/') || c.isSpace())
            c = QLatin1Char('_');
    }
    // A name that is empty after trimming becomes "_", so a topic level is never empty.
    return level.isEmpty() ? QStringLiteral("_") : level;
}

std::pair<QString, QByteArray> DiscoveryMessage(const RunInfo& run, int channel,
                                                const QString& topic) {
    // Home Assistant takes letters, digits, "_" and "-" in its ids.
    QString device = QStringLiteral("zolt_%1_%2").arg(run.station, run.logger);
    for (QChar& c : device) {
        // Non-ASCII letters are replaced as well, because isLetterOrNumber alone would let "ü"
        // through.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    const QString id = QStringLiteral("%1_%2").arg(device).arg(channel + 1);
    // A channel without a name in the run falls back to its 1-based number, as in RowJson.
    const QString name = run.channels.value(channel, QString::number(channel + 1));
    QString key = name;
    // Escapes the name for the double-quoted key inside the template. Backslashes are doubled
    // first, so the backslashes added before quotes are not doubled again.
    key.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    QByteArray out = "{\"name\":";
    AppendJsonString(out, name);
    out += ",\"unique_id\":";
    AppendJsonString(out, id);
    out += ",\"state_topic\":";
    AppendJsonString(out, topic + QStringLiteral("/rows"));
    out += ",\"value_template\":";
    AppendJsonString(out, QStringLiteral("{{ value_json['values'][\"%1\"] }}").arg(key));
    out += ",\"unit_of_measurement\":\"\xC2\xB0"
           "C\",\"device_class\":\"temperature\","
           "\"state_class\":\"measurement\",\"availability_topic\":";
    AppendJsonString(out, topic + QStringLiteral("/status"));
    out += ",\"payload_available\":\"online\",\"payload_not_available\":\"offline\","
           "\"device\":{\"identifiers\":[";
    AppendJsonString(out, device);
    out += "],\"name\":";
    AppendJsonString(out, run.station + QLatin1Char(' ') + run.logger);
    out += ",\"model\":";
    AppendJsonString(out, run.model);
    out += "}}";
    return {QStringLiteral("homeassistant/sensor/%1/config").arg(id), out};
}

std::optional<ReceivedRow> ParseRowJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Text that is not JSON, or JSON that is not an object, is no row.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue ms = o.value(QLatin1String("ms"));
    const QDateTime at =
        QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    // "ms" must be a number that fits a quint32, "time" must parse as ISO 8601, and "values" must
    // be an object. Otherwise the message is refused as a whole.
    if (!ms.isDouble() || ms.toDouble() < 0 || ms.toDouble() > 4294967295.0 || !at.isValid() ||
        !o.value(QLatin1String("values")).isObject())
        return std::nullopt;
    ReceivedRow r;
    r.run.station = o.value(QLatin1String("station")).toString();
    r.run.logger = o.value(QLatin1String("logger")).toString();
    r.run.run = o.value(QLatin1String("run")).toString();
    // The cast drops any fraction of a millisecond.
    r.row.ms = static_cast<quint32>(ms.toDouble());
    // Example: a time of 12:00:10.000 with ms 10000 gives a start of 12:00:00.000, keeping the
    // time's UTC offset.
    r.run.start = at.addMSecs(-static_cast<qint64>(r.row.ms));
    // QJsonObject sorts its keys: the channels' order is read from the text itself.
    const QJsonObject values = o.value(QLatin1String("values")).toObject();
    // Finds only the compact form RowJson writes. With a blank after the colon nothing is found,
    // and the sorted keys below are used.
    const qsizetype open = json.indexOf("\"values\":{");
    QStringList names;
    if (open >= 0) {
        QJsonParseError inner;
        // Each key in the order written: walk the object's text key by key.
        qsizetype at = open + 10;
        while (at < json.size() && json.at(at) != '}') {
            if (json.at(at) == '"') {
                qsizetype end = at + 1;
                while (end < json.size() && json.at(end) != '"')
                    end += json.at(end) == '\\' ? 2 : 1;
                const QByteArray quoted = json.mid(at, end - at + 1);
                // Wrapping the quoted key in an array lets the JSON parser resolve its escapes.
                const QJsonDocument key = QJsonDocument::fromJson("[" + quoted + "]", &inner);
                if (inner.error == QJsonParseError::NoError)
                    names << key.array().first().toString();
                // The values here are numbers or null and hold no comma, so the next comma after
                // the key ends its value.
                at = json.indexOf(',', end);
                if (at < 0) break;
                ++at;
                continue;
            }
            ++at;
        }
    }
    // If the walk found a different number of keys than the parser (duplicate keys, or text
    // RowJson would not write), the sorted keys are used instead.
    if (names.size() != values.size()) names = values.keys();
    for (const QString& name : names) {
        const QJsonValue v = values.value(name);
        // Rounds to tenths, so 21.5 becomes 215. Any value that is not a number, null included,
        // becomes an empty entry.
        if (v.isDouble())
            r.row.tenths.emplace_back(static_cast<qint32>(std::lround(v.toDouble() * 10)));
        else
            r.row.tenths.emplace_back(std::nullopt);
    }
    r.run.channels = names;
    return r;
}
