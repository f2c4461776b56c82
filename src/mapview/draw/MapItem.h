#pragma once

#include "geo/model/MetaItem.h"
#include "mapview/draw/KeptWayLength.h"
#include "mapview/core/LabelRectList.h"
#include "mapview/core/MapPlane.h"
#include "garmintools/router/RouteOffer.h"
#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class IDocCtrl;
class IMapServer;
class MapSymbolServer;
class PlaneProjectionJob;
class ProjectionArrivalNotice;
class QPainter;
class Waypoint;
class Wpts;
class CMapStencil;

// The map view's routing context (routing profile and the cursors of the
// routing states, as ids of the view's cursor table). Whoever receives one
// owns it, and with it the profile; the view may derive its own.
struct RoutingContext {
    virtual ~RoutingContext() = default;

    std::unique_ptr<IPathProfile> profile;
    int cursor = 0;       // the cursor when the context was made
    int busyCursor = 0;   // while a leg is routed
    int routedCursor = 0; // while computed legs wait
};

// One route point under the cursor.
struct PointHit {
    std::size_t index = 0;
    Waypoint* point = nullptr;
};

// One track point under the cursor.
struct TrackPointHit {
    std::size_t segment = 0;
    std::size_t index = 0;
    Waypoint* point = nullptr;
};

// The pixel of a point the server cannot show. A line breaks there; nothing is
// drawn or hit at it.
inline constexpr Point NoPixel{INT_MIN, INT_MIN};

// The on-map presentation of one project object (route, track, waypoint).
//
// The view owns its items, draws them, hit-tests them and runs its edit tools
// on them through these operations. Items never change the project: every
// change goes through the document (IDocCtrl) as one undoable command.
// Pixels are client pixels of the view. Everything runs on the user-interface
// thread.
class CMapItem {
public:
    virtual ~CMapItem() = default;

    virtual MetaItem GetMetaItem() const = 0;
    // Stores the flag and returns the old one; false also cancels a drag.
    virtual bool SetSelected(bool selected) = 0;
    virtual bool IsSelected() const = 0;
    virtual int SetHitRadius(int radius) = 0;
    virtual int GetHitRadius() const = 0;
    // Line and text colour: the object's own, else the document's default,
    // else 0xFF0000.
    virtual COLORREF GetColor() const = 0;
    virtual COLORREF GetHaloColor() const = 0;
    // Longitude, latitude of the first point; false when there is none.
    virtual bool GetFirstPosition(double position[2]) const = 0;
    virtual Waypoint* GetFirstPoint() const = 0;
    virtual Waypoint* GetLastPoint() const = 0;
    // Status text; false when there is none.
    virtual bool GetCaption(std::wstring* caption) const = 0;

