/*
 * Copies a reference curve into a target, either from an open reference page chosen in a dialog or
 * from a loaded file. Any unset callback counts as no entries, no page or a cancelled dialog.
 */
#include "views/reference_selection.h"

#include "model/referenz_info.h"

bool SelectReferenceInto(TReferenzInfo& target, const RefPageSource& pages,
                         const SelectRefDialog& dialog, ReferencePage** from) {
    // It is cleared first, so every false return leaves it null.
    if (from) *from = nullptr;
    const QVector<RefPageEntry> entries = pages.entries ? pages.entries() : QVector<RefPageEntry>();
    const auto [choice, tab] = dialog ? dialog(entries) : std::pair{RefChoice::Cancel, -1};
    switch (choice) {
    case RefChoice::Page: {
        ReferencePage* page = pages.pageAt ? pages.pageAt(tab) : nullptr;
        if (!page) return false;
        target.Assign(page->Reference());
        if (from) *from = page;
        return true;
    }
    case RefChoice::LoadFile: {
        TReferenzInfo loaded;
        if (!loaded.Load(QString(), QString())) return false;
        target.Assign(loaded);
        return true;
    }
    case RefChoice::Cancel:
        break;
    }
    return false;
}
