#pragma once

#include "mapview/core/MapNavigation.h"
#include "mapview/core/MapPrintLayout.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/widget/InfoBoxOverlay.h"
#include "mapview/widget/MapViewHost.h"
#include "mapview/widget/MapViewSettings.h"
#include "mapview/widget/KeptPictures.h"
#include "mapview/widget/tools/MapToolTable.h"
#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class CMapItem;
class CMapStencil;
class CMapTip;
class CMapInput;
class CMapToolSet;
class CScaleBar;
class Sheetline;
class Waypoint;
struct DocCommandState;
class IMapServer;
class QImage;
class QPaintDevice;
class QPainter;
class SnappingMapServer;
class TabbedTextTable;

// What the printing loop tells the view of a print job: the rectangle of the
// page to draw in (printer device pixels; one without width or height, or
// wider than the page, stands for the whole printable area) and the pages.
struct MapPrintInfo {
    Rect drawRect{};
    int currentPage = 1;
    int minPage = 1;
    int maxPage = 1;
};

// The map window: one map server's picture with the project's map items over
// it, the selection, the position marker, the information box and an optional
// scale bar. It knows no document: its host (IMapViewHost) decides what the
// items mean, draws what lies beside the map and answers menus and gestures.
//
// A paint renders into a back buffer and copies it in one go. The picture of
// the map (server, sheet outlines and items) is kept between paints: the
// small overlays drawn over it (the stencil, the scale bar, the marker, the
// tool feedback, the information box) can be repainted in their rectangles
// alone (InvalidateOverlays), without drawing the map again. Every other
// change repaints the whole view. Items are owned by the view.
class CMapView : public QWidget, public CMapViewSettings {
    Q_OBJECT

public:
    // tools: the rows of the view's modes (see MapToolTable.h); each makes
    // the view's own tool of its mode.
    explicit CMapView(QWidget* parent = nullptr, std::span<const MapToolRow> tools = MapToolRows());
    ~CMapView() override;
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    // --- Item list -------------------------------------------------------
    // Empties the selection, deletes every item, forgets the pick lists and
    // resets the marker kind and the information box. No repaint of its own.
    void DeleteAllItems();
    // Takes ownership of the item and puts it in front of before (at the end
    // when before is null or not in the list); false when already in the list.
    bool InsertItem(CMapItem* item, CMapItem* before = nullptr);
    // Takes the item out of the list and drops every other reference the view
    // holds to it; deletes it when del is set (otherwise the caller owns it).
    // False when it is not in the list.
    bool RemoveItem(CMapItem* item, bool del);
    const std::vector<CMapItem*>& GetItems() const { return m_items; }
    const std::set<CMapItem*>& GetSelection() const { return m_selection; }
    // The selected items, topmost first.
    std::vector<CMapItem*> GetSelectedTopmostFirst() const;

    // --- Selection -------------------------------------------------------
    void ClearSelection();
    // Toggles each item; the host is told of the last one that is selected now.
    void ToggleSelection(const std::vector<CMapItem*>& items);
    // True when the item was selected and is now unselected. The host is told
    // when the item becomes selected, unless quiet is set.
    bool ToggleItemSelection(CMapItem* item, bool quiet = false);
    bool SelectItemAt(const Point& point);
    // The items under the point in the order a click picks them: first those
    // hit on what they draw for themselves there (CMapItem::HitTestMarker),
    // then those hit on their lines, each group topmost first. So a
    // waypoint's flag wins over a route's line across it, whichever way the
    // projection turns the line.
    std::vector<CMapItem*> ItemsAt(const Point& point) const;
    bool SelectPreviousItem();
    bool SelectNextItem();
    // How far from an item in client pixels a click still hits it.
    static constexpr int kHitRadius = 5;

    // The item that follows the selected ones in the list: the first when none
    // or every item is selected; after the last selected item, wrapping to the
    // first unselected one. Null for an empty list.
    static CMapItem* ChooseNextItem(const std::vector<CMapItem*>& items);

    // --- Sheet outlines ----------------------------------------------------
    void ShowSheetlines(bool show);
    // Shown when the view shows them and the host allows them for the map.
    bool AreSheetlinesShown() const;
    // Replaces the outlines by those of the server's loaded sheets.
    void LoadSheetlines(IMapServer* server);
    void ClearSheetlines();
    // Appends an outline, which the view owns from now on.
    void AddSheetline(std::unique_ptr<Sheetline> outline);
    const std::vector<std::unique_ptr<Sheetline>>& GetSheetlines() const { return m_sheetlines; }
    Sheetline* GetHighlightedSheetline() const { return m_highlightedSheet; }
    // Highlights the outline (one of the view's, or null for none).
    void HighlightSheetline(Sheetline* outline) { m_highlightedSheet = outline; }
    // Steps the highlight through the outlines (wrapping); false without any.
    bool HighlightNextSheetline();
    bool HighlightPreviousSheetline();

