#pragma once

#include "platform/settings_backend.h"
#include "settings/global_vars.h"
#include "views/messung_frame.h"

// A measurement page's host outside the main window: settings in memory, no shared actions,
// no reference pages. For tests and benchmarks of a page on its own.
class PageHost : public MessungHost {
public:
    PageHost() : settings_(store_) {}
    QAction* action(const QString&) const override { return nullptr; }
    TGlobalVars& settings() override { return settings_; }
    TReferenzInfo* NewReferenceDocument() override { return nullptr; }
    void ReferenceDocumentFilled() override {}

private:
    MemorySettingsBackend store_;
    TGlobalVars settings_;
};
