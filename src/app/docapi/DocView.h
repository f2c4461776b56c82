#pragma once

#include "app/docapi/UpdateHint.h"

// What a command may do to the document it changes: broadcast an update to
// every view and listener, and mark the document modified. The document
// implements it and hands it to every command it builds.
class IDocView {
public:
    virtual ~IDocView() = default;
    // Broadcasts with no sender; hint may be null.
    virtual void UpdateAllViews(HintCode code, CUpdateHint* hint) = 0;
    // Sets the document's modified flag (always to true).
    virtual void SetModified() = 0;
};
