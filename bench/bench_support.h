#pragma once

#include <fstream>
#include <string>

// A memory figure of this process in KiB from /proc/self/status ("VmRSS:", "VmHWM:", ...).
inline long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    long value = 0;
    while (status >> word) {
        if (word == key) {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

// The process's resident memory in KiB.
inline long residentKiB() {
    return statusKiB("VmRSS:");
}

// The highest resident memory since the start (or since the peak was last reset), in KiB.
inline long peakKiB() {
    return statusKiB("VmHWM:");
}
