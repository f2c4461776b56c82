#pragma once

#include "app/core/Cmd.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaItemCopy.h"

#include <cstdint>
#include <memory>
#include <vector>

class IDocView;

// The commands that change which children an element has, and in which order.
//
// Do and Undo never copy or free project elements: they move element pointers
// between the project and containers the command owns. A child taken out of the
// project belongs to the command until Undo puts it back, and deleting the
// command deletes whatever it holds at that moment. Copies are made only by the
// insertion constructors and by the first run of a merge.
//
// Children: the points of the waypoint list, a route or a track segment; the
// routes or tracks of the two lists; the segments of a track. With a view the
// commands announce a removal with ChildrenRemoving before and ChildrenRemoved
// after it (same element, same index set), an insertion with ChildrenInserted
// and a new order with OrderChanged, each batch followed by SetModified. A view
// may be null: the data change all the same.

// Takes the chosen children out of an element. Deleting the last point of a
// track segment also takes the emptied segment out of its track, in the same step.
class CmdDeleteItems : public Cmd {
public:
    CmdDeleteItems(const std::wstring& name, IDocView* view, const MetaItem& item, const IndexSet& children);
    ~CmdDeleteItems() override;

    // Ties the command to the children the set names now rather than to
    // their indices: it then removes those elements wherever earlier steps of
    // the same undo step have moved them within the element, and passes over
    // those that have left it already (a segment that went with its last
    // point, say). With none of them left it changes nothing. Used when
    // several deletions are built before any of them runs.
    void PinChildren();

    // Fails, changing nothing and announcing nothing, when the element has no
    // children of its own or the set names a child that does not exist (for a
    // pinned command: did not exist when it was pinned).
    bool Do() override;
    // Puts every child back at its old index (the emptied segment first).
    bool Undo() override;

private:
    struct Removed {
        MetaItemCopy child; // the element itself, not a copy
        IndexSet::Index index = 0;
    };

    IDocView* m_view;
    MetaItem m_item;
    IndexSet m_children;
    bool m_pinned = false;
    bool m_pinnedFits = false;
    std::vector<const void*> m_pinnedElements; // in the order of the set when pinned
    std::unique_ptr<CmdDeleteItems> m_followUp;
    std::vector<std::unique_ptr<Removed>> m_removed;
};

// Puts copies of another element's children into the target at an index.
class CmdInsertItems : public Cmd {
public:
    // Copies the source with all its children. An index below 0 or beyond the
    // target's child count appends.
    CmdInsertItems(const std::wstring& name, IDocView* view, const MetaItem& target, const MetaItem& source,
                   std::int64_t index);
    // The same with the chosen children of the source only (in index order);
    // a set that names a child the source does not have makes Do fail.
    CmdInsertItems(const std::wstring& name, IDocView* view, const MetaItem& target, const MetaItem& source,
                   const IndexSet& sourceChildren, std::int64_t index);
    ~CmdInsertItems() override;

    // Fails when target and source differ in kind.
    bool Do() override;
    bool Undo() override;

private:
    IndexSet InsertedRange() const;

    IDocView* m_view;
    MetaItem m_target;
    MetaItemCopy m_source; // the copy; holds the children while the command is undone
    std::int64_t m_index;
    std::int64_t m_count;
    bool m_refused = false; // the chosen children did not lie inside the source
};

// Joins chosen routes, tracks or track segments into one element that takes the
// place of the first of them. Routes and segments become one run of points; the
// segments of merged tracks stay separate. The merged element keeps the first
// one's name, comment, colour and visible flag.
class CmdMergeItems : public Cmd {
public:
    // container: the route list, the track list or a track. Fewer than two
    // children leave nothing to do.
    CmdMergeItems(const std::wstring& name, IDocView* view, const MetaItem& container, const IndexSet& children);
    ~CmdMergeItems() override;

    // The first run builds the merged element; a redo puts the same one back.
    // Fails, changing nothing, for any other container or a set that names a
    // child that does not exist.
    bool Do() override;
    bool Undo() override;

private:
    bool BuildMerged();

    IDocView* m_view;
    MetaItem m_container;
    IndexSet m_children;
    MetaItemCopy m_holding; // the chosen children while the command is done
    MetaItemCopy m_result;  // the merged element while the command is undone
};

// Moves chosen children to another place in the same list, keeping their order.
class CmdShiftItems : public Cmd {
public:
    // target: the position among the children that are not chosen, where the
    // chosen ones go as one run (0 = the front). A target beyond the remaining
    // children, or a negative one, means the end.
    CmdShiftItems(const std::wstring& name, IDocView* view, const MetaItem& item, const IndexSet& children,
                  std::int64_t target);
    ~CmdShiftItems() override;

    // Fails, changing nothing, when the set names a child that does not exist.
    bool Do() override;
    bool Undo() override;

private:
    IDocView* m_view;
    MetaItem m_item;
    IndexSet m_children;
    std::int64_t m_target;
    MetaItemCopy m_holding;
};

// Rearranges the waypoints, routes or tracks: the new i-th child is the old
// child order[i].
class CmdReorderItems : public Cmd {
public:
    // Nothing to do when the order's length differs from the number of
    // children or it never descends (the order it names is the present one).
    CmdReorderItems(const std::wstring& name, IDocView* view, const MetaItem& item,
                    const std::vector<std::uint64_t>& order);
    ~CmdReorderItems() override;

    // Fails, changing nothing, for other elements than the three lists and for
    // an order that is not a permutation of the children (2, 2, 0, say).
    bool Do() override;
    bool Undo() override;

private:
    bool Apply(bool inverse);

    IDocView* m_view;
    MetaItem m_item;
    std::vector<std::uint64_t> m_order;
};

// Reverses the children; a track runs backwards as a whole (segments and the
// points within them). Do and Undo are the same step.
class CmdInvertOrder : public Cmd {
public:
    CmdInvertOrder(const std::wstring& name, IDocView* view, const MetaItem& item);
    ~CmdInvertOrder() override;

    bool Do() override;
    bool Undo() override;

private:
    bool Invert();

    IDocView* m_view;
    MetaItem m_item;
};
