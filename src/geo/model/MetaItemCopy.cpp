/*
 * Gives a reference to a project element an owning holder by translating its runtime kind into
 * typed copy, construct and delete calls. The element is kept as an untyped pointer, so three
 * switches over the kind recover the real type for new and delete. Copying and replacing build the
 * new element first, then release the old one, then store the new reference. Attach and Detach
 * move ownership in and out without copying.
 */
#include "geo/model/MetaItemCopy.h"

namespace {

// A new deep copy of the referred element; null for a null element and for
// references that name no element kind.
void* CopyElement(const MetaItem& item)
{
    // Must come before the switch, because the cases below dereference the pointer to copy from
    // it.
    if (item.item == nullptr)
        return nullptr;
    switch (item.kind) {
    case MetaItemKind::Project:
        return new ProjectContent(*item.GetProject());
    case MetaItemKind::WaypointList:
        return new Wpts(*item.GetWaypointList());
    case MetaItemKind::RouteList:
        return new SmartArray<Route>(*item.GetRouteList());
    case MetaItemKind::Route:
        return new Route(*item.GetRoute());
    case MetaItemKind::TrackList:
        return new SmartArray<Track>(*item.GetTrackList());
    case MetaItemKind::Track:
        return new Track(*item.GetTrack());
    case MetaItemKind::TrackSegment:
        return new TrkSeg(*item.GetTrackSegment());
    case MetaItemKind::Point:
        return new Waypoint(*item.GetPoint());
    default:
        return nullptr;
    }
}

// Null for None and for numbers outside the known kinds; CreateEmpty then ends up holding nothing.
void* CreateEmptyElement(MetaItemKind kind)
{
    switch (kind) {
    case MetaItemKind::Project:
        return new ProjectContent();
    case MetaItemKind::WaypointList:
        return new Wpts();
    case MetaItemKind::RouteList:
        return new SmartArray<Route>();
    case MetaItemKind::Route:
        return new Route();
    case MetaItemKind::TrackList:
        return new SmartArray<Track>();
    case MetaItemKind::Track:
        return new Track();
    case MetaItemKind::TrackSegment:
        return new TrkSeg();
    case MetaItemKind::Point:
        return new Waypoint();
    default:
        return nullptr;
    }
}

// Deletes the element with the destructor of its real type.
void DeleteElement(const MetaItem& item)
{
    // The typed getters supply the static type that delete needs, since the stored pointer is
    // void. A null element is harmless here because deleting null does nothing.
    switch (item.kind) {
    case MetaItemKind::Project:
        delete item.GetProject();
        break;
    case MetaItemKind::WaypointList:
        delete item.GetWaypointList();
        break;
    case MetaItemKind::RouteList:
        delete item.GetRouteList();
        break;
    case MetaItemKind::Route:
        delete item.GetRoute();
        break;
    case MetaItemKind::TrackList:
        delete item.GetTrackList();
        break;
    case MetaItemKind::Track:
        delete item.GetTrack();
        break;
    case MetaItemKind::TrackSegment:
        delete item.GetTrackSegment();
        break;
    case MetaItemKind::Point:
        delete item.GetPoint();
        break;
    default:
        break;
    }
}

} // namespace

// m_item starts as kind None through its default member values, so the Release inside Assign finds
// nothing to delete.
MetaItemCopy::MetaItemCopy(const MetaItem& item) { Assign(item); }

MetaItemCopy::MetaItemCopy(const MetaItemCopy& other) { Assign(other.m_item); }

MetaItemCopy& MetaItemCopy::operator=(const MetaItemCopy& other)
{
    // Self-assignment works too, since Assign finishes the new copy before it deletes the held
    // element.
    CopyFrom(other);
    return *this;
}

MetaItemCopy::~MetaItemCopy() { Release(); }

void MetaItemCopy::Assign(const MetaItem& item)
{
    // The item may be the held reference itself, which Release clears: keep a copy.
    const MetaItem source = item;
    // If copying throws, the held element has not been touched yet.
    void* copy = CopyElement(source);
    Release();
    m_item.kind = source.kind;
    m_item.item = copy;
    // The track of a segment is not copied or owned, only pointed to, so Release never deletes it.
    m_item.parent = source.kind == MetaItemKind::TrackSegment ? source.parent : nullptr;
}

void MetaItemCopy::CopyFrom(const MetaItemCopy& other) { Assign(other.m_item); }

void MetaItemCopy::CreateEmpty(const MetaItem& kindOf)
{
    // Release resets the held reference to None, so the kind has to be read before that.
    const MetaItemKind kind = kindOf.kind; // kindOf may be the held reference
    void* element = CreateEmptyElement(kind);
    Release();
    // The parent stays null here, for a new segment as well.
    if (element != nullptr) {
        m_item.kind = kind;
        m_item.item = element;
    }
}

void MetaItemCopy::Attach(const MetaItem& item)
{
    // Attaching the element already held must not delete it.
    const MetaItem taken = item;
    // For the same address only the reference is replaced. With two null elements Release runs,
    // but has nothing to delete.
    if (taken.item == nullptr || taken.item != m_item.item)
        Release();
    m_item = taken;
}

void MetaItemCopy::Detach(MetaItem& item)
{
    // Whatever the caller's reference named before is overwritten, not deleted.
    item = m_item;
    m_item = MetaItem();
}

void MetaItemCopy::Release()
{
    DeleteElement(m_item);
    // Without this reset a second Release, or the destructor, would delete the same element again.
    m_item = MetaItem();
}
