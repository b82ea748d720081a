/*
 * Encodes a password from its Windows-1252 bytes: the first byte is kept as it is, and each
 * following byte becomes its difference from the byte before.
 */
#include "model/password.h"

#include "platform/win1252.h"

QByteArray EncodePassword(const QString& text) {
    const QByteArray s = toWin1252(text);
    QByteArray code;
    if (s.isEmpty()) return code;
    code.reserve(s.size() * 2);
    code.append(s.at(0));
    for (qsizetype i = 1; i < s.size(); ++i) {
        const int a = static_cast<unsigned char>(s.at(i - 1));
        const int b = static_cast<unsigned char>(s.at(i));
        const int d = a - b;
        // A drop d is stored as d + 32, and a rise as 0xFF followed by the rise + 32: the bytes
        // 97, 98 give 97, 0xFF, 33.
        if (d >= 0) {
            code.append(static_cast<char>((d + 32) % 256));
        } else {
            code.append(static_cast<char>(0xFF));
            code.append(static_cast<char>((-d + 32) % 256));
        }
    }
    return code;
}
