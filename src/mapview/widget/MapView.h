#pragma once

#include "mapview/draw/ProjMapServer.h"
#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMapItem;
class CScaleBar;
class IMapServer;
class MapSymbolServer;
class QImage;
class QPainter;
class SnappingMapServer;

// The record of the information box: a position with a course (degrees
// clockwise from north) and a text of LF-separated lines of TAB-separated
// cells. 1e25 marks an unset value.
struct MapInfoBox {
    double longitude = 1e25;
    double latitude = 1e25;
    double course = 1e25;
    std::wstring text;
};

// A longitude-latitude pair, in that order.
struct GeoPos {
    double longitude = 0.0;
    double latitude = 0.0;
};

// The map window: one map server's picture with the project's map items over
// it, the selection, the position marker, the information box and an optional
// scale bar. It knows no document; a derived view decides what the items mean
// and fills in the hooks (the virtual operations whose default does nothing).
//
// Every paint renders the whole client rectangle into a back buffer and copies
// it in one go. Items are owned by the view.
class CMapView : public QWidget {
    Q_OBJECT

public:
    // The time source of the item drawing limit, in milliseconds.
    using TickSource = std::function<std::uint64_t()>;

    explicit CMapView(QWidget* parent = nullptr);
    ~CMapView() override;
    CMapView(const CMapView&) = delete;
    CMapView& operator=(const CMapView&) = delete;

    // --- Item list -------------------------------------------------------
    // Empties the selection, deletes every item, forgets the pick lists and
    // resets the marker kind and the information box. No repaint of its own.
    virtual void DeleteAllItems();
    // Takes ownership of the item and puts it in front of before (at the end
    // when before is null or not in the list); false when already in the list.
    virtual bool InsertItem(CMapItem* item, CMapItem* before = nullptr);
    // Takes the item out of the list and drops every other reference the view
    // holds to it; deletes it when del is set (otherwise the caller owns it).
    // False when it is not in the list.
    virtual bool RemoveItem(CMapItem* item, bool del);
    virtual const std::vector<CMapItem*>& GetItems() const;
    virtual const std::set<CMapItem*>& GetSelection() const;

    // --- Selection -------------------------------------------------------
    virtual void ClearSelection();
    virtual void ToggleSelection(const std::vector<CMapItem*>& items);
    // True when the item was selected and is now unselected.
    virtual bool ToggleItemSelection(CMapItem* item);
    virtual bool SelectItemAt(const Point& point);
    virtual bool SelectPreviousItem();
    virtual bool SelectNextItem();
    virtual int GetHitRadius() const;

    // The item that follows the selected ones in the list: the first when none
    // or every item is selected; after the last selected item, wrapping to the
    // first unselected one. Null for an empty list.
    static CMapItem* ChooseNextItem(const std::vector<CMapItem*>& items);

    // --- Sheet outlines ----------------------------------------------------
    virtual void ShowSheetlines(bool show);
    virtual bool AreSheetlinesShown() const;

    // --- Navigation (the keyboard and wheel navigation plugs in here) -------
    // Brings the position into view (centred when centre is set); false when
    // the server cannot show it.
    virtual bool ShowPosition(double longitude, double latitude, bool centre);
    virtual bool ScrollBy(int dx, int dy);

    // --- Tool modes and mouse actions ----------------------------------------
    // Only the select click lives here so far; the other tool modes, the
    // drags, the drawing tools and the gestures plug into these operations.
    virtual void SetToolMode(int mode);
    int GetToolMode() const { return m_toolMode; }
    virtual void BeginToolAction(const Point& point, int mode);
    virtual void TrackToolAction(const Point& point);
    virtual void EndToolAction(const Point& point);
    virtual void CancelToolAction();
    bool IsActionRunning() const { return m_actionRunning; }
    const std::vector<CMapItem*>& GetPickList() const { return m_pickList; }
    // The items the running link or branch action works on (null when none).
    CMapItem* GetLinkSource() const { return m_linkSource; }
    CMapItem* GetLinkTarget() const { return m_linkTarget; }

    // --- Handing the selection to the derived view ---------------------------
    virtual void DeleteSelectedItems(bool cut);
    virtual void OpenSelectedItemLink();
    virtual void ShowSelectedItemProperties();
    virtual void CopySelectedItems();