    // --- Navigation ------------------------------------------------------------
    // The zoom steps are those of MapZoom.h on GetMapServer().
    // Brings the position into view: centred when centre is set; otherwise a
    // position outside the view ends 100 pixels inside the edge it crossed
    // (half the side for sides under 200 pixels). False when the server
    // cannot show it.
    bool ShowPosition(double longitude, double latitude, bool centre);
    // Moves the centre by client pixels and repaints; a running action or
    // drawing follows with the cursor (except while panning).
    bool ScrollBy(int dx, int dy);
    // Centres the home position; false when it is unset or the server refuses.
    bool GoHome();

    // --- Tool modes and mouse actions ----------------------------------------
    // Each mode is a CMapTool (mapview/widget/tools, one file a mode) and one
    // row of the tool table the view is made with, which gives the mode's id
    // and its command (MapToolTable.cpp has the view's own; a derived view
    // adds rows of its own modes); the view owns one tool of each mode in its
    // tool set, which also keeps the modes and the running action. The view
    // runs the common start and end of an action and forwards the rest of the
    // input to the tool of the current mode.
    enum ToolMode {
        ModeSelect = 0,
        ModeMove = 1,
        ModeZoom = 2,
        ModeRectSelect = 3, // inside an action
        ModeDrag = 5, // inside an action
        ModeStencil = 6,
        ModeErase = 7,
        ModeSplit = 8,
        ModeLink = 9,
        ModeLinkDrag = 10, // inside an action
        ModeBranch = 11,
        ModeBranchDrag = 12, // inside an action
        ModeInsert = 13,
        ModeInsertDrag = 14, // inside an action
        ModeSync = 15,
        ModeMapSelect = 16,
        ModeRightButton = 17, // inside an action
    };
    // Right-button states.
    enum RightState { RightIdle = 0, RightWaitRecall = 1, RightGesture = 2, RightToSelect = 3, RightToMenu = 4 };

    // Stores the mode; the mode left becomes the remembered one unless its
    // tool says otherwise (Select, the boxes, the right-button action).
    void SetToolMode(int mode);
    int GetToolMode() const;
    int GetRememberedMode() const;
    // Cancels the action, stops a drawing and enters the mode (an id of the
    // tool table), without asking the drawing as the mode's command does.
    void EnterMode(int mode);
    // Takes the stencil (null changes nothing) and, when it is idle, enters
    // the drawing mode.
    void SetStencil(std::unique_ptr<CMapStencil> stencil);
    CMapStencil* GetStencil() const { return m_stencil.get(); }

    // The commands that enter the modes (CmdId::MapMode…), as the tool table
    // gives them: each is enabled and shows as a radio entry, checked while
    // the view is in its mode (or in the drag of its action). Running one
    // first asks whether a running drawing may end. False when no row has
    // the command.
    bool RunModeCommand(unsigned id);
    bool UpdateModeCommand(unsigned id, DocCommandState& state) const;

    void BeginToolAction(const Point& point, int mode);
    void TrackToolAction(const Point& point);
    void EndToolAction(const Point& point);
    void CancelToolAction();
    bool IsActionRunning() const;
    // The tools of the modes, with the state of their actions (the current
    // tool's picks, the link a link drag draws, the right button's state and
    // its recall timer).
    const CMapToolSet& GetTools() const;

    // Converts the point into the action anchor; false refuses the action
    // (unless the mode's tool starts beside the map, as the right button's).
    bool UpdateMouseGeoPos(const Point& point, int mode);
    // The cursor of the mode (or of the key hover) is set again.
    void UpdateCursor();
    // The id of the cursor shown (see CursorId); 0 = the class default.
    int GetCursorId() const { return m_cursorId; }
    // The mouse position in client pixels; false when unknown.
    bool GetCursorClientPos(Point* point) const;

