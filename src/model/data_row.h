#pragma once

#include <QtGlobal>

#include <vector>

// One sample row: entry 0 the time in ms since the start, then one value per channel in
// tenths of a degree; rows stored in a measurement carry a trailing measured flag
// (1 measured, 0 inserted by interpolation).
using TDataRow = std::vector<quint32>;

// A value cell holds a temperature in tenths of a degree as a signed 32-bit number in the
// same bits (every reading at or above zero reads as it always did). Times stay unsigned.
constexpr qint32 CellValue(quint32 cell) {
    return static_cast<qint32>(cell);
}
constexpr quint32 ValueCell(qint32 tenths) {
    return static_cast<quint32>(tenths);
}

// One presence flag per channel slot of a device.
using TChannel = std::vector<bool>;
