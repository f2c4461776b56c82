/*
 * Keeps two lists of non-owning pointers, views and listener panes, and delivers each broadcast to
 * both. Only listeners carry pointers back to the document and to this object; they are set on
 * registration and cleared on removal or when this object goes, so they agree with list
 * membership. A view has no such link and must be removed before it is deleted.
 */
#include "app/core/UpdateBroadcaster.h"

#include "app/core/ExView.h"

#include <algorithm>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

template <class T>
void Erase(std::vector<T*>& list, const T* entry)
{
    auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end())
        list.erase(it);
}

} // namespace

UpdateBroadcaster::UpdateBroadcaster(CAppDoc* owner) : m_owner(owner) {}

UpdateBroadcaster::~UpdateBroadcaster()
{
    for (CExView* listener : m_listeners) {
        listener->m_document = nullptr;
        listener->m_broadcaster = nullptr;
    }
}

void UpdateBroadcaster::AddView(UpdateReceiver* view)
{
    if (view != nullptr && !Contains(m_views, view))
        m_views.push_back(view);
}

void UpdateBroadcaster::RemoveView(UpdateReceiver* view)
{
    Erase(m_views, view);
}

void UpdateBroadcaster::AddListener(CExView* listener)
{
    if (listener == nullptr)
        return;
    // The old broadcaster clears both back-pointers as it removes the listener, so this has to
    // happen before they are set below.
    if (listener->m_broadcaster != nullptr && listener->m_broadcaster != this)
        listener->m_broadcaster->RemoveListener(listener);
    listener->m_document = m_owner;
    listener->m_broadcaster = this;
    if (!Contains(m_listeners, listener))
        m_listeners.push_back(listener);
    listener->OnInitialUpdate();
}

void UpdateBroadcaster::RemoveListener(CExView* listener)
{
    if (listener == nullptr || listener->m_broadcaster != this)
        return;
    Erase(m_listeners, listener);
    listener->m_document = nullptr;
    listener->m_broadcaster = nullptr;
}

void UpdateBroadcaster::UpdateAllViews(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    // Receivers may change the registrations while they are called: walk
    // copies and call only those that are still registered.
    const std::vector<UpdateReceiver*> views = m_views;
    // Copied before any view runs, so a listener that a view adds in its OnUpdate waits for the
    // next broadcast.
    const std::vector<CExView*> listeners = m_listeners;
    for (UpdateReceiver* view : views) {
        // Contains compares addresses without dereferencing, so a view that unregistered and was
        // destroyed meanwhile is skipped untouched.
        if (view != sender && Contains(m_views, view))
            view->OnUpdate(sender, code, hint);
    }
    for (CExView* listener : listeners) {
        if (listener != sender && Contains(m_listeners, listener))
            listener->OnUpdate(sender, code, hint);
    }
}
