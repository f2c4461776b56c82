#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/commands/Menu.h"
#include "app/doc/AppDoc.h"
#include "app/doc/ViewSelection.h"
#include "mapview/core/AddressSpace.h"
#include "mapview/core/MapServerDecorators.h"
#include "mapview/widget/MapView.h"
#include "mapview/core/MapViewState.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/draw/ReliefShading.h"
#include "mapview/draw/ScaleBar.h"
#include "mapview/draw/SymbolServer.h"
#include "ui/frame/FrameView.h"

#include <QFont>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CMapItem;
class CRouteMapView;
struct MapTileQuery;
class GarminMapServer;
class IGpsTracker;
class MapGestureRecorder;
class Profile;

// A saved place on one of the view's maps.
struct Bookmark {
    std::wstring typeId;
    MapViewState state;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// Makes the map item that shows a project element: a route, a track or a
// point; null for any other kind.
CMapItem* CreateMapItem(IDocCtrl* document, const MetaItem& item);

// The snapping callback of the view's snapping server (user: the view).
// Converts through the current server, then, as the setting
// "MapMouseSnapFlags" allows, moves the position onto the nearest target
// within reach: the home icon (1), a map item's first position (2), the
// marker (4), a bookmark of the current map (0x10).
bool RouteMapSnapCallback(double x, double y, double* longitude, double* latitude, bool unbounded, void* user);

// The map widget of the document's map view: the base map window whose
// selection is mirrored into the document.
class CRouteMapCanvas : public CMapView {
    Q_OBJECT

public:
    explicit CRouteMapCanvas(CRouteMapView& owner, QWidget* parent = nullptr);

    bool ToggleItemSelection(CMapItem* item) override;
    void ToggleSelection(const std::vector<CMapItem*>& items) override;
    // Makes the list the item list: the items already in the view in a new
    // order (their state kept) and new ones, which the view then owns.
    void SetItemOrder(const std::vector<CMapItem*>& items);
    // The base toggle, without telling the document.
    bool ToggleItemSelectionQuiet(CMapItem* item) { return CMapView::ToggleItemSelection(item); }

    bool AreSheetlinesShown() const override;
    // Shows the outline's sheet (see CRouteMapView::ActivateSheetline).
    void ActivateSheetline(Sheetline* outline) override;
    // The keyboard's and the wheel's map step (see CRouteMapView::SwitchMapSheet).
    void SwitchMap(const Point* at, bool previous) override;
    void DrawMapDecorations(QPainter* painter) override;
    // The items' labels in the label font, on a transparent background.
    void DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                   bool* incomplete) override;
    bool DrawInfoBox(QPainter* painter) override;
    void DrawOutOfMemory(QPainter* painter) override;
    // The map, the relief shading over it, or the shading alone on white
    // when the map is not to be drawn under it ("ShadingMapEnable").
    bool DrawMap(QPainter* painter, bool* incomplete) override;
    MapSymbolServer* GetSymbolServer() override;
    bool GetPrintPreserveAspect() const override;
    void GetPrintTiles(int* across, int* down) const override;

    // Drawing ends only when the owner agrees.
    bool QueryEndDrawing(bool fromEscape) override;
    void OnBeginDrawing() override;
    void OnEndDrawing() override;

    // The box tool: purpose 1 picks a download region, 2 copies the box's
    // corner coordinates, 3 copies a snapshot of the map inside it.
    static constexpr int BoxDownload = 1;
    static constexpr int BoxCoordinates = 2;
    static constexpr int BoxSnapshot = 3;
    void OnBoxBegin(const Point& point, int purpose) override;
    void OnBoxTrack(const Point& point, int purpose) override;
    void OnBoxEnd(const Point& point, int purpose) override;
    void DrawBox(QPainter* painter, int purpose) override;
    int GetBoxCursor(int purpose) const override;
    bool UpdateMouseGeoPos(const Point& point, int mode) override;
    // Ids of the view's own cursors (drawn with the base view's, see
    // mapview/widget/MapCursors.h).
    static constexpr int CursorBox = 1001;
    static constexpr int CursorDrawWaypoint = 147;
    static constexpr int CursorDrawRoute = 148;
    static constexpr int CursorDrawTrack = 149;
    static constexpr int CursorRouted = 1002; // a routed leg waits for the click
    static constexpr int CursorRouting = 1003; // the leg is being routed

    // Each drawing starts with the routing profile of the settings.
    bool BeginDrawing(const Point& point) override;
    // A drag or insertion on a track routes its legs with the same profile
    // while Ctrl is held; null when routing is off.
    std::unique_ptr<RoutingContext> CreateRoutingContext() override;

