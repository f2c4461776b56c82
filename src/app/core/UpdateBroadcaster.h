#pragma once

#include "app/docapi/UpdateHint.h"

#include <vector>

class CAppDoc;
class CExView;

// The document's update channel: its views, in registration order, and the set
// of listener panes. Neither is owned. The document forwards UpdateAllViews,
// AddListener and RemoveListener here.
//
// Receivers may register or unregister receivers (themselves included), or be
// destroyed, while a broadcast runs: a receiver removed during a broadcast is
// not called afterwards, one added during it is first called by the next one.
class UpdateBroadcaster {
public:
    // owner: the document reported by CExView::GetDocument; may be null.
    explicit UpdateBroadcaster(CAppDoc* owner);
    UpdateBroadcaster(const UpdateBroadcaster&) = delete;
    UpdateBroadcaster& operator=(const UpdateBroadcaster&) = delete;
    // Every listener still registered is let go: its document becomes null and
    // its later unregistration does nothing. Listeners are not deleted.
    ~UpdateBroadcaster();

    // A view already present is not added again.
    void AddView(UpdateReceiver* view);
    void RemoveView(UpdateReceiver* view);
    const std::vector<UpdateReceiver*>& GetViews() const { return m_views; }

    // Sets the listener's document to the owner, adds it unless it is already
    // present and calls its OnInitialUpdate (also when it was already present).
    // A listener registered with another broadcaster is removed there first.
    void AddListener(CExView* listener);
    // Removes the listener and clears its document. Does nothing for a
    // listener that is not registered here.
    void RemoveListener(CExView* listener);

    // Calls OnUpdate of every view, then of every listener, each once, except
    // the sender (which may be null). hint may be null.
    void UpdateAllViews(UpdateReceiver* sender, HintCode code, CUpdateHint* hint);

private:
    CAppDoc* m_owner;
    std::vector<UpdateReceiver*> m_views;
    std::vector<CExView*> m_listeners;
};
