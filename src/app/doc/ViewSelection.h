#pragma once

#include "geo/model/MetaItem.h"

#include <cstddef>
#include <cstdint>

// What the Edit, Project and Device commands that every view shares read of
// the active view: the elements it holds selected, a summary of their kinds
// cheap enough for the menu states, and whether the view is busy. The
// project tree, the points list and the document's map view implement it;
// the document's selection commands (SelectionCommands.h) answer the
// commands for whichever of them is active.
namespace SelectionKind {
// One bit per kind of element a selection holds.
inline constexpr unsigned Project = 1u << 0;
inline constexpr unsigned WaypointList = 1u << 1;
inline constexpr unsigned RouteList = 1u << 2;
inline constexpr unsigned TrackList = 1u << 3;
inline constexpr unsigned Waypoint = 1u << 4; // a waypoint as a whole (a map item)
inline constexpr unsigned Route = 1u << 5;
inline constexpr unsigned Track = 1u << 6;
inline constexpr unsigned TrackSegment = 1u << 7;
inline constexpr unsigned Points = 1u << 8; // points of the listed element (rows of the points list)

inline constexpr unsigned Lists = WaypointList | RouteList | TrackList;
inline constexpr unsigned Ways = Route | Track | TrackSegment;
inline constexpr unsigned Elements = Project | Lists | Waypoint | Ways;

// The bit of an element's kind (a point: Waypoint); 0 for none.
unsigned Of(MetaItemKind kind);
} // namespace SelectionKind

// What keeps a view from taking a command on its selection: a tool action
// under the mouse, or a drawing (a stencil) that ends first.
enum class ViewBusy {
    Free,
    Acting,
    Drawing,
};

struct SelectionKinds {
    // The kinds the view's selection can ever hold: a command answers only
    // views that can hold what it acts on (the project tree holds the lists
    // and the ways, the map its waypoints and ways, the points list points).
    unsigned holds = 0;
    // The kinds in the selection now.
    unsigned selected = 0;
    // How many elements are selected (rows of the points list count once).
    std::size_t count = 0;
    // The selected element when one is (the first of several); for the
    // points list the listed element, whether rows are selected or not.
    MetaItem element;
    // How many elements or rows the view could select (Select All).
    std::size_t selectable = 0;
    // The one point the view is on, whose link Open Link opens: the points
    // list's current row, the map's one selected waypoint.
    MetaItem point;
    // The view shows its elements or points in columns (the project tree,
    // the points list): it copies them as CSV and lets the user arrange them.
    bool columns = false;
};

// Where Insert and Paste put what they add: into the container before the
// index, -1 at its end.
struct InsertPlace {
    MetaItem container;
    std::int64_t index = -1;
    // The user gave up on the command.
    bool cancelled = false;
};

class IViewSelection {
public:
    virtual ~IViewSelection() = default;

    // The selection in the view's order: a whole element as an entry with
    // no index, points of an element as the element with their indices.
    virtual ItemPointSelections GetSelection() const = 0;
    virtual SelectionKinds GetSelectionKinds() const = 0;
    virtual ViewBusy GetBusy() const { return ViewBusy::Free; }
    // After a command changed the one selected element: a view whose rows
    // the change rebuilt asks the document to select it again; a view that
    // keeps its selection does nothing.
    virtual void KeepSelected(const MetaItem& element) const { (void)element; }

    // --- what only the view itself can do for a shared command ---------------
    // Where Insert and Paste add, when the view has a place of its own (the
    // points list: at its current row, asking on the last one); an empty
    // container lets the command choose by the selection.
    virtual InsertPlace ChooseInsertPlace() { return {}; }
    // Select All: every element or row the view shows becomes selected.
    virtual void SelectAll() {}
    // After the selection was deleted or cut: a view whose rows outlive the
    // change (the points list keeps its rows and their marks) drops it.
    virtual void ClearSelection() {}
    // Copy CSV and Arrange Fields of a view with columns.
    virtual void CopyCsv() {}
    virtual void ArrangeFields() {}
};
