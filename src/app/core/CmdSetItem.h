#pragma once

#include "app/core/Cmd.h"
#include "app/core/InPlaceWriter.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstddef>
#include <cstdint>

class IDocView;

// Gives the container's child at the index the contents of the stored child:
// a route (points, visible flag, name, comment, colour), a track (segments,
// name, comment, colour, visible flag, line type), a segment (points, visible
// flag) or a point (every field). The element object stays the same, and so
// do its points and segments: the writer keeps those the value has no room
// for and hands them back when a later write needs them. False, and nothing
// changes, when the container has no such child or the stored child is of
// another kind.
bool OverwriteChild(const MetaItem& container, std::size_t index, const MetaItem& value, InPlaceWriter& writer);

// Overwrites one route, track, segment or point with an edited copy. The
// command keeps deep copies of the old and the new value, so Do and Undo
// both write stored values, and it keeps the points and segments one of the
// two values has no room for, so the element's objects survive both.
class CmdSetItem : public Cmd {
public:
    // Copies the container's child at the index (old value) and the source's
    // child at the source index (new value). When the two items differ in
    // kind or an index names no child, it holds nothing and fails when run.
    // view may be null.
    CmdSetItem(const std::wstring& name, IDocView* view, const MetaItem& container, std::uint64_t index,
               const MetaItem& source, std::uint64_t sourceIndex);
    ~CmdSetItem() override;

    // Writes the new value; broadcasts PointsChanged (container, {index}).
    bool Do() override;
    // Writes the old value, with the same broadcast.
    bool Undo() override;

private:
    bool Apply(const MetaItemCopy& value, int state);

    IDocView* m_view;
    MetaItem m_container;
    MetaItem m_source;
    std::uint64_t m_index;
    std::uint64_t m_sourceIndex;
    MetaItemCopy m_newValue;
    MetaItemCopy m_oldValue;
    InPlaceWriter m_writer;
};
