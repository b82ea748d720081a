/*
 * Converts between text and values in the user's locale: a lenient number reader and a long time
 * format without its zone.
 */
#include "platform/locale_text.h"

#include <QLocale>

double ParseNumber(const QString& text) {
    QString kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(','))
            kept.append(c);
    if (kept.isEmpty()) return 0;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(kept, &ok);
    return ok ? value : 0;
}

QString LongTimeText(const QTime& time) {
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar ch : format) {
        // A quote character flips the quoted state and is still kept, so literal text stays
        // quoted. Only an unquoted 't', the zone field, is dropped, and simplified() removes the
        // space it leaves.
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t')) continue;
        kept += ch;
    }
    return locale.toString(time, kept.simplified());
}
