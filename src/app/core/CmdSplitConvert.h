#pragma once

#include "app/core/Cmd.h"
#include "app/core/CmdMacro.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstdint>
#include <string>

class IDocView;

// Commands that make new routes or tracks out of existing project data. Each
// does the real work on its first run, where it builds the new elements and
// wraps them in insertion (and deletion) commands of a macro of its own; from
// then on it only runs and undoes that macro, so a redo brings back the same
// element objects. They announce nothing themselves: their parts do.

// Cuts one route or track into consecutive parts of at most a number of points,
// inserted right behind it and named after it with "_1", "_2", ... (the number
// padded with zeros to the width of the part count).
class CmdMultiSplitItem : public Cmd {
public:
    // listItem: the route list or the track list; index: the element to split.
    // With remove the element itself goes once its parts are in. Nothing to
    // do when maxPoints is 0 or the element has no more points than that.
    CmdMultiSplitItem(const std::wstring& name, IDocView* view, const MetaItem& listItem, std::uint64_t index,
                      std::uint64_t maxPoints, int remove);
    ~CmdMultiSplitItem() override;

    bool Do() override;
    bool Undo() override;

    // The suffix of part number (1-based) out of parts: "_3", "_03", ...
    static std::wstring PartSuffix(std::uint64_t number, std::uint64_t parts);

private:
    void Build();

    IDocView* m_view;
    MetaItem m_listItem;
    std::uint64_t m_index;
    std::uint64_t m_maxPoints;
    int m_remove;
    CmdMacro m_macro;
};

// Turns routes into tracks, tracks into routes, or chosen points into one new
// route or track named "FromWpts", appended to the target list; optionally the
// converted children leave their source in the same step.
class CmdConvert : public Cmd {
public:
    // targetList: the route list or the track list. source: the waypoint list,
    // the route list, the track list, a route or a track segment. Nothing to do
    // when the source is of the target's kind or nothing is chosen.
    CmdConvert(const std::wstring& name, IDocView* view, const MetaItem& targetList, const MetaItem& source,
               const IndexSet& children, bool remove);
    ~CmdConvert() override;

    // Fails, changing nothing, when a chosen child cannot be converted (a
    // segment of a track, or an index that names no child).
    bool Do() override;
    bool Undo() override;

private:
    bool Build();
    bool ConvertChild(const MetaItem& child);

    CmdMacro m_macro;
    IDocView* m_view;
    MetaItem m_targetList;
    MetaItem m_source;
    IndexSet m_children;
    bool m_remove;
    MetaItemCopy m_newList;
};
