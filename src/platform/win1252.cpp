/*
 * Converts between QString and Windows-1252 bytes, one byte per UTF-16 unit, and splits or joins
 * files of lines. Characters below 0x80 and from 0xA0 to 0xFF map to the same byte; 0x80..0x9F go
 * through the kHigh table. Win1252Lacks reuses the encoder to find the characters that would
 * become "?".
 */
#include "platform/win1252.h"

#include <array>

namespace {
// Unicode code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // A linear search of 32 entries: the entry at index i encodes as byte 0x80 + i.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}
} // namespace

QByteArray toWin1252(const QString& text) {
    QByteArray out;
    // The output has exactly one byte per UTF-16 unit, so each half of a surrogate pair becomes
    // its own "?".
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = encodeChar(text.at(i).unicode());
    return out;
}

QStringList Win1252Lacks(const QString& text) {
    QStringList lacking;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A literal "?" also encodes to '?' but is not missing from the code page, hence the
        // second test.
        if (encodeChar(text.at(i).unicode()) != '?' || text.at(i) == QLatin1Char('?')) continue;
        // A surrogate pair is reported as one string, and i skips past its low half.
        const qsizetype length =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString character = text.mid(i, length);
        if (!lacking.contains(character)) lacking << character;
        i += length - 1;
    }
    return lacking;
}

QString fromWin1252(const char* data, qsizetype size) {
    QString out;
    out.resize(size);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // Only bytes 0x80..0x9F go through the table; every other byte is its own code point.
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString fromWin1252(const QByteArray& bytes) {
    return fromWin1252(bytes.constData(), bytes.size());
}

QStringList SplitTextLines(const QString& text) {
    QStringList lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        lines << text.mid(begin, i - begin);
        // CR LF counts as one break: the LF is skipped so that it does not end a second, empty
        // line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        begin = i + 1;
    }
    // Text after the last break becomes the final line: "a\nb" gives "a" and "b", "a\n" gives only
    // "a", and "" gives no lines.
    if (begin < text.size()) lines << text.mid(begin);
    return lines;
}

QStringList LinesFromWin1252(const QByteArray& bytes) {
    return SplitTextLines(fromWin1252(bytes));
}

QByteArray LinesToWin1252(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toWin1252(line) + '\n';
    return bytes;
}
