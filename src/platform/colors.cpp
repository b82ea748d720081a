/*
 * Maps channel indices to default colours and converts colours to and from the 0x00BBGGRR integer
 * stored in files, red in the lowest byte; the rich-text entry goes through that integer.
 */
#include "platform/colors.h"

#include <array>

QColor ChannelColor(int index) {
    static constexpr std::array<std::array<int, 3>, 13> table = {{{255, 0, 0},
                                                                  {0, 128, 0},
                                                                  {0, 0, 255},
                                                                  {255, 255, 0},
                                                                  {128, 0, 0},
                                                                  {128, 128, 0},
                                                                  {0, 255, 0},
                                                                  {128, 0, 128},
                                                                  {255, 0, 255},
                                                                  {0, 128, 128},
                                                                  {0, 255, 255},
                                                                  {255, 255, 255},
                                                                  {0, 0, 128}}};
    // Negative indices and any from 13 on give black instead of reading past the table.
    if (index < 0 || index >= static_cast<int>(table.size())) return QColor(0, 0, 0);
    const auto& c = table[index];
    return QColor(c[0], c[1], c[2]);
}

// Alpha is dropped; for example red 0x12, green 0x34, blue 0x56 give 0x00563412.
quint32 ToColorRef(const QColor& color) {
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
           (static_cast<quint32>(color.blue()) << 16);
}

QColor FromColorRef(quint32 colorRef) {
    // Bits above the blue byte are masked off, and the colour built from three components is
    // opaque.
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

QString RtfColorEntry(const QColor& color) {
    // Reading the bytes back from the packed value gives the same numbers as red(), green() and
    // blue(); for example (255, 128, 0) yields "\red255\green128\blue0;".
    const quint32 ref = ToColorRef(color);
    return QStringLiteral("\\red%1\\green%2\\blue%3;")
        .arg(ref & 0xFF)
        .arg((ref >> 8) & 0xFF)
        .arg((ref >> 16) & 0xFF);
}