    // The selection halo into the view's overlay; true when anything was drawn.
    virtual bool DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* incomplete) = 0;
    // Draws the item. symbols is null when symbols are hidden, incomplete null
    // when printing; labels collects the label rectangles of this paint.
    virtual bool Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
                      LabelRectList* labels) = 0;
    // pt lies on the item's label or on its drawing.
    virtual bool HitTest(IMapServer* server, Point pt) = 0;
    // pt lies on what the item draws for itself at a place: a waypoint's
    // marker or label, a way's name label; not on a way's line. A click picks
    // such an item before one whose line merely passes there. Default: false.
    virtual bool HitTestMarker(IMapServer* server, Point pt);
    // Every point's pixel lies in the rectangle.
    virtual bool IsInsideRect(IMapServer* server, const Rect* rect) = 0;
    // The object's link text; false when it has none. link may be null.
    virtual bool GetLink(std::wstring* link) const = 0;
    virtual void OnClickSelected(IMapServer* server, Point pt) = 0;

    // The editing operations the view's tools call. Each refuses by default
    // (answers false, does nothing); an item overrides the ones it supports.

    // Dragging. BeginDrag takes the context (moves it out) when it answers true.
    virtual bool CanDragAt(IMapServer* server, Point pt, bool* exclusive);
    virtual bool BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context);
    virtual void DragTo(IMapServer* server, Point pt, bool ctrl);
    virtual void EndDrag(IMapServer* server, Point pt);
    virtual void CancelDrag();

    // Inserting a point; BeginInsert takes the context as BeginDrag does.
    virtual bool CanInsertAt(IMapServer* server, Point pt);
    virtual bool BeginInsert(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context);
    virtual void InsertDragTo(IMapServer* server, Point pt, bool ctrl);
    virtual void EndInsert(IMapServer* server, Point pt);
    virtual void CancelInsert();
    // The cursor a running drag or insertion asks for (its legs being routed,
    // or routed and waiting); 0 leaves the view's own cursor.
    virtual int GetEditCursor() const { return 0; }
    // The user takes the next step: presses a mouse button on the map, or
    // the project is edited otherwise (an import, a change in a list, a
    // command). What the caption still told of the last drop or insertion
    // (why its piece is straight) is no longer said. A running edit keeps
    // its words.
    virtual void OnNextStep() {}

    virtual bool ReturnFalse();
    virtual bool EraseInRect(IMapServer* server, const Rect* rect);
    virtual bool EraseAt(IMapServer* server, const Point* pt);
    virtual bool DeleteObject();
    virtual bool CanInsertAt2(IMapServer* server, Point pt);
    virtual bool SplitAt(IMapServer* server, Point pt);
    virtual bool HitTestEnd(IMapServer* server, Point pt, Waypoint** end);
    virtual bool CanLinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd);
    virtual bool LinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd);
    virtual bool HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end);
    virtual bool CanBranchTo(IMapServer* server, Point pt, CMapItem* source);
    virtual bool BranchTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd);
    virtual bool CanSyncAt(IMapServer* server, Point pt);
    virtual bool SyncAt(IMapServer* server, Point pt);
    virtual bool AttachStencil(IMapServer* server, Point pt, CMapStencil* stencil);
    // Whether snapping may snap to GetFirstPosition.
    virtual bool IsSnapTarget() const = 0;

    // The marker of one point.
    virtual bool DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol) = 0;
    // Pixels of one point: with a null buffer how many it contributes, else
    // how many it wrote (0 when the capacity is too small). A position the
    // server cannot show is written as NoPixel.
    virtual unsigned ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity) = 0;
    // Draws a pixel polyline (every pixel shown); continuing goes on from the
    // end of the previous one.
    virtual bool DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing);

    // The pixels of the list as drawing and hit tests use them: consecutive
    // duplicates dropped, NoPixel where a point cannot be shown.
    std::vector<Point> ProjectPointList(IMapServer* server, const Wpts& points);
    // Projects and draws the list, one DrawPath per run of shown pixels; only
    // the first run continues the previous path, and a list that ends on a
    // point that cannot be shown leaves no pen position. With pixelsOut the
    // projected pixels (NoPixel included) are handed out. Returns how many
    // pixels were drawn.
    std::size_t DrawPointList(QPainter* painter, IMapServer* server, const Wpts& points, bool continuing,
                              std::vector<Point>* pixelsOut = nullptr);
    // Point markers of the list, thinned to at least 3 pixels apart; returns how many.
    std::size_t DrawPointMarkers(QPainter* painter, IMapServer* server, const Wpts& points, MapSymbolServer* symbols);

    // Draws pixels as DrawPointList draws a list's pixels (culled, one
    // DrawPath per run of shown pixels).
    std::size_t DrawPixelList(QPainter* painter, IMapServer* server, std::vector<Point> pixels, bool continuing,
                              std::vector<Point>* pixelsOut = nullptr);
    // Markers at the pixels, thinned as DrawPointMarkers thins them; the
    // symbol of pixel i from planeSymbols, else ownSymbols, else -1.
    std::size_t DrawPixelMarkers(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t count,
                                 const std::int16_t* planeSymbols, const int* ownSymbols, MapSymbolServer* symbols);

    // Forgets the plane coordinates kept for the item's points: their
    // positions, or which points the item has, changed.
    void ForgetProjection()
    {
        m_planes.clear();
        m_keptLength.Forget();
    }

    // Lists of this many points or more are projected on a worker thread
    // (when the server can hand out a projector): until that is done the
    // item draws and hits without them. With a projection notice (the
    // view's) the notice is told when a projection is done, so that the view
    // paints again then; without one the item reports its drawing incomplete.
    static constexpr std::size_t WorkerProjectionMinimum = 20'000;
    // The worker's copy of a list's positions is made at most this many
    // points per drawing: copying a million points at once held the
    // window's thread for some 30 ms of CPU in page faults and cache misses
    // (the points lie far apart in memory). Until the copy is whole and
    // projected the list is left out, as while the worker projects.
    static constexpr std::size_t ProjectionCopyStep = std::size_t{1} << 17;
    // True while a list of the item waits for its projection.
    bool IsProjectionPending() const;
    void SetProjectionNotice(std::shared_ptr<ProjectionArrivalNotice> notice) { m_projectionNotice = std::move(notice); }

