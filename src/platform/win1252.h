#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files hold text as Windows-1252 bytes. The five bytes the code page leaves undefined
// map to the C1 control characters of the same value, so every byte string survives a
// round trip. Characters outside the code page become "?".
QByteArray toWin1252(const QString& text);
// The characters of `text` that the code page lacks, each once in the order they first
// appear (a character beyond the 16-bit range as one).
QStringList Win1252Lacks(const QString& text);
QString fromWin1252(const QByteArray& bytes);
QString fromWin1252(const char* data, qsizetype size);

// The lines of a text: each ends at CR LF, LF or a lone CR; a final line break ends the
// last line and starts no empty one.
QStringList SplitTextLines(const QString& text);
// A file of lines in Windows-1252 ("User.txt", the text editor's files) and back, each
// line then ended by LF. Every reader of such a file takes it through here, so the lines
// it shows are those the editor saved.
QStringList LinesFromWin1252(const QByteArray& bytes);
QByteArray LinesToWin1252(const QStringList& lines);
