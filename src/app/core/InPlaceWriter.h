#pragma once

#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"

#include <map>

// Gives project elements the contents of stored values without replacing
// their objects, so that every reference to them (history entries, views,
// selections) stays valid.
//
// Children are written in place position by position. When the value has
// fewer children than the element, the surplus children leave the element
// and stay with the writer; when it has more, the writer hands back the
// children it keeps for that element (in the order they left), and makes new
// ones only when it has none. A command that writes the new value and the old
// one by turns therefore always puts the same objects back: after an undo the
// element holds the very objects it had, after a redo those of the first run.
// The writer deletes what it keeps when it goes.
class InPlaceWriter {
public:
    InPlaceWriter() = default;
    InPlaceWriter(const InPlaceWriter&) = delete;
    InPlaceWriter& operator=(const InPlaceWriter&) = delete;
    ~InPlaceWriter() = default;

    // Every field of the value, children included.
    void Write(Waypoint& target, const Waypoint& value);
    void Write(Route& target, const Route& value);
    void Write(TrkSeg& target, const TrkSeg& value);
    void Write(Track& target, const Track& value);

    // The same for the element a reference names: a route, track, segment or
    // point. False, and nothing changes, when the two differ in kind, either
    // names no element, or the kind has no such value.
    bool Write(const MetaItem& target, const MetaItem& value);

    // The number of children the writer keeps, all elements together.
    std::size_t KeptCount() const;

private:
    void WritePoints(Wpts& target, const Wpts& value);

    // The children the writer keeps for each element, by the element's address.
    std::map<const void*, SmartArray<Waypoint>> m_points;
    std::map<const void*, SmartArray<TrkSeg>> m_segments;
};
