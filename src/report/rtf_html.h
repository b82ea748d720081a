#pragma once

#include <QString>

// The rich text the report variables carry, as HTML for the layout: groups, the colour table,
// \cfN, \par and the escapes \\ \{ \} \'hh. Font tables and unknown destinations are skipped;
// other control words are dropped.
QString RtfToHtml(const QString& rtf);