    // --- Drawing with the stencil ----------------------------------------------
    // Whether a running drawing may end is the host's to say.
    bool BeginDrawing(const Point& point);
    void DrawingMouseMove(const Point& point);
    void DrawingButtonUp(const Point& point);
    void DrawingRemoveLastPoint();
    void FinishDrawing(const Point& point);
    void StopDrawing();
    bool IsDrawingRunning() const { return m_drawingRunning; }

    // --- Key hover (Ctrl and Shift held: links open with a click) --------------
    void UpdateKeyHover();
    // Handles a mouse move where the cursor is (items follow Ctrl at once).
    void RepeatMouseMove();
    int GetKeyHoverState() const { return m_keyHover; }

    // Whether a key (virtual-key code) is held, as far as the view saw it.
    bool IsKeyHeld(std::uint16_t virtualKey) const;
    // The right button's recall timer (see CRightButtonTool) waits this long.
    static constexpr int kRightButtonRecallMs = 1000;

    // --- Handing the selection to the host --------------------------------------
    // While no action or drawing runs: the selected items, topmost first.
    void DeleteSelectedItems(bool cut);
    void OpenSelectedItemLink();
    void ShowSelectedItemProperties();
    void CopySelectedItems();

    // --- The host ----------------------------------------------------------------
    // The host the view calls (see MapViewHost.h); null: one that does nothing.
    // The caller keeps it alive as long as it is set.
    void SetHost(IMapViewHost* host);
    IMapViewHost& GetHost() const { return *m_host; }

    // --- Painting --------------------------------------------------------
    // The whole layered paint into the painter (a back buffer or a printer).
    void OnDraw(QPainter* painter);
    // Repaints what the overlays whose state changed (the marker, the
    // information box, the rubber lines of the tool feedback, the part of the
    // stencil that follows the mouse) covered in the last paint and cover now, over the kept picture
    // of the map. Where a change cannot be bounded the whole view is repainted.
    void InvalidateOverlays();
    // How many paints drew the map, and how many only the overlays over the
    // kept picture of the map.
    int GetFullPaintCount() const { return m_fullPaints; }
    int GetOverlayPaintCount() const { return m_overlayPaints; }
    // The picture the view shows: the back buffer as the paints left it.
    const QImage& GetShownPicture() const { return m_pictures.BackBuffer(); }
    // The items' labels are drawn in the font (the painter's font until set).
    void SetLabelFont(const QFont& font) { m_labelFont = font; }


    // --- Printing (MapPrinting.cpp) ------------------------------------------
    // The host says how the printed map is spread over pages (see
    // CalcMapPrintLayout); the screen's resolution is the view's. The job has
    // pages across × down, from page 1; nothing is left to do at its end.
    void OnBeginPrinting(const QPaintDevice* printer, MapPrintInfo* info);
    // Prints the info's current page with the painter of the printer: the
    // map, then the items and the scale bar at the size they have on the
    // screen, and a black frame around the page's part of the map. No
    // decorations, outlines, stencil, marker, feedback, information box,
    // focus or halos. The server's client rectangle is the view's again
    // afterwards.
    void OnPrint(QPainter* painter, MapPrintInfo* info);
    // While a page is printed the view's own paints draw nothing.
    bool IsPaintingSuspended() const { return m_paintingSuspended; }

    // --- Servers, scale bar, marker, information box ------------------------
    void SetMapServer(IMapServer* server);
    IMapServer* GetMapServer() const { return m_server; }
    ProjMapServer& GetDefaultServer() { return m_defaultServer; }
    void AttachSnappingServer(SnappingMapServer* server);
    // The server every mouse-position conversion that may snap goes through;
    // null when none is attached.
    SnappingMapServer* GetSnappingServer() const { return m_snappingServer; }
    void SetScaleBar(CScaleBar* scaleBar);

    bool SetMarker(double longitude, double latitude, std::uint8_t kind, bool bringIntoView);
    void GetMarker(double* longitude, double* latitude, std::uint8_t* kind = nullptr, bool* visible = nullptr) const;
    std::uint8_t SetMarkerKind(std::uint8_t kind);
    COLORREF SetMarkerColor(COLORREF colour);
    std::int32_t SetMarkerLook(std::int32_t look);

    bool SetInfoBox(const MapInfoBox& info, int kind);
    // The box, its kind and where the last paint put it.
    const CInfoBoxOverlay& GetInfoBox() const { return m_infoBox; }

    // The map tip: the current server's tool tip at the resting cursor
    // (MapTip.h); off until switched on.
    void ShowMapTips(bool show);
    CMapTip& GetMapTip() const { return *m_mapTip; }

