#pragma once

#include "app/docapi/UpdateHint.h"
#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"
#include "geo/model/Waypoint.h"
#include "platform/core/Colour.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DeviceTraits;
class ProjectContent;
class Wpts;

// The one way in which views, panes, map items, drawing tools and editing
// dialogs change the project. They read the project through GetProject but
// never change it themselves: every changing operation builds one undoable
// command (or a macro of several) with its undo name and runs it through the
// document, returning the command's result. A failed command is reported by
// the document ("Error in command <name>."). Index arguments are 0-based; -1
// means the end of the list. A selection is visited in its order.
//
// Every element an operation is to change, copy or show (items, targets,
// containers, the entries of a selection, the source of a conversion) must be
// part of the project, as MetaItem::IsInProject tells: a reference to an
// element that was deleted, or whose insertion was undone, is refused (false,
// no command, no message, nothing changes). Sources of insertions and
// overwrites may be the caller's own elements; they are only read.
//
// The document (CAppDoc) implements it; everything runs on the user-interface
// thread.
class IDocCtrl {
public:
    virtual ~IDocCtrl() = default;

    virtual ProjectContent& GetProject() = 0;
    virtual DeviceTraits* GetDeviceTraits() const = 0;

    // Asks every view but the sender to select the item.
    virtual void SelectItem(const MetaItem& item, UpdateReceiver* sender) = 0;

    // "Cut ..."/"Delete <noun>[s]". With cut the children go to the
    // clipboard first, whatever becomes of the deletion.
    virtual bool DeleteItem(const MetaItem& item, const IndexSet& children, bool cut) = 0;
    // "Cut Multiple Items"/"Delete Multiple Items"; one entry as DeleteItem;
    // an empty selection does nothing and succeeds.
    virtual bool DeleteItems(const ItemPointSelections& selection, bool cut) = 0;
    virtual bool CopyItem(const MetaItem& item, const IndexSet& children) = 0;
    virtual bool CopyItems(const ItemPointSelections& selection) = 0;
    // "Paste" into the target, by its kind.
    virtual bool Paste(const MetaItem& target, std::int64_t index) = 0;
    // "Insert <noun>[s]": copies of all children of the source at the index.
    virtual bool InsertItems(const MetaItem& target, const MetaItem& source, std::int64_t index) = 0;
    // "Merge <noun>s": the children of the route list, track list or track.
    virtual bool MergeItems(const MetaItem& container, const IndexSet& children) = 0;
    // "Shift <noun>[s]".
    virtual bool ShiftItems(const MetaItem& item, const IndexSet& children, std::int64_t target) = 0;
    // Named like the menu command Project/Invert.
    virtual bool InvertOrder(const MetaItem& item) = 0;
    // "Reorder <noun>[s]": the new i-th child is the old child order[i].
    virtual bool ReorderItems(const MetaItem& item, const std::vector<std::uint64_t>& order) = 0;
    // "Change <noun>[s]": each chosen child takes the value of the source's
    // child with the same index.
    virtual bool SetItems(const MetaItem& item, const MetaItem& source, const IndexSet& children) = 0;
    // "Change <noun>": the child at the index takes the value of the
    // source's child at the source index.
    virtual bool SetItem(const MetaItem& container, std::int64_t index, const MetaItem& source,
                         std::int64_t sourceIndex) = 0;
    // "Link <noun>[s]": the chosen children make way for all children of the
    // source, which start where the first chosen child stood. An empty set
    // is refused (false, nothing happens).
    virtual bool LinkPoints(const MetaItem& item, const IndexSet& children, const MetaItem& source) = 0;
    // "Split <noun>": the child at the index is replaced by the children of parts.
    // An index that names no child is refused.
    virtual bool SplitItem(const MetaItem& item, std::int64_t index, const MetaItem& parts) = 0;
    // "Change <noun>[s]": the children [first, last) are replaced by the
    // children of the source. With last <= first the source's children are
    // only inserted at first; a range that is not within the children is refused.
    virtual bool ReplaceRange(const MetaItem& item, std::int64_t first, std::int64_t last,
                              const MetaItem& source) = 0;
    // "Branch <noun>[s]": each chosen target child is replaced by its paired
    // source child. Sets of different sizes, or an index that names no child
    // of its item: false, nothing happens.
    virtual bool BranchPoints(const MetaItem& target, const IndexSet& targetChildren, const MetaItem& source,
                              const IndexSet& sourceChildren) = 0;
    // Asks the views to select one point. True unless the item is refused.
    virtual bool SelectPoint(const MetaItem& item, int index) = 0;

    // Transfers to and from a GPS device.
    virtual bool SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind) = 0;
    virtual bool ReceiveFromDevice(const MetaItem& list, bool asOtherKind) = 0;
    // Elevations and straightening.
    virtual bool ObtainElevation(const MetaItem& item, const IndexSet& children) = 0;
    virtual bool ClearElevation(const MetaItem& item, const IndexSet& children) = 0;
    virtual bool Straighten(const MetaItem& item) = 0;

    // "Change Visible State": shows or hides what the item resolves to.
    virtual bool SetVisibleState(const MetaItem& item, bool visible) = 0;
    // Hides everything, then shows the items of the selection, as one step
    // named like the menu command Project/Show Exclusively.
    virtual bool ShowExclusively(const ItemPointSelections& selection) = 0;

    virtual bool GetLabelsShow() const = 0;
    virtual bool GetDirectionalArrowsShow() const = 0;
    virtual bool GetTrackSegmentsHidden() const = 0;

    // The default name for the current number of elements, counted up until
    // no element has it (letter case aside). The name passed in is only
    // overwritten. Always true.
    virtual bool MakeUniqueWaypointName(std::wstring& name) = 0;
    virtual bool MakeUniqueRouteName(std::wstring& name) = 0;
    virtual bool MakeUniqueTrackName(std::wstring& name) = 0;
    virtual bool MakeUniquePointName(const Wpts& points, std::wstring& name) = 0;

    // "Edit Project": the header's name, description and waypoints-visible
    // flag go to the project. The integer has no effect.
    virtual bool SetProjectProperties(ProjectContent* project, std::unique_ptr<ProjectContent> header,
                                      int unused) = 0;

    virtual int GetDistanceMethod() const = 0;
    virtual COLORREF GetDefaultWptColor() const = 0;
    virtual COLORREF GetDefaultRouteColor() const = 0;
    virtual COLORREF GetDefaultTrackColor() const = 0;
    virtual int GetDefaultTrackLine() const = 0;
    // 0 metric, 1 imperial.
    virtual int GetSystemOfMeasurement() const = 0;
};

// The noun that names the children of an item in undo names, indexed by the
// item's MetaItemKind: "Waypoint", "Route", "Routepoint", "Track", "Track
// Segment", "Trackpoint", and "Item" for none, project and point.
extern const std::array<const wchar_t*, 9> ChildKindNouns;
