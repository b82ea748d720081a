/*
 * Turns a measurement into indented JSON text written by hand, in a fixed key order, and fills a
 * measurement from such text through QJsonDocument. The writer puts each key through appendKey and
 * each value through appendNumber or AppendJsonString, and it leaves out rows whose last cell is
 * zero. RowCount counts only the rows it writes. The reader checks every field with Reader, whose
 * error keeps the first complaint, and stops at the first problem with a translated message;
 * whatever it already set on the measurement stays. Bound checks on channels, markers and cells
 * keep every later narrowing cast in range.
 */
#include "model/messung_json.h"

#include "model/messung_info.h"
#include "platform/ole_date.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

namespace {
// Gives lupdate and the translator the same context for this file's texts.
struct MessungJsonTexts {
    Q_DECLARE_TR_FUNCTIONS(MessungJson)
};

// ---------------------------------------------------------------- writing

template <typename T> void appendNumber(QByteArray& out, T value) {
    // A negative zero reads back as the integer 0, so it is written as that.
    if constexpr (std::is_floating_point_v<T>) value += T(0);
    // 32 bytes hold the shortest round-trip text of any double, which is at most 24 characters,
    // and of every integer type written here, so to_chars never runs out of room.
    char buf[32];
    // Shortest text that reads back as the same value.
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    // With no format given, to_chars picks the shorter of the fixed and the exponent form: 0.1
    // gives "0.1", 1e21 gives "1e+21", and an integer 250 gives "250".
    out.append(buf, end - buf);
}

// The key is copied without escaping, so callers pass literals free of quotes and backslashes. The
// default indent of two spaces puts it at the top level of the object: two spaces, the quoted key,
// a colon and a space.
void appendKey(QByteArray& out, const char* key, int indent = 2) {
    out += QByteArray(indent, ' ');
    out += '"';
    out += key;
    out += "\": ";
}

// ---------------------------------------------------------------- reading

struct Reader {
    // Empty while all checks pass; otherwise the first failure's text, which later failures do not
    // replace.
    QString error;

    // Returns false so that a check can end a || chain and the caller can return error at once.
    bool fail(const QString& text) {
        if (error.isEmpty()) error = text;
        return false;
    }
    // An integral JSON number within [lo, hi]; says nothing.
    static bool isInteger(const QJsonValue& v, double lo, double hi, double& out) {
        // A value that is not a number reads as NaN, and every comparison with NaN is false, so it
        // fails the range test. The floor test rejects fractions: with [0, 255], 3 passes while
        // 2.5 and 256 fail.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !(d >= lo && d <= hi) || d != std::floor(d)) return false;
        out = d;
        return true;
    }
    // Always returns false. The bounds print as whole numbers, for example 0 and 65535 for a
    // device channel.
    bool notInteger(const QString& what, double lo, double hi) {
        return fail(MessungJsonTexts::tr("\"%1\" muss eine ganze Zahl von %2 bis %3 sein.")
                        .arg(what)
                        .arg(qint64(lo))
                        .arg(qint64(hi)));
    }
    // An integral JSON number within [lo, hi], or a message naming `what`.
    bool integer(const QJsonValue& v, double lo, double hi, const QString& what, double& out) {
        // The message is built only when the value fails.
        return isInteger(v, lo, hi, out) || notInteger(what, lo, hi);
    }
    bool string(const QJsonObject& o, const char* key, QString& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key leaves out as it was and counts as success, so absent texts keep what the
        // measurement held. A present value that is not a string fails, and so does null.
        if (v.isUndefined()) return true;
        if (!v.isString())
            return fail(MessungJsonTexts::tr("\"%1\" muss ein Text sein.").arg(QLatin1String(key)));
        out = v.toString();
        return true;
    }
    // The same rule holds for lists: a missing "Rows" leaves the array empty, and the measurement
    // then gets no rows.
    bool array(const QJsonObject& o, const char* key, QJsonArray& out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return true;
        if (!v.isArray())
            return fail(
                MessungJsonTexts::tr("\"%1\" muss eine Liste sein.").arg(QLatin1String(key)));
        out = v.toArray();
        return true;
    }
};
} // namespace