    // --- Painting --------------------------------------------------------
    // The whole layered paint into the painter (a back buffer or a printer).
    void OnDraw(QPainter* painter);
    virtual bool DrawMap(QPainter* painter, bool* incomplete);
    virtual void DrawMapDecorations(QPainter* painter);
    virtual void DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                           bool* incomplete);
    virtual void DrawToolFeedback(QPainter* painter);
    virtual bool DrawMarker(QPainter* painter, const GeoPos& position);
    virtual bool DrawInfoBox(QPainter* painter);
    virtual bool DrawSheetlines(QPainter* painter);
    virtual bool DrawGeoLine(QPainter* painter, const GeoPos& from, const GeoPos& to);
    virtual MapSymbolServer* GetSymbolServer();

    // --- Hooks of the derived view ---------------------------------------
    virtual void OnOpenItemLink(const std::vector<CMapItem*>& items);
    virtual void OnItemProperties(const std::vector<CMapItem*>& items);
    virtual void OnDeleteItems(const std::vector<CMapItem*>& items, bool cut);
    virtual void OnCopyItems(const std::vector<CMapItem*>& items);
    virtual void OnToolModeChanged(int oldMode, int newMode);
    // Called instead of the map when drawing it ran out of memory.
    virtual void DrawOutOfMemory(QPainter* painter);

    // --- Printing (the print path asks these) ------------------------------
    // Whether a printed map keeps the view's aspect ratio.
    virtual bool GetPrintPreserveAspect() const;
    // The number of pages across and down a printed map is spread over.
    virtual void GetPrintTiles(int* across, int* down) const;
    // Set while the view draws for a printer (also through an image that goes
    // to the printer afterwards).
    void SetPrinting(bool printing) { m_printing = printing; }
    // The flag, or the painter draws on a printer.
    bool IsPrinting(const QPainter* painter) const;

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
    const MapInfoBox& GetInfoBox() const { return m_infoBox; }
    int GetInfoKind() const { return m_infoKind; }
    int GetBoxPlacement() const { return m_boxPlacement; }

    // Milliseconds the items of one paint may take; 0 = no limit.
    void SetItemDrawTimeLimit(std::int32_t milliseconds) { m_itemTimeLimit = milliseconds; }
    std::int32_t GetItemDrawTimeLimit() const { return m_itemTimeLimit; }
    // Replaces the clock of the item drawing limit (tests); null = the steady clock.
    void SetTickSource(TickSource source) { m_tickSource = std::move(source); }
    // Whether the last paint stopped drawing items at the time limit.
    bool WasItemDrawingCut() const { return m_itemsCut; }

    // --- Settings copied in by the derived view --------------------------
    // The home position; 1e25 each until set.
    void SetHomePosition(double longitude, double latitude) { m_homePos = GeoPos{longitude, latitude}; }
    const GeoPos& GetHomePosition() const { return m_homePos; }
    // Latitude within -90..90 and longitude within -180..180.
    bool IsHomePositionValid() const;
    // Keys that stand for the left, middle and right mouse button: accelerator
    // flags (shift 0x04, control 0x08, alt 0x10) shifted left by 16, or-ed
    // with the virtual-key code; 0 = none.
    enum MouseButton { LeftButton = 0, MiddleButton = 1, RightButton = 2 };
    void SetMouseButtonKey(MouseButton button, std::uint32_t key) { m_buttonKeys[button] = key; }
    std::uint32_t GetMouseButtonKey(MouseButton button) const { return m_buttonKeys[button]; }
    // 0 = the wheel zooms (made for a mouse wheel), 1 = the wheel scrolls
    // (made for a touch pad).
    void SetMoveZoomMode(std::int32_t mode) { m_moveZoomMode = mode; }
    std::int32_t GetMoveZoomMode() const { return m_moveZoomMode; }
    // Whether right-button drags become mouse gestures.
    void EnableGestures(bool enable) { m_gesturesEnabled = enable; }
    bool AreGesturesEnabled() const { return m_gesturesEnabled; }

    void SetShowFocusRect(bool show) { m_showFocusRect = show; }
    void SetPaintingSuspended(bool suspended) { m_paintingSuspended = suspended; }

    // The repaint of an unfinished map.
    const QTimer& GetIncompleteTimer() const { return m_incompleteTimer; }

    static constexpr int kIncompleteRepaintMs = 200;
    static constexpr int kSymbolSize = 75;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Draws the notice of an exhausted memory over the client rectangle.
    void DrawOutOfMemoryNotice(QPainter* painter);

    bool GeoToClient(const GeoPos& position, Point* point, bool unbounded) const;
    bool IsInsideClient(const Point& point) const;

private:
    void DrawTooManyItems(QPainter* painter, IMapServer* server);
    void DrawPositionSymbol(QPainter* painter, const Point& p);
    std::vector<CMapItem*> CollectSelectedTopmostFirst() const;
    void ForgetItem(CMapItem* item);
    std::uint64_t Ticks() const;

    ProjMapServer m_defaultServer;
    IMapServer* m_server = nullptr;
    SnappingMapServer* m_snappingServer = nullptr;
    Rect m_clientRect{};

    int m_toolMode = 0;
    int m_modeBeforeAction = 0;
    bool m_actionRunning = false;
    Point m_actionStart{};
    bool m_actionMoved = false;
    bool m_drawingRunning = false;

    std::vector<CMapItem*> m_items;
    std::set<CMapItem*> m_selection;
    std::vector<CMapItem*> m_pickList;
    CMapItem* m_linkSource = nullptr;
    CMapItem* m_linkTarget = nullptr;

    std::uint8_t m_markerKind = 0;
    GeoPos m_markerPos{};
    std::int32_t m_markerLook = 0;
    COLORREF m_markerColour = 0xFF000000;

    GeoPos m_homePos{1e25, 1e25};
    std::uint32_t m_buttonKeys[3] = {0, 0, 0};
    std::int32_t m_moveZoomMode = 0;
    bool m_gesturesEnabled = false;
    bool m_printing = false;

    CScaleBar* m_scaleBar = nullptr;
    bool m_showFocusRect = false;
    bool m_sheetlinesShown = false;

    MapInfoBox m_infoBox;
    int m_infoKind = 0;
    int m_boxPlacement = 0;
    QFont m_infoFont;

    bool m_paintingSuspended = false;
    std::int32_t m_itemTimeLimit = 0;
    TickSource m_tickSource;
    bool m_itemsCut = false;

    QTimer m_incompleteTimer;
};
