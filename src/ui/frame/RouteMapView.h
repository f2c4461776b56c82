#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/commands/Menu.h"
#include "app/doc/AppDoc.h"
#include "app/doc/ViewSelection.h"
#include "mapview/core/MapServerDecorators.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/draw/ScaleBar.h"
#include "ui/frame/FrameView.h"
#include "ui/frame/RouteMapBookmarks.h"
#include "ui/frame/RouteMapCanvas.h"
#include "ui/frame/RouteMapDownload.h"
#include "ui/frame/RouteMapGestures.h"
#include "ui/frame/RouteMapHost.h"
#include "ui/frame/RouteMapInfo.h"
#include "ui/frame/RouteMapLiveTracking.h"
#include "ui/frame/RouteMapNavigation.h"
#include "ui/frame/RouteMapRelief.h"
#include "ui/frame/RouteMapSheets.h"
#include "ui/frame/RouteMapToolTable.h"

#include <QImage>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CMapItem;
class Profile;

// Makes the map item that shows a project element: a route, a track or a
// point; null for any other kind.
CMapItem* CreateMapItem(IDocCtrl* document, const MetaItem& item);

// The snapping callback of the view's snapping server (user: the view).
// Converts through the current server, then, as the setting
// "MapMouseSnapFlags" allows, moves the position onto the nearest target
// within reach: the home icon (1), a map item's first position (2), the
// marker (4), a bookmark of the current map (0x10).
bool RouteMapSnapCallback(double x, double y, double* longitude, double* latitude, bool unbounded, void* user);

// The document's map view: the maps of the registered server families (see
// MapServerRegistry), the project's items over them and the view's position
// remembered from one run to the next. Its features beyond that are classes
// it owns, each with its own commands: bookmarks, live tracking, gestures,
// the map files (download, export, sheet explorer), relief shading, sheets,
// map information and navigation. It names no family: what a map offers
// beyond IMapServer it asks for (MapServerCapabilities.h).
class CRouteMapView : public CFrameView, public UpdateReceiver, public IViewSelection {
    Q_OBJECT

public:
    static const wchar_t* const WorldTypeId;
    static const wchar_t* const Section; // "Appearance\MapView"