// Empty when fromOleDate gives an invalid QDateTime; the text carries milliseconds and no time
// zone.
QString OleDateToIso(double ole) {
    const QDateTime dt = fromOleDate(ole);
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString();
}

// Every line except the last key ends in a comma. ValueMax is written without one, and the comma
// is added only when Rows follow, so both forms stay valid JSON.
QByteArray MessungToJson(const TMessungInfo& m, bool withRows) {
    QByteArray out = "{\n";
    // text and number each write one complete top-level line, trailing comma included.
    const auto text = [&](const char* key, const QString& value) {
        appendKey(out, key);
        AppendJsonString(out, value);
        out += ",\n";
    };
    const auto number = [&](const char* key, auto value) {
        appendKey(out, key);
        appendNumber(out, value);
        out += ",\n";
    };
    text("Title", m.Title);
    text("User", m.User);
    text("Description", m.Description);
    // StartTime is null when there is no date to show. StartTimeOle keeps the raw double, which
    // JSON can hold only when it is finite, so NaN or infinity also become null there.
    const QString iso = OleDateToIso(m.StartTime);
    appendKey(out, "StartTime");
    if (iso.isEmpty())
        out += "null";
    else
        AppendJsonString(out, iso);
    out += ",\n";
    appendKey(out, "StartTimeOle");
    if (std::isfinite(m.StartTime))
        appendNumber(out, m.StartTime);
    else
        out += "null";
    out += ",\n";
    appendKey(out, "Protected");
    // Only whether a password is set goes out, never the password itself.
    out += m.Password.isEmpty() ? "false,\n" : "true,\n";
    appendKey(out, "Interpolated");
    out += m.Interpolated ? "true,\n" : "false,\n";

    appendKey(out, "Channels");
    out += '[';
    for (int c = 0; c < m.ChannelCount(); ++c) {
        const TKanalInfo* ch = m.GetChannel(c);
        // The comma goes before every entry except the first, and each entry sits on its own line
        // indented by four spaces.
        out += c ? ",\n    {\"Name\": " : "\n    {\"Name\": ";
        AppendJsonString(out, ch->Name);
        out += ", \"DeviceChannel\": ";
        appendNumber(out, ch->DeviceChannel);
        out += ", \"ChannelFlag\": ";
        appendNumber(out, ch->ChannelFlag);
        out += '}';
    }
    // An empty list closes as [] on the key's line; a filled one closes on its own line at the
    // key's indent.
    out += m.ChannelCount() ? "\n  ],\n" : "],\n";

    appendKey(out, "Markers");
    out += '[';
    for (int i = 0; i < m.MarkerCount(); ++i) {
        const TMarkerInfo* marker = m.GetMarker(i);
        out += i ? ",\n    {\"Time\": " : "\n    {\"Time\": ";
        appendNumber(out, marker->Time);
        out += ", \"Text\": ";
        AppendJsonString(out, marker->Text);
        out += '}';
    }
    out += m.MarkerCount() ? "\n  ],\n" : "],\n";

    // Interpolated rows are a matter of display, as in the file: only measured ones.
    const int stride = m.RowStride();
    // A row's cells are the time at 0, one cell per channel from 1 to stride - 2, and at stride -
    // 1 a cell that is zero for rows left out. Rows with that cell at zero are neither counted nor
    // written, so RowCount matches the Rows list.
    int measured = 0;
    for (int r = 0; r < m.RowCount(); ++r)
        if (m.RowData(r)[stride - 1] != 0) ++measured;
    number("RowCount", measured);
    number("TimeMin", m.TimeMin);
    number("TimeMax", m.TimeMax);
    number("ValueMin", m.ValueMin);
    appendKey(out, "ValueMax");
    appendNumber(out, m.ValueMax);
    // Without rows the object ends after ValueMax, and MessungFromJson then reads no rows.
    if (withRows) {
        out += ",\n";
        appendKey(out, "Rows");
        out += '[';
        bool first = true;
        for (int r = 0; r < m.RowCount(); ++r) {
            const quint32* row = m.RowData(r);
            if (row[stride - 1] == 0) continue;
            out += first ? "\n    [" : ",\n    [";
            first = false;
            // The time is written as the raw unsigned cell and the channel cells as signed numbers
            // through CellValue, matching the ranges the reader checks.
            appendNumber(out, row[0]);
            for (int i = 1; i < stride - 1; ++i) {
                out += ", ";
                appendNumber(out, CellValue(row[i]));
            }
            out += ']';
        }
        // If first is still true, no row was written and the list closes as [].
        out += first ? "]" : "\n  ]";
    }
    out += "\n}\n";
    return out;
}