    // The selected items go to the owner's document (RouteMapViewEditing.cpp).
    void OnCopyItems(const std::vector<CMapItem*>& items) override;
    void OnDeleteItems(const std::vector<CMapItem*>& items, bool cut) override;
    void OnItemProperties(const std::vector<CMapItem*>& items) override;
    void OnOpenItemLink(const std::vector<CMapItem*>& items) override;
    void OnContextMenu(const Point* point) override;

    // Right-button gestures go to the owner's recorder (RouteMapGestures.cpp).
    void OnGestureBegin(const Point& point) override;
    void OnGestureTrack(const Point& point) override;
    void OnGestureEnd(const Point& point) override;
    void OnGestureCancel() override;

    // The drawing's length changes with these: the pane shows it at once.
    void DrawingMouseMove(const Point& point) override;
    void DrawingButtonUp(const Point& point) override;
    void DrawingRemoveLastPoint() override;

    // The picture of the view inside the rectangle (clipped to the client
    // area), drawn without the item time limit; a null image when empty.
    QImage Snapshot(const Rect& rect);

private:
    // The end of a download box: the region that fills the view at the box's ground size.
    void EndDownloadBox(const Point& point);

    CRouteMapView& m_owner;
    Point m_boxStart{};
    Point m_boxEnd{};
    GeoPos m_boxCorner1{};
    GeoPos m_boxCorner2{};
};

// The document's map view: the maps of the registered server families (see
// MapServerRegistry), the project's items over them, the bookmarks and the
// view's position remembered from one run to the next. It names no family:
// what a map offers beyond IMapServer it asks for (MapServerCapabilities.h).
class CRouteMapView : public CFrameView, public UpdateReceiver, public IViewSelection {
    Q_OBJECT

public:
    using BookmarkList = std::list<Bookmark>;
    using BookmarkPos = BookmarkList::iterator;

    static const wchar_t* const WorldTypeId;
    static const wchar_t* const GarminTypeId;
    static const wchar_t* const RasterTypeId;
    static const wchar_t* const Section; // "Appearance\MapView"

