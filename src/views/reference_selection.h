#pragma once

#include <QVector>
#include <QWidget>

#include <functional>
#include <utility>

class TReferenzInfo;

// A page that holds a reference curve (src/references): a measurement page copies its
// curve and takes it over again when the page has changed since.
class ReferencePage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual const TReferenzInfo& Reference() const = 0;
    // Counts every change of the document, edits and loads alike.
    virtual quint64 Revision() const = 0;
};

// One open reference page as the selection offers it.
struct RefPageEntry {
    QString title;   // the reference's title
    QString caption; // its tab's caption
    int tab = -1;    // the tab's index in the main window
};

// What "Referenz auswählen" answered: cancelled, one of the pages, or a file to load.
enum class RefChoice { Cancel, Page, LoadFile };

// What the selection needs of the main window: its reference pages by tab.
struct RefPageSource {
    std::function<QVector<RefPageEntry>()> entries;
    std::function<ReferencePage*(int tab)> pageAt;
};

// The selection dialog: given the entries, the choice and the tab.
using SelectRefDialog = std::function<std::pair<RefChoice, int>(const QVector<RefPageEntry>&)>;

// Runs the selection for `target` and copies the chosen reference into it. Returns true
// when it copied one; `from` then names the page it came from (none for a file).
bool SelectReferenceInto(TReferenzInfo& target, const RefPageSource& pages,
                         const SelectRefDialog& dialog, ReferencePage** from = nullptr);
