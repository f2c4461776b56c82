#pragma once

#include "app/docapi/UpdateHint.h"
#include "geo/model/MetaItem.h"

#include <cstddef>
#include <cstdint>

// Whether the children of the hint's item that the hint names include the
// target, or the track of a target segment (removing that track takes the
// segment with it). False for the none item. The chart panes ask it about
// the way they show when children are removed.
inline bool HintRemovesItem(const CUpdateHint& hint, const MetaItem& target)
{
    if (target.IsNone() || !target.IsChildOf(hint.item))
        return false;
    MetaItem wanted = target;
    if (target.kind == MetaItemKind::TrackSegment && hint.item.kind != MetaItemKind::Track)
        wanted = MetaItem::OfTrack(target.parent);
    for (std::uint64_t index : hint.children) {
        MetaItem child;
        child.SetToChild(hint.item, static_cast<std::size_t>(index));
        if (child.IsEqual(wanted))
            return true;
    }
    return false;
}