protected:
    // Around the drawing of the item's lists. With incomplete set the caller
    // takes an unfinished drawing: long lists go to the worker, and End sets
    // *incomplete while any is still under way. Without it (printing) Begin
    // waits for the worker and every list is projected at once.
    void BeginListDrawing(const bool* incomplete);
    void EndListDrawing(bool* incomplete);

public:

protected:
    // True when ProjectPoint gives every point exactly one pixel, the
    // server's GeoToPixelPt of its position (NoPixel when refused): such an
    // item keeps its points' plane coordinates between paints.
    virtual bool ProjectsPlainly() const { return false; }
    // The pixel of every point at its own position, one per point (NoPixel
    // where the server cannot show it), from the kept plane coordinates when
    // the server has a plane, whatever ProjectsPlainly answers: an item whose
    // edit replaces a few points draws the others from these.
    void PlainPixels(IMapServer* server, const Wpts& points, std::vector<Point>& pixels);
    // The pixel of one position, as the server's GeoToPixelPt gives it: from
    // plane coordinates kept while the position and the plane stay the same.
    bool KeptPositionPixel(IMapServer* server, double longitude, double latitude, Point* pixel);
    // The length of the item's lists for its caption, kept until its points
    // change (see KeptWayLength); false while a long way is still summed.
    bool KeptLength(const std::vector<const Wpts*>& lists, bool joined, GeodesyMethod method, double* length) const
    {
        return m_keptLength.Find(lists, joined, method, length);
    }

private:
    // Plane coordinates of one point list, x then y per point (a NaN x for a
    // point the server cannot show), the points' symbols, and the pixels of
    // every point for the view they were last converted for.
    struct PlanePoints {
        std::uint64_t planeId = 0;
        std::size_t count = 0;
        const Waypoint* first = nullptr;
        const Waypoint* last = nullptr;
        std::vector<double> xy;
        std::vector<std::int16_t> symbols;
        bool pixelsValid = false;
        MapPlaneTransform pixelsFor;
        std::vector<Point> pixels;
        std::shared_ptr<PlaneProjectionJob> job; // the projection on the worker, until taken
        // A long list's positions for the worker, copied a step per drawing
        // (longitude then latitude per point); the job starts once all are,
        // with the projector made when the copy began (a copy of the item
        // makes its own then).
        struct Projector {
            Projector() = default;
            Projector(const Projector&) {}
            Projector& operator=(const Projector&)
            {
                held.reset();
                return *this;
            }
            Projector(Projector&&) = default;
            Projector& operator=(Projector&&) = default;
            std::unique_ptr<IPlaneProjector> held;
        };
        bool copying = false;
        int roomWaits = 0; // drawings in a row that waited for the copy's room
        Projector projector;
        std::vector<double> lonLat;
    };
    // Copies the next points of the list into the plane's copy, within what
    // this drawing may still copy; starts the job once the copy is whole.
    void CopyForProjection(IMapServer* server, PlanePoints& plane, const Wpts& points);

    // The list's plane coordinates and their pixels in the server's current
    // view: projected anew when the plane or the list's size or ends changed
    // (a long list on the worker: no pixels until it is done), converted anew
    // when the view changed. Null when the server has no plane or the item
    // does not project plainly.
    const PlanePoints* PlanePixels(IMapServer* server, const Wpts& points);
    // The same for any item.
    const PlanePoints* KeptPlanePixels(IMapServer* server, const Wpts& points);

    // What KeptPositionPixel keeps: the plane coordinates of one position
    // (shown false where the server refuses it).
    struct PlanePosition {
        std::uint64_t planeId = 0;
        double longitude = 0.0;
        double latitude = 0.0;
        bool shown = false;
        double x = 0.0;
        double y = 0.0;
    };

    std::unordered_map<const Wpts*, PlanePoints> m_planes;
    PlanePosition m_position;
    bool m_deferProjection = false;
    bool m_listLeftOut = false; // this drawing drew a list without its points
    bool m_roomAwaited = false; // a copy of this drawing waits for its room
    std::size_t m_copyBudget = 0; // the points this drawing may still copy for the worker
    bool m_finishProjection = false; // this drawing must be finished (printing)
    std::shared_ptr<ProjectionArrivalNotice> m_projectionNotice;
    mutable KeptWayLength m_keptLength;
};

