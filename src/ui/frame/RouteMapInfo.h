#pragma once

#include "app/commands/CommandHandlers.h"
#include "mapview/core/AddressSpace.h"
#include "platform/core/Geometry.h"

#include <string>

class CRouteMapView;

// What the document's map view tells about its maps: Map Info, Map Item
// Info, Show Subdivisions and the map key, each for a map that offers it
// (MapServerCapabilities.h).
class CRouteMapInfo {
public:
    explicit CRouteMapInfo(CRouteMapView& view) : m_view(view) {}

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapInfo>& Commands();

    // The text of Map/Map Info, and its window; there is one for a family
    // that has it.
    std::wstring FormatMapInfo() const;
    void ShowMapInfo();
    bool HasMapInfo() const;
    // Where the free address space of Map Info comes from (tests pose one).
    AddressSpaceBudget addressSpace;

    // What the map of the view's first server with item information holds
    // under a client point; false when nothing lies there.
    bool FormatItemInfoAt(const Point& point, std::wstring* text) const;
    // Shows the item information of the current map at the point (the
    // middle of the view without one), or says that nothing was found.
    void ShowItemInfoAt(const Point* point);
    // Map Item Info at the context menu's point, or from the menu under the
    // mouse, and whether the current map has such information there.
    void ShowMapItemInfo();
    bool CanShowMapItemInfo() const;

    void ToggleSubdivisions();

    // Whether the current map has a key (Map Key).
    bool CurrentMapHasKey() const;
    // The key of the first map that has one, kept for the help window;
    // empty without one.
    const std::wstring& GetMapKeyPage() const;

private:
    CRouteMapView& m_view;
};