// Works in a fixed order: parse, refuse protected input, start time, texts, lists and their sizes,
// channels, markers, rows, and last the interpolation flag. The first problem returns its message,
// and fields set before it keep their new values.
QString MessungFromJson(const QByteArray& json, TMessungInfo& m) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // offset counts the characters into the input at which parsing stopped.
    if (doc.isNull())
        return MessungJsonTexts::tr("Kein gültiges JSON (Zeichen %1): %2")
            .arg(parseError.offset)
            .arg(parseError.errorString());
    if (!doc.isObject()) return MessungJsonTexts::tr("Das JSON muss ein Objekt sein.");
    const QJsonObject o = doc.object();
    Reader in;

    // A missing or non-boolean Protected reads as false; true stops before anything is changed.
    if (o.value(QLatin1String("Protected")).toBool())
        return MessungJsonTexts::tr("Die Messung ist geschützt; ihr Passwort steht nicht im JSON.");

    const QJsonValue ole = o.value(QLatin1String("StartTimeOle"));
    const QJsonValue iso = o.value(QLatin1String("StartTime"));
    // StartTimeOle wins when it is a number, because it is the stored double itself while the ISO
    // text stops at milliseconds. A null StartTimeOle, written for a non-finite start, falls
    // through to the ISO text.
    if (ole.isDouble()) {
        m.StartTime = ole.toDouble();
    } else if (iso.isString()) {
        const QDateTime dt = QDateTime::fromString(iso.toString(), Qt::ISODateWithMs);
        if (!dt.isValid())
            return MessungJsonTexts::tr("\"StartTime\" ist kein Datum nach ISO 8601.");
        m.StartTime = toOleDate(dt);
    } else {
        return MessungJsonTexts::tr("\"StartTimeOle\" oder \"StartTime\" fehlt.");
    }
    if (!in.string(o, "Title", m.Title) || !in.string(o, "User", m.User) ||
        !in.string(o, "Description", m.Description))
        return in.error;

    QJsonArray channels, markers, rows;
    if (!in.array(o, "Channels", channels) || !in.array(o, "Markers", markers) ||
        !in.array(o, "Rows", rows))
        return in.error;
    // Sizes are checked before anything is resized, so an oversized list changes no count.
    if (channels.size() > TMessungInfo::kMaxChannels)
        return MessungJsonTexts::tr("Mehr als %1 Kanäle.").arg(TMessungInfo::kMaxChannels);
    if (markers.size() > TMessungInfo::kMaxMarkers)
        return MessungJsonTexts::tr("Mehr als %1 Markierungen.").arg(TMessungInfo::kMaxMarkers);

    const int n = static_cast<int>(channels.size());
    m.SetChannelCount(n);
    // SetChannelCount may leave the count as it was. Reading then stops instead of filling
    // channels that are not there.
    if (m.ChannelCount() != n)
        return MessungJsonTexts::tr("Die Anzahl der Kanäle wurde nicht geändert.");
    for (int c = 0; c < n; ++c) {
        // toObject gives an empty object for any other value, and the check below rejects that
        // case before the object is used.
        const QJsonObject ch = channels[c].toObject();
        const QString where = QStringLiteral("Channels[%1]").arg(c);
        TKanalInfo channel;
        // Both start at a fresh channel's defaults, which stay when the key is absent. They are
        // held as double because integer() returns a double.
        double device = channel.DeviceChannel, flag = channel.ChannelFlag;
        if (!channels[c].isObject())
            return MessungJsonTexts::tr("\"%1\" muss ein Objekt sein.").arg(where);
        // The ranges match the target types, 0 to 65535 for quint16 and 0 to 255 for quint8, so
        // the casts below keep every accepted value.
        if (!in.string(ch, "Name", channel.Name) ||
            (ch.contains(QLatin1String("DeviceChannel")) &&
             !in.integer(ch.value(QLatin1String("DeviceChannel")), 0, 0xFFFF,
                         where + QStringLiteral(".DeviceChannel"), device)) ||
            (ch.contains(QLatin1String("ChannelFlag")) &&
             !in.integer(ch.value(QLatin1String("ChannelFlag")), 0, 0xFF,
                         where + QStringLiteral(".ChannelFlag"), flag)))
            return in.error;
        channel.DeviceChannel = static_cast<quint16>(device);
        channel.ChannelFlag = static_cast<quint8>(flag);
        m.SetChannel(c, channel);
    }

    // Markers from the JSON replace any the measurement held.
    m.SetMarkerCount(0);
    for (qsizetype i = 0; i < markers.size(); ++i) {
        const QString where = QStringLiteral("Markers[%1]").arg(i);
        if (!markers[i].isObject())
            return MessungJsonTexts::tr("\"%1\" muss ein Objekt sein.").arg(where);
        const QJsonObject mk = markers[i].toObject();
        double time = 0;
        QString text;
        // Times past 24.8 days were once printed as negative numbers: the same 32 bits.
        if (!in.integer(mk.value(QLatin1String("Time")), -2147483648.0, 4294967295.0,
                        where + QStringLiteral(".Time"), time) ||
            !in.string(mk, "Text", text))
            return in.error;
        // Time is required and Text is optional. A negative time is taken as the same 32 bits: -1
        // becomes 4294967295, and -2147483648 becomes 2147483648.
        m.AddMarker(static_cast<quint32>(time < 0 ? time + 4294967296.0 : time), text);
    }

    m.ReserveRows(static_cast<int>(rows.size()));
    // One buffer serves all rows: n + 2 cells, all set to 1. Cells 0 to n are overwritten for each
    // row, and the last cell keeps its 1, so every row read here counts as measured when written
    // out again.
    TDataRow row(n + 2, 1);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray values = rows[r].toArray();
        // Each row needs exactly one time plus one value per channel; with three channels that is
        // four numbers.
        if (!rows[r].isArray() || values.size() != n + 1)
            return MessungJsonTexts::tr(
                       "\"Rows[%1]\" muss eine Liste aus %2 Zahlen sein (Zeit und ein Wert je "
                       "Kanal).")
                .arg(r)
                .arg(n + 1);
        // Times are unsigned, temperatures signed; where a value is wrong is put into
        // words only then.
        for (int i = 0; i <= n; ++i) {
            // Column 0 is the time, from 0 to 4294967295; the other columns are 32-bit signed
            // values.
            const double lo = i == 0 ? 0 : -2147483648.0;
            const double hi = i == 0 ? 4294967295.0 : 2147483647.0;
            double v = 0;
            if (!Reader::isInteger(values[i], lo, hi, v)) {
                // notInteger is called directly so the message names the cell, for example
                // Rows[2][1] for the first channel of the third row.
                in.notInteger(QStringLiteral("Rows[%1][%2]").arg(r).arg(i), lo, hi);
                return in.error;
            }
            // Values go into cells through ValueCell; the writer reads the cells back with
            // CellValue.
            row[i] = i == 0 ? static_cast<quint32>(v) : ValueCell(static_cast<qint32>(v));
        }
        m.AddRow(row);
    }
    // The flag is set only after all rows are in, and only when it is true. False or absent leaves
    // the measurement's setting as it is.
    if (o.value(QLatin1String("Interpolated")).toBool()) m.SetInterpolation(true);
    return QString();
}

void AppendJsonString(QByteArray& out, const QString& s) {
    out += '"';
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
                char buf[8];
                // Eight bytes fit the six characters and the terminating zero.
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += QString(ch).toUtf8();
            }
        }
    }
    out += '"';
}