    // Whether the last paint stopped drawing items at the time limit.
    bool WasItemDrawingCut() const { return m_itemsCut; }

    // The settings copied in by the derived view are those of CMapViewSettings.
    // Makes the memory of the view's three pictures ahead, for a view up to
    // the size of its screen: faulted in on another thread while the window
    // is built, it spares the window thread the clearing of fresh pages at
    // the first pictures (for the main window's map, some 25 MB).
    void ReservePictures();

    // The repaint of an unfinished map.
    const QTimer& GetIncompleteTimer() const { return m_incompleteTimer; }
    // How many times a long list's projection arrived from the worker (each
    // asks for one repaint; tests wait for it).
    int GetProjectionArrivalCount() const { return m_projectionArrivals; }

    static constexpr int kIncompleteRepaintMs = 200;
    static constexpr int kSymbolSize = CInfoBoxOverlay::kSymbolSize;

    // Cursor ids of the tool modes and the key hover.
    enum CursorId {
        CursorDefault = 0,
        CursorZoom = 104,
        CursorMove = 105,
        CursorMoving = 106,
        CursorErase = 150,
        CursorSplit = 151,
        CursorLink = 152,
        CursorInsert = 153,
        CursorSync = 154,
        CursorMapSelect = 155,
        CursorKeyHover = 245,
        CursorKeyHoverLink = 246,
        CursorBranch = 251,
        CursorBox = 1001, // a box dragged for a purpose (CBoxTool)
    };
    // The picture of a cursor id from the table of the map cursors (the
    // derived view's ids are there too); the arrow for an unknown id.
    QCursor MakeCursor(int id) const;

protected:
    // The keyboard and the mouse come through the view's CMapInput.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The layers of OnDraw: the map with the items, and what lies over them.
    void DrawMapLayers(QPainter* painter, QPainter* overlay, QImage* overlayImage, bool* incomplete);
    void DrawOverlayLayers(QPainter* painter, QPainter* overlay, QImage* overlayImage, bool* incomplete);
    // The items with their labels and halos, unselected ones first, up to the
    // item time limit (none while printing).
    void DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                   bool* incomplete);
    // Where the marker, the tool feedback and the stencil's live part are
    // drawn now; false when one of them cannot be bounded.
    bool OverlayFootprint(QRegion* region) const;
    IMapServer* InputServer() const;
    // The marker's client point; false when it lies outside the view.
    bool MarkerPoint(Point* point) const;

    IMapViewHost* m_host = nullptr;
    std::optional<QFont> m_labelFont;

    ProjMapServer m_defaultServer;
    IMapServer* m_server = nullptr;
    SnappingMapServer* m_snappingServer = nullptr;
    Rect m_clientRect{};

    // The tools of the modes, with the modes and the running action.
    std::unique_ptr<CMapToolSet> m_tools;
    bool m_drawingRunning = false;
    Point m_drawStart{};
    GeoPos m_drawPos{};
    int m_keyHover = 0;
    int m_cursorId = -1;
    std::unique_ptr<CMapStencil> m_stencil;

    std::vector<CMapItem*> m_items;
    std::set<CMapItem*> m_selection;

    std::vector<std::unique_ptr<Sheetline>> m_sheetlines;
    Sheetline* m_highlightedSheet = nullptr;

    // The keyboard and the mouse, and what the view saw of them.
    std::unique_ptr<CMapInput> m_input;
    std::unique_ptr<CMapTip> m_mapTip;

    std::uint8_t m_markerKind = 0;
    GeoPos m_markerPos{};
    std::int32_t m_markerLook = 0;
    COLORREF m_markerColour = 0xFF000000;


    CScaleBar* m_scaleBar = nullptr;
    bool m_sheetlinesShown = false;
    bool m_paintingSuspended = false;

    CInfoBoxOverlay m_infoBox;

    bool m_itemsCut = false;

    QTimer m_incompleteTimer;
    // Told by the projection worker when an item's long list is projected.
    std::shared_ptr<ProjectionArrivalNotice> m_projectionNotice;
    int m_projectionArrivals = 0;

    // The picture of the map layers as the last full paint drew it, the back
    // buffer and the white halo overlay.
    CKeptPictures m_pictures;
    // What InvalidateOverlays asked to repaint since the last paint, and the
    // overlays' footprint in the last paint.
    QRegion m_overlayDirty;
    QRegion m_paintedOverlays;
    int m_fullPaints = 0;
    int m_overlayPaints = 0;
};
