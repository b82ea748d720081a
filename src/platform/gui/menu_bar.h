#pragma once

class QObject;

// Right-justifying a top-level menu is not a thing menu bars do here; nothing happens.
void RightJustifyMenuItem(QObject* window, int itemPosition);
