/*
 * Walks the RTF once, character by character, with a stack of group states: each '{' pushes a copy
 * of the current state and each '}' pops it, so a destination, colour table or colour set inside a
 * group ends with that group. Visible characters collect in a run that shares one colour index. A
 * colour change, a \par or \line, or the end of the text flushes the run as escaped HTML, wrapped
 * in a coloured span when the index names a valid table colour. Colours are looked up only when a
 * run is flushed.
 */
#include "report/rtf_html.h"

#include <QColor>
#include <QVector>

namespace {
// Each group starts as a copy of its enclosing group's state, so a flag set in a group holds for
// all groups nested in it.
struct GroupState {
    bool skip = false; // inside the font table or an ignorable destination
    bool colorTable = false;
    int color = 0; // index into the colour table, 0 = default
};
} // namespace

QString RtfToHtml(const QString& rtf) {
    // Index 0 holds an invalid QColor, so \cf0, an unset colour and an empty table entry all give
    // unstyled text.
    QVector<QColor> colors{QColor()};
    // The bottom state is never popped (see the '}' branch), so an unbalanced '}' cannot empty the
    // stack.
    QVector<GroupState> stack{GroupState{}};
    // The table entry being read; it is reset to black after each ';'.
    QColor entry(0, 0, 0);
    bool entryStarted = false;
    QString html;
    QString run;
    // Starts at -1 so the first visible character always differs from its group's colour and sets
    // runColor.
    int runColor = -1;

    auto flush = [&] {
        if (run.isEmpty()) return;
        // An index past the table's end also gives plain text. For example, \cf5 with three
        // colours read leaves the run unstyled.
        const QColor c = runColor > 0 && runColor < colors.size() ? colors[runColor] : QColor();
        if (c.isValid())
            html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(c.name(), run.toHtmlEscaped());
        else
            html += run.toHtmlEscaped();
        run.clear();
    };
    auto text = [&](QChar c) {
        const GroupState& g = stack.last();
        // Text inside a skipped destination or in the colour table never reaches the output.
        if (g.skip || g.colorTable) return;
        if (g.color != runColor) {
            flush();
            runColor = g.color;
        }
        run += c;
    };

    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        if (c == QLatin1Char('{')) {
            stack.append(stack.last());
        } else if (c == QLatin1Char('}')) {
            if (stack.size() > 1) stack.removeLast();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            continue;
        } else if (c == QLatin1Char(';') && stack.last().colorTable) {
            if (entryStarted)
                colors.append(entry);
            else if (colors.size() > 1)
                colors.append(QColor()); // an empty entry: the default
            entry = QColor(0, 0, 0);
            entryStarted = false;
        } else if (c == QLatin1Char('\\') && i + 1 < rtf.size()) {
            const QChar next = rtf[i + 1];
            if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
                text(next);
                ++i;
            } else if (next == QLatin1Char('\'') && i + 3 < rtf.size()) {
                bool ok = false;
                const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) text(QChar(code)); // the legend's texts are Latin-1 in the code page
                i += 3;
            } else if (next == QLatin1Char('*')) {
                // "\*" marks the current group as ignorable, so its text is dropped until the
                // group closes.
                stack.last().skip = true;
                ++i;
            } else if (next.isLetter()) {
                qsizetype j = i + 1;
                while (j < rtf.size() && rtf[j].isLetter())
                    ++j;
                const QString word = rtf.mid(i + 1, j - i - 1);
                // Optional sign and digits follow the word. In "\cf2 Text", word is "cf", number
                // is 2, and the single space is eaten as the delimiter. i lands so that the loop's
                // ++i reads 'T' next.
                qsizetype k = j;
                if (k < rtf.size() && rtf[k] == QLatin1Char('-')) ++k;
                while (k < rtf.size() && rtf[k].isDigit())
                    ++k;
                const bool hasNumber = k > j;
                const int number = hasNumber ? rtf.mid(j, k - j).toInt() : 0;
                if (k < rtf.size() && rtf[k] == QLatin1Char(' ')) ++k; // the delimiter
                i = k - 1;
                GroupState& g = stack.last();
                if (word == QLatin1String("fonttbl") || word == QLatin1String("stylesheet") ||
                    word == QLatin1String("info")) {
                    // These destinations and every group nested in them are skipped up to their
                    // closing brace.
                    g.skip = true;
                } else if (word == QLatin1String("colortbl")) {
                    g.colorTable = true;
                } else if (g.colorTable && word == QLatin1String("red")) {
                    entry.setRed(qBound(0, number, 255));
                    entryStarted = true;
                } else if (g.colorTable && word == QLatin1String("green")) {
                    entry.setGreen(qBound(0, number, 255));
                    entryStarted = true;
                } else if (g.colorTable && word == QLatin1String("blue")) {
                    entry.setBlue(qBound(0, number, 255));
                    entryStarted = true;
                } else if (word == QLatin1String("cf")) {
                    g.color = hasNumber ? number : 0;
                } else if ((word == QLatin1String("par") || word == QLatin1String("line")) &&
                           !g.skip) {
                    // The break is written even when the group carries a colour, after the pending
                    // run, so breaks never sit inside a span.
                    flush();
                    html += QStringLiteral("<br/>");
                }
            } else {
                // The symbol character is consumed with the backslash, so "\~" for example
                // produces nothing.
                ++i; // an unknown control symbol
            }
        } else {
            text(c);
        }
    }
    // Emits the last run, which no break or colour change has flushed.
    flush();
    // The line break after the last line only adds an empty line.
    if (html.endsWith(QLatin1String("<br/>"))) html.chop(5);
    return html;
}
