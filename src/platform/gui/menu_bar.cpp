/*
 * Does nothing; the window and position arguments are ignored.
 */
#include "platform/gui/menu_bar.h"

void RightJustifyMenuItem(QObject*, int) {}
