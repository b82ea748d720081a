/*
 * Holds the installed indicator in one file-level pointer; installing returns the previous one for
 * restoring.
 */
#include "platform/busy_indicator.h"

namespace {
BusyIndicator* installed = nullptr;
}

BusyIndicator* busyIndicator() {
    return installed;
}

BusyIndicator* setBusyIndicator(BusyIndicator* indicator) {
    BusyIndicator* previous = installed;
    installed = indicator;
    return previous;
}
