#pragma once

#include "app/docapi/UpdateHint.h"

class CAppDoc;
class UpdateBroadcaster;

// The listener side of a docking pane. A registered listener receives every
// broadcast of the document after the document's views (never one it sent
// itself). Registration goes through CAppDoc::AddListener and
// CAppDoc::RemoveListener; a listener that is still registered when it is
// destroyed unregisters itself.
class CExView : public UpdateReceiver {
public:
    CExView() = default;
    CExView(const CExView&) = delete;
    CExView& operator=(const CExView&) = delete;
    ~CExView() override;

    // Does nothing here.
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    // Called on every registration; does nothing here.
    virtual void OnInitialUpdate();
    // The document this listener is registered with; null when it is not
    // registered or the document is gone.
    CAppDoc* GetDocument() const { return m_document; }

private:
    friend class UpdateBroadcaster;

    CAppDoc* m_document = nullptr;
    // The broadcaster that holds this listener; null when not registered.
    UpdateBroadcaster* m_broadcaster = nullptr;
};
