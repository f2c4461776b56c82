#pragma once

#include "app/core/Cmd.h"
#include "app/core/InPlaceWriter.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"
#include "geo/model/Waypoint.h"

class IDocView;

// Overwrites several children of one item: with the children of an edited
// copy, or with chosen fields of one value record. The command keeps deep
// copies of the whole item before and after, so Do and Undo both write
// stored values and the element objects stay the same (children a value has
// no room for wait in the command until a write needs them again).
class CmdSetItems : public Cmd {
public:
    // Each chosen child of the item takes the value of the source's child
    // with the same index. Items of different kinds hold nothing, and the
    // command fails when run. view may be null.
    CmdSetItems(const std::wstring& name, IDocView* view, const MetaItem& item, const MetaItem& source,
                const IndexSet& children);
    // The points at the chosen indices of a waypoint list, route or track
    // segment take the fields of the values that the PointField bits name.
    // For other kinds nothing changes. A set naming a point beyond the item
    // makes the command fail when run, without change.
    CmdSetItems(const std::wstring& name, IDocView* view, const MetaItem& item, const IndexSet& children,
                const Waypoint& values, unsigned fields);
    ~CmdSetItems() override;

    // Writes the new values and broadcasts PointsChanged (item, children)
    // when a child was written. True when every chosen child was written.
    bool Do() override;
    // Writes the old values, likewise.
    bool Undo() override;

private:
    bool Apply(const MetaItemCopy& values, int state);

    IDocView* m_view;
    MetaItem m_item;
    MetaItem m_source; // kind None in the field form
    IndexSet m_children;
    MetaItemCopy m_newValues;
    MetaItemCopy m_oldValues;
    InPlaceWriter m_writer;
};
