#pragma once

#include <QString>

// Window positions and sizes, one section per window in "zolt3.ini": in the user's
// configuration folder, or beside a program that is not installed and may write there.
struct WindowGeometry {
    int top = 0;
    int left = 0;
    int width = 800;
    int height = 600;
    // Whether "zolt3.ini" held a place for the window; a window shown for the first time has
    // none and is placed by the window system (a dialog centred on its owner).
    bool stored = false;
};
WindowGeometry LoadWindowGeometry(const QString& windowName);
void SaveWindowGeometry(const QString& windowName, int top, int left, int width, int height);