// Drops the pixels between two that lie, with their neighbours, beyond the
// same edge of the rectangle: what is left draws the same inside it. The
// first and last pixel and every NoPixel (a break) stay.
void CullPixelPath(std::vector<Point>& pixels, const Rect& keep);
// Drops consecutive duplicates; one NoPixel stands for several.
void DropRepeatedPixels(std::vector<Point>& pixels);
// Drops a pixel that shares an edge with the last kept one: the line through
// what is left covers the same pixels, give or take one. The first and last pixel of every run, and every NoPixel, stay.
void MergeNearPixels(std::vector<Point>& pixels);

// The light green of the selection halo.
inline constexpr COLORREF MapItemHaloColour = 0x7FFF7F;

// An item's drawing colour: its own, else the document's default, else blue.
inline COLORREF ResolveItemColour(COLORREF own, COLORREF documentDefault)
{
    if (own != DefaultItemColour)
        return own;
    if (documentDefault != DefaultItemColour)
        return documentDefault;
    return 0xFF0000;
}

// Longitude and latitude of the point; false without a point.
inline bool GetPointPosition(const Waypoint* point, double position[2])
{
    if (point == nullptr)
        return false;
    position[0] = point->lon;
    position[1] = point->lat;
    return true;
}

// Positions of a label around its anchor: 0 up-left, 1 above, 2 up-right,
// 3 left, 4 centred, 5 right, 6 down-left, 7 below, 8 down-right.
struct PathLabelGeometry {
    int position = 0;
    Rect bounds;
    Rect frame;
    Rect text;
};

// A framed text label with a pointer towards its anchor.
struct PathLabel {
    Rect anchor;
    std::wstring text;
    COLORREF colour = 0;
    int frameWidth = 1;
    bool link = false;
    int gap = 4;
    int margin = 3;

    void Layout(QPainter* painter, int position, PathLabelGeometry* geometry) const;
    bool Draw(QPainter* painter, const PathLabelGeometry* geometry) const;
};

// Places the label at the first of its positions that overlaps none of the
// placed rectangles and lies inside the client rectangle (when given).
void PlacePathLabel(const PathLabel& label, QPainter* painter, int preferred, const Rect* client,
                    const LabelRectList* placed, PathLabelGeometry* geometry);

// The name label of a path at its first pixel inside the client rectangle,
// placed among the labels of this paint. Its bounds go to labelRect (left
// empty when there is no label). True when a label was drawn.
bool DrawPathNameLabel(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                       const std::wstring& name, COLORREF colour, bool selected, const LabelRectList* placed,
                       Rect* labelRect);

// The label position on the side of p where its neighbours are not.
int LabelDirection(const Point& p, const Point* first, const Point* end);

// Chevrons every 175 pixels along the polyline, with the current pen and brush.
// The polyline breaks at NoPixel entries, as DrawPointList breaks the line.
bool DrawDirectionArrows(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing);
bool DrawArrowhead(QPainter* painter, double x, double y, double sine, double cosine);
// Dots every 10 pixels along the polyline, with the current pen and brush;
// breaks at NoPixel entries.
bool DrawDottedPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing);

bool HitWaypoint(IMapServer* server, const Waypoint* point, Point pt, int radius);
// pt lies within radius of a shown pixel or of the line between two
// consecutive shown pixels (the line as DrawPointList draws it).
bool HitPixelPath(const Point* pixels, std::size_t n, Point pt, int radius);

// The pen position that continuing paths start from. A painter without one
// (or another painter than the last one moved) has none: paths then start at
// their own first pixel.
void MapPathMoveTo(QPainter* painter, Point p);
bool MapPathCurrentPosition(const QPainter* painter, Point* p);
void MapPathForgetPosition();

// Whether the painter draws on a printer.
bool IsPrinting(const QPainter* painter);