    // The servers are made from the families of the registry, in its order.
    CRouteMapView(CAppDoc& document, Profile& profile, QWidget* parent = nullptr,
                  const MapServerRegistry& registry = MapServerRegistry::Global());
    ~CRouteMapView() override;
    CRouteMapView(const CRouteMapView&) = delete;
    CRouteMapView& operator=(const CRouteMapView&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

    // The view's commands: tool modes, zoom and scale steps, the map shown
    // (World Map, Garmin Map), home, refresh, map information, scale bar, box
    // tools, bookmarks, copying coordinates, and the editing, project and
    // device commands on the map's selection.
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
    // Steps the current map to the sheet (or level) before (previousInList)
    // or after the active one at the client point (the middle of the view
    // without one) and repaints; with queryOnly only whether there is a step.
    bool SwitchMapSheet(const Point* point, bool previousInList, bool queryOnly);
    // Whether there is such a step from the middle of the view.
    bool CanSwitchMapSheet(bool previousInList) const;
    // Shows the sheet of the outline on the map it belongs to, which becomes
    // current; false (nothing changed) for none or a sheet no map shows.
    bool ActivateSheetline(Sheetline* outline);
    // Loads the outlines of every map's sheets into the canvas.
    void LoadSheetlines();
    // Whether the current map has a key (Map Key).
    bool CurrentMapHasKey() const;
    // Copies the position under the point (or, failing that or without a
    // point, under the middle of the view) as text; false when nothing was copied.
    bool CopyCoordinatesAt(const Point* point);
    // The text of Map/Map Info.
    std::wstring FormatMapInfo() const;
    // What the map of the view's first server with item information (the
    // Garmin map) holds under a client point; false when nothing lies there.
    bool FormatGarminItemInfo(const Point& point, std::wstring* text) const;
    // Shows the item information of the current map at the point (the
    // middle of the view without one), or says that nothing was found.
    void ShowGarminItemInfo(const Point* point);
    // The raster map explorer over the sheets of the view's sheet map; the
    // outlines follow what it changed, a sheet chosen there is shown and one
    // chosen for calibration goes to the import window.
    // False when it was cancelled or there is no such map.
    bool ExploreRasterMaps();
    // Download Map: the "Raster Map Download" for the region, or without one
    // for what the view shows. When the user asks to drag the region, the
    // box tool is started for it; a saved map may be offered for calibration.
    void OpenMapDownload(const MapTileQuery* region);
    // Export Map: the visible part of the current raster map as a bitmap file.
    void ExportMap();
    bool CanExportMap() const;
    // Map/Management/Recalibrate Map: the sheet on view goes to the import
    // window. Only while the raster maps are the view's map.
    bool CanRecalibrateMap() const;
    bool RecalibrateMap();
    // The routing profile of the settings ("RoutingProfileType" and its
    // flags); null when routing is off (type 0).
    std::unique_ptr<IPathProfile> CreatePathProfile() const;
    // Where the free address space of Map Info comes from (tests pose one).
    AddressSpaceBudget addressSpace;

    CRouteMapCanvas& GetMap() { return *m_map; }
    // The view's servers, in the registry's order; the one of a type id (null
    // when no family of that id registered).
    const std::vector<IMapServer*>& GetServers() const { return m_servers; }
    IMapServer* FindServer(const std::wstring& typeId) const;
    // The world map, the view's default.
    ProjMapServer& GetWorldServer();
    // The server of the Garmin family, for code that knows the family (the
    // tests): the type is complete only where its header is included.
    template <class Server = GarminMapServer>
    Server& GetGarminServer()
    {
        return dynamic_cast<Server&>(*FindServer(GarminTypeId));
    }

    // The key of the first map that has one (the Garmin map's styles), kept
    // for the help window; empty without one.
    const std::wstring& GetGarminMapKeyPage() const;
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
    void LoadBookmarks();
    void SaveBookmarks();

    // --- Bookmarks -------------------------------------------------------------
    bool MakeBookmark(Bookmark& bookmark) const;
    BookmarkPos FindBookmark(const Bookmark& bookmark);
    void ToggleBookmark(const Point* clientPoint);
    BookmarkPos StepBookmark(BookmarkPos from, bool forward, bool currentMapOnly);
    bool GotoBookmark(BookmarkPos pos);
    void GotoNextBookmark(bool forward, bool currentMapOnly);
    void ClearBookmarks();
    bool HasBookmarkInCurrentMap() const;
    const BookmarkList& GetBookmarks() const { return m_bookmarks; }
    BookmarkPos GetCurrentBookmark() const { return m_currentBookmark; }
    BookmarkPos BookmarkBegin() { return m_bookmarks.begin(); }
    BookmarkPos BookmarkEnd() { return m_bookmarks.end(); }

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
    // front; at a point that has a position Copy Coordinates, and over an
    // open Garmin map Map Item Info (never from the keyboard: point null).
    Menu BuildContextMenu(const Point* clientPoint) const;
    void ShowContextMenu(const Point* clientPoint);

    // --- Live tracking (RouteMapLiveTracking.cpp) --------------------------------
    // Follows the receiver the settings name ("NmeaInterface", its port and
    // rate): the information box shows its fix every "NmeaIntervalmsec"
    // (at least kMinLivePollMs) and "NmeaActive" is set while it runs.
    // Nothing when it runs already; a receiver that does not answer is
    // reported and nothing runs.
    void StartLiveTracking();
    // Hides the box, drops the tracker and clears "NmeaActive"; nothing
    // when not running.
    void StopLiveTracking();
    // Shows the tracker's last fix in the information box.
    void PollLiveTracking();
    bool IsLiveTracking() const { return m_tracker != nullptr; }
    const QTimer& GetLiveTrackingTimer() const { return m_liveTimer; }
    static constexpr int kMinLivePollMs = 200;
    // Makes the tracker of the settings; the default opens the receiver.
    // Tests pose one of their own.
    std::function<std::unique_ptr<IGpsTracker>(const AppSettings&)> createTracker;
    // The current time in seconds since 1970 (UTC); tests pose their own.
    std::function<std::int64_t()> currentTime;

    // --- Mouse gestures (RouteMapGestures.cpp) ----------------------------------
    // "Mouse Gesture: <text>" in the main window's status line; null
    // restores its idle text. With clearLater the idle text comes back after
    // kGestureStatusMs.
    void SetGestureStatus(const std::wstring* text, bool clearLater);
    // The recorder with the set of "GesturesV2" (the built-in set when empty).
    MapGestureRecorder& GetGestureRecorder() { return *m_gestures; }
    const QTimer& GetGestureStatusTimer() const { return m_gestureStatusTimer; }
    static constexpr int kGestureStatusMs = 2000;
    // Runs a recognised gesture's command; the main window sets it so that
    // the command takes its routing and its rule. Without it the view, then
    // the document, answers the command while it is enabled.
    std::function<void(unsigned id)> runGestureCommand;

    SnappingMapServer& GetSnappingServer() { return m_snappingServer; }
    // The relief shading over every map; its source is the document's first
    // local elevation model, its parameters the settings'.
    ReliefShading& GetShading() { return m_shading; }
    const ReliefShading& GetShading() const { return m_shading; }
    bool IsMapUnderShading() const { return m_mapUnderShading; }

private:
    friend class CRouteMapCanvas;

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
    // Zoom by steps of the zoom factor (negative: in), or back to 100 %.
    void ZoomMap(int steps);
    void ResetMapZoom();
    // The next scale of the map's table, larger or smaller; whether there is one.
    void StepScale(bool larger);
    bool HasScaleStep(bool larger) const;
    // The Map menu's entry of a map family: whether a family of the view
    // has that command, which it then shows (keeping the position while Ctrl
    // is held); a radio choice while its server is current.
    bool HasMapFamilyCommand(unsigned id) const;
    void ShowMapFamily(unsigned id);
    void UpdateMapFamilyCommand(unsigned id, DocCommandState& state) const;
    void GotoHome();
    void GotoPosition();
    // Shows the highlighted outline's sheet (in the map select mode only).
    void GotoSelectedMap();
    // Set Home at the context menu's point, else at the middle of the view.
    void SetHomeAt(const Point* point);
    // Lock Map: the current map's level (or sheet) lock, and its state.
    void ToggleMapLock();
    void UpdateMapLock(DocCommandState& state) const;
    void RefreshMap();
    void ShowMapInfo();
    bool HasMapInfo() const;
    // Whether one of the view's maps has sheets the raster map explorer lists.
    bool CanExploreRasterMaps() const;
    // Map Item Info at the context menu's point, or from the menu under the
    // mouse, and whether the current map has such information there.
    void ShowMapItemInfo();
    bool CanShowMapItemInfo() const;
    void ToggleSubdivisions();
    void ToggleScaleBar();
    // Map/Relief Shading: Enable Shading, and the quality one step finer
    // (Improve) or coarser; each applies a changed copy of the settings.
    void ToggleShading();
    void StepShadingQuality(bool finer);
    // Copy Coordinates typed through its shortcut: under the mouse.
    void CopyCoordinatesAtCursor();

    // --- Handlers of the editing commands (RouteMapViewEditing.cpp) ------------------
    // Neither a drawing nor a tool action runs.
    bool IsFree() const;
    // The clipboard offers something the project takes (segments alone it does not).
    bool CanPaste() const;
    // Every map item not yet selected becomes selected; the document is not
    // told, so the other views keep their selection.
    void SelectAllItems();
    // While the context menu is open: the client point it was opened at
    // (null when opened from the keyboard). Null otherwise.
    const Point* ContextMenuPoint() const;
    friend bool RouteMapSnapCallback(double, double, double*, double*, bool, void*);

    bool Snap(double x, double y, double* longitude, double* latitude, bool unbounded) const;
    void StopDrawingOfRemovedObject();
    void ApplySetting(HintCode code);
    // The recorder's set from "GesturesV2".
    void LoadGestures();
    // Gesture hooks of the canvas.
    void OnGestureBegin(const Point& point);
    void OnGestureTrack(const Point& point);
    void OnGestureEnd();
    void OnGestureCancel();
    // The tracker the settings name, opened; null when none could be made.
    std::unique_ptr<IGpsTracker> CreateTracker(const AppSettings& settings) const;
    void ShowPointMarker(const CUpdateHint* hint);
    void SelectPoint(CUpdateHint* hint);
    void SelectOnMap(const MetaItem& item);
    std::wstring ServerSection(const IMapServer& server) const;
    const std::wstring& CurrentTypeId() const;
    // The family of the current server; null for none of the registry.
    const MapServerFamily* CurrentFamily() const;
    // The current server's capability of that kind; null when it has none.
    template <class Capability>
    Capability* CurrentCapability() const
    {
        return dynamic_cast<Capability*>(m_map->GetMapServer());
    }

    CAppDoc& m_document;
    Profile& m_profile;
    MapServerRegistry m_families;                          // the registry as it stood when the view was made
    std::vector<std::unique_ptr<IMapServer>> m_ownServers; // one server of each family
    SnappingMapServer m_snappingServer;
    CSimpleScaleBar m_scaleBar;
    ReliefShading m_shading;
    bool m_mapUnderShading = true;
    bool m_initialised = false;
    bool m_drawing = false;
    std::vector<IMapServer*> m_servers; // the servers that can be restored, bookmarked and remembered
    BookmarkList m_bookmarks;
    BookmarkPos m_currentBookmark;
    GarminSymbolServer m_symbolServer;
    QImage m_pinImage;  // the bookmark pin; its needle's tip at the bottom left
    QImage m_homeImage; // the home icon, centred on the home position
    std::vector<QImage> m_routingIcons; // the routing-profile icons 0 to 5
    QFont m_labelFont;  // the system's message font
    CRouteMapCanvas* m_map = nullptr;
    std::vector<MetaItem> m_hiddenSelected; // selected items hidden since the last rebuild
    bool m_contextMenuOpen = false;
    bool m_contextAtPoint = false;
    Point m_contextPoint{};
    std::unique_ptr<IGpsTracker> m_tracker; // null while live tracking is off
    QTimer m_liveTimer;
    std::unique_ptr<MapGestureRecorder> m_gestures;
    QTimer m_gestureStatusTimer;
};
