#pragma once

#include <QColor>
#include <QString>

// The default colour of channel `index` (0-based); black past the table.
QColor ChannelColor(int index);
// Windows colour value 0x00BBGGRR, as stored in files.
quint32 ToColorRef(const QColor& color);
QColor FromColorRef(quint32 colorRef);
// "\red%d\green%d\blue%d;" for a rich-text colour table.
QString RtfColorEntry(const QColor& color);
