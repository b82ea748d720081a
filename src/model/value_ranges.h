#pragma once

#include "platform/number_input.h"

// What the number fields of a measurement, a reference and an analysis may take. Loggers
// deliver tenths of a degree in 16 bits; row and marker times are milliseconds in 32 bits.
namespace ValueRanges {
inline NumberRange Temperature() {
    return {-3276.8, 3276.7, 1, QStringLiteral("°C")};
}
// A tolerance of a reference: how far above or below the curve the band reaches.
inline NumberRange Tolerance() {
    return {0, 3276.7, 1, QStringLiteral("°C")};
}
inline NumberRange Seconds() {
    return {0, 4294967.295, 3, QStringLiteral("s")};
}
} // namespace ValueRanges