    // The servers are made from the families of the registry, in its order;
    // the map's modes are the tool table's (see RouteMapToolTable.h).
    CRouteMapView(CAppDoc& document, Profile& profile, QWidget* parent = nullptr,
                  const MapServerRegistry& registry = MapServerRegistry::Global(),
                  std::span<const MapToolRow> tools = RouteMapToolRows());
    ~CRouteMapView() override;
    CRouteMapView(const CRouteMapView&) = delete;
    CRouteMapView& operator=(const CRouteMapView&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

    // The view's commands: drawing and tool modes and box tools; then those
    // of its features; then the editing, project and device commands the
    // views share, on the map's selection.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(unsigned id, DocCommandState& state) const override;
    // Those commands, a row each with its rule and handler
    // (RouteMapViewCommandTable.cpp).
    static const CommandHandlers<CRouteMapView>& Commands();
    // The commands the views share answer from the selected map items
    // (SelectionCommands.h): waypoints, routes and tracks, each whole.
    ItemPointSelections GetSelection() const override;
    SelectionKinds GetSelectionKinds() const override;
    ViewBusy GetBusy() const override;
    // Every map item not yet selected becomes selected; the document is not
    // told, so the other views keep their selection.
    void SelectAll() override;
    // The route/track length pane: the drawing's length while one runs,
    // otherwise the caption of the one selected map item (else empty).
    bool GetPaneText(unsigned id, std::wstring* text) const override;
    // The routing-profile pane: the icon of "RoutingProfileType" (none
    // outside 0 to 5).
    bool GetPaneImage(unsigned id, QImage* image) const override;

    // Makes the server current; with keepPosition the new one moves to the
    // old one's centre.
    void ChooseMapServer(IMapServer* server, bool keepPosition);
    // The position under a client point as the settings format it (latitude
    // first unless "UnitsSwapLatLon" is on and noSwap is not set); false for
    // a point outside the view or one that does not convert.
    bool FormatPositionAt(std::wstring* text, const Point& point, bool noSwap) const;
    // As above; with withElevation ", <elevation>" follows when an elevation
    // model at hand answers for the position.
    bool FormatPositionAt(std::wstring* text, const Point& point, bool noSwap, bool withElevation) const;
    // The routing profile of the settings ("RoutingProfileType" and its
    // flags); null when routing is off (type 0).
    std::unique_ptr<IPathProfile> CreatePathProfile() const;

    CRouteMapCanvas& GetMap() { return *m_map; }
    CAppDoc& GetDocument() const { return m_document; }
    Profile& GetProfile() const { return m_profile; }
    // The view's servers, in the registry's order; the one of a type id (null
    // when no family of that id registered).
    const std::vector<IMapServer*>& GetServers() const { return m_servers; }
    IMapServer* FindServer(const std::wstring& typeId) const;
    // The registry as it stood when the view was made.
    const MapServerRegistry& GetFamilies() const { return m_families; }
    // The world map, the view's default.
    ProjMapServer& GetWorldServer();
    // The type id of the current server; empty for none.
    const std::wstring& CurrentTypeId() const;
    // The family of the current server; null for none of the registry.
    const MapServerFamily* CurrentFamily() const;
    // The current server's capability of that kind; null when it has none.
    template <class Capability>
    Capability* CurrentCapability() const
    {
        return dynamic_cast<Capability*>(m_map->GetMapServer());
    }
    // A dropped file goes to the first family that opens it: the settings
    // name it and its map is shown; false (nothing changed) when none opens it.
    bool OpenDroppedMap(const std::wstring& path);
    bool IsInitialised() const { return m_initialised; }

    // --- Items -------------------------------------------------------------
    void SyncMapItems();
    void RebuildMapItems();
    CMapItem* FindMapItem(const MetaItem& item) const;
    // Makes the map items the hint names project their points anew (all
    // items when the hint names none).
    void ForgetProjections(const CUpdateHint* hint);

    // --- Persistence ---------------------------------------------------------
    void RestoreMapState(bool restoreServer, bool restorePositions);
    void SaveMapState();

    // --- Features ------------------------------------------------------------
    CRouteMapBookmarks& Bookmarks() { return m_bookmarks; }
    CRouteMapLiveTracking& LiveTracking() { return m_liveTracking; }
    CRouteMapGestures& Gestures() { return m_gestures; }
    CRouteMapDownload& Download() { return m_download; }
    CRouteMapRelief& Relief() { return m_relief; }
    CRouteMapSheets& Sheets() { return m_sheets; }
    CRouteMapNavigation& Navigation() { return m_navigation; }
    CRouteMapInfo& Info() { return m_info; }

    // Drawing in progress (the drawing tools call these).
    void OnBeginDrawing();
    void OnEndDrawing();
    // Whether a drawing runs; the drawing tools set it. While it runs a close
    // request asks the drawing to end first.
    void SetDrawingRunning(bool running) { m_drawing = running; }
    // Asks whether the running drawing may end; the default agrees.
    std::function<bool()> queryEndDrawing;

    // Reports a selected map item to the document.
    void ReportSelection(CMapItem* item);

    // --- Editing the selection (RouteMapViewEditing.cpp) -----------------------
    // How the selected items become a selection list for the document.
    enum class SelectionRule {
        ByParent,                // every item: its index in its parent list
        WaysByParent,            // as ByParent, routes and tracks only
        PointsByParentWaysWhole, // waypoints by parent, every other item with all its children
        WaysWhole,               // routes and tracks with all their children
        WaysAndSegmentsWhole,    // routes, tracks and track segments with all their children
        WaysIndexZero,           // routes and tracks, each with the index 0
        AllIndexZero,            // every item with the index 0
    };
    // One entry per element, in the order of the items.
    ItemPointSelections MakeSelectionList(const std::vector<CMapItem*>& items, SelectionRule rule) const;
    // The selected items, topmost first.
    std::vector<CMapItem*> SelectedItems() const;
    // The context menu: the Map menu with the Edit and Project menus in
    // front; at a point that has a position Copy Coordinates, and over a
    // map with item information Map Item Info (never from the keyboard: point null).
    Menu BuildContextMenu(const Point* clientPoint) const;
    void ShowContextMenu(const Point* clientPoint);
    // While the context menu is open: the client point it was opened at
    // (null when opened from the keyboard). Null otherwise.
    const Point* ContextMenuPoint() const;
    bool IsContextMenuOpen() const { return m_contextMenuOpen; }

    SnappingMapServer& GetSnappingServer() { return m_snappingServer; }

private:
    friend class CRouteMapCanvas;
    friend class CRouteMapHost;

    // --- Handlers of the map commands (RouteMapViewCommands.cpp) ------------------
    // Whether a running drawing agrees to end (not from the Escape key);
    // the drawing and tool mode commands ask first.
    bool AskFirst();
    // Draw/Waypoint, Route and Track: a new drawing of that kind.
    void DrawWaypoint();
    void DrawRoute();
    void DrawTrack();
    // A radio choice while that drawing's stencil is the tool.
    void UpdateDrawCommand(unsigned id, DocCommandState& state) const;
    friend bool RouteMapSnapCallback(double, double, double*, double*, bool, void*);

    bool Snap(double x, double y, double* longitude, double* latitude, bool unbounded) const;
    void StopDrawingOfRemovedObject();
    void ApplySetting(HintCode code);
    void ShowPointMarker(const CUpdateHint* hint);
    void SelectPoint(CUpdateHint* hint);
    void SelectOnMap(const MetaItem& item);
    std::wstring ServerSection(const IMapServer& server) const;

    CAppDoc& m_document;
    Profile& m_profile;
    MapServerRegistry m_families;                          // the registry as it stood when the view was made
    std::vector<std::unique_ptr<IMapServer>> m_ownServers; // one server of each family
    SnappingMapServer m_snappingServer;
    CSimpleScaleBar m_scaleBar;
    bool m_initialised = false;
    bool m_drawing = false;
    std::vector<IMapServer*> m_servers; // the servers that can be restored, bookmarked and remembered
    QImage m_homeImage; // the home icon, centred on the home position
    std::vector<QImage> m_routingIcons; // the routing-profile icons 0 to 5
    CRouteMapCanvas* m_map = nullptr;
    std::vector<MetaItem> m_hiddenSelected; // selected items hidden since the last rebuild
    bool m_contextMenuOpen = false;
    bool m_contextAtPoint = false;
    Point m_contextPoint{};
    CRouteMapBookmarks m_bookmarks{*this};
    CRouteMapLiveTracking m_liveTracking{*this};
    CRouteMapGestures m_gestures{*this};
    CRouteMapDownload m_download{*this};
    CRouteMapRelief m_relief{*this};
    CRouteMapSheets m_sheets{*this};
    CRouteMapNavigation m_navigation{*this};
    CRouteMapInfo m_info{*this};
    CRouteMapHost m_host{*this}; // what the canvas asks of the view

    // Asks each feature with command rows, in the order its table is asked,
    // until ask says it answered.
    template <class Self, class Ask>
    static bool AskFeatures(Self& self, Ask ask)
    {
        return ask(self.m_navigation) || ask(self.m_sheets) || ask(self.m_info) || ask(self.m_download) ||
               ask(self.m_relief) || ask(self.m_bookmarks) || ask(self.m_liveTracking);
    }
};
