#pragma once

#include "mapview/core/MapInfo.h"
#include "mapview/core/MapPlane.h"
#include "mapview/core/MapViewState.h"
#include "garmintools/router/RouteOffer.h"
#include "platform/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class Sheetline;
class Top50Header;

// A map source as every window, item and tool sees it.
//
// A server owns a view: a geographic centre, a scale step, a zoom factor and
// the client rectangle of the window it draws into. It draws that view,
// converts between client pixels and positions, offers its ladder of scale
// steps and saves and restores its view.
//
// Positions are degrees, longitude first in every operation except Route,
// whose positions are latitude first. The unbounded flag of the four
// pixel/position conversions lets a server with a bounded map (a raster image)
// refuse positions outside it when false; true converts anyway.
//
// A false result leaves the server's state unchanged unless stated.
// Everything runs on the user-interface thread except Route, which workers
// call while the user-interface thread goes on drawing with the same server.
class IMapServer {
public:
    virtual ~IMapServer() = default;

    // The class's constant type identifier (decorators give the wrapped one's).
    virtual const std::wstring& GetTypeId() const = 0;
    // Unloads the map data; the server stays usable.
    virtual void Close() = 0;
    // Display name; false when no map is loaded.
    virtual bool GetName(std::wstring& name) const = 0;
    // Fills the record for the Map Info command; false when no map is loaded.
    virtual bool GetInfo(MapInfo& info) const = 0;
    // Text about the map objects at the point for the map tip; false when none.
    virtual bool GetToolTip(const Point& clientPoint, std::wstring& text) = 0;

    // Makes the position the centre; false when it cannot be shown.
    virtual bool SetCenter(double longitude, double latitude) = 0;
    // The current centre; false when no map is loaded.
    virtual bool GetCenter(double* longitude, double* latitude) const = 0;
    // As SetCenter; a server with several maps may switch to one covering the position.
    virtual bool MoveTo(double longitude, double latitude) = 0;

    // The rectangle, in client pixels, the server draws into; the centre stays
    // at its middle.
    virtual void SetClientRect(const Rect& rect) = 0;
    virtual const Rect& GetClientRect() const = 0;

    // Makes the pixel rectangle fill the client rectangle: its middle becomes
    // the centre and the zoom changes by the ratio of the two rectangles; a
    // rectangle given right to left zooms out by that ratio instead.
    virtual bool ZoomToRect(const Rect& rect) = 0;
    // Sets the zoom factor (the server may move to another scale step instead);
    // false when the result lies outside its limits.
    virtual bool SetZoomFactor(double factor) = 0;
    virtual double GetZoomFactor() const = 0;
    virtual double GetMaxZoomFactor() const = 0;
    virtual double GetMinZoomFactor() const = 0;
    // Scale step and zoom factor together; false (scale kept) when refused.
    virtual bool SetScale(int scale, double factor) = 0;
    virtual int GetScale() const = 0;
    // The next scale step strictly above (up: larger denominator, zooming out)
    // or strictly below the given scale; false when there is none. next may be null.
    virtual bool GetNextScale(int scale, bool up, int* next) const = 0;
    // As GetNextScale, restricted to the steps available at the position.
    virtual bool GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const = 0;

    // Restores a saved view; when refused the previous view stays.
    virtual bool SetViewState(const MapViewState& state) = 0;
    virtual bool GetViewState(MapViewState& state) const = 0;
    // False while the view still waits to be placed (a map opened before
    // the view had a size): its position is nobody's choice and is not
    // worth keeping for the next start.
    virtual bool IsViewPlaced() const { return true; }

    // Client pixel to position; false outside the map.
    virtual bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const = 0;
    // PixelToGeo of the point's coordinates.
    virtual bool PixelToGeoPt(const Point& point, double* longitude, double* latitude, bool unbounded) const;
    // Position to client pixel; false when the position cannot be shown.
    virtual bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const = 0;
    // GeoToPixel with both coordinates truncated toward zero; false for a
    // position that is not finite.
    virtual bool GeoToPixelPt(double longitude, double latitude, Point* point, bool unbounded) const;

    // Servers that convert positions to pixels through a plane (see
    // MapPlaneTransform) describe its second step for the current view; false
    // (the default) when the server converts directly.
    virtual bool GetPlaneTransform(MapPlaneTransform* transform) const;
    // The first step: a position to plane coordinates. GeoToPixel of a
    // position equals the transform of these coordinates, and the refusals
    // are GeoToPixel's. False for servers without a plane.
    virtual bool GeoToPlane(double longitude, double latitude, double* x, double* y) const;
    // A projector onto the current plane for another thread; null (the
    // default) when the server has no plane or cannot hand one out.
    virtual std::unique_ptr<IPlaneProjector> MakePlaneProjector() const;

    // Forgets cached rendering so that the next draw renders anew.
    virtual void Refresh() = 0;
    // Draws the whole client rectangle. A server that renders on a thread of
    // its own may return before the picture is finished and then sets
    // *incomplete; with a null incomplete pointer (printing) the picture is
    // finished before the call returns. False when nothing could be drawn.
    virtual bool Draw(QPainter* painter, bool* incomplete) = 0;
    // Moves the centre by a pixel offset (positive dx east, positive dy south).
    virtual bool ScrollBy(int dx, int dy) = 0;

    // Raster access for the bitmap export.
    virtual bool CanExportBitmap() const = 0;
    virtual void BeginPixelAccess() = 0;
    // (0, 0, width, height) of the whole raster image in image pixels.
    virtual bool GetImageRect(Rect* rect) const = 0;
    // The part of the raster image shown in the client rectangle, clipped to the image.
    virtual bool GetVisibleImageRect(Rect* rect) const = 0;
    // Number of palette entries (0 for true colour or no raster); copies at
    // most capacity entries (bytes blue, green, red, 0) when entries is not null.
    virtual int GetPalette(std::uint32_t* entries, int capacity) = 0;
    virtual bool GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index) = 0;
    virtual bool GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour) = 0;
    virtual void EndPixelAccess() = 0;

    // Appends a new outline for every loaded map sheet; returns how many.
    virtual int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines) = 0;
    // Shows that sheet and centres on its middle; true when it is (already) shown.
    virtual bool ShowSheet(const Top50Header* sheet) = 0;

    // A route between two (latitude, longitude) positions. Blocks until the
    // route is computed or cancelled (callback returning false); must not
    // disturb the view or the drawing of the server.
    virtual RouteResult Route(const double from[2], const double to[2], IPathProfile* profile,
                              RouteContinueCallback callback, void* user) = 0;
};

// A map server without a raster image, map sheets or routing: those
// operations answer "none" here, so such servers only implement the rest.
class MapServerWithoutRaster : public IMapServer {
public:
    bool CanExportBitmap() const override { return false; }
    void BeginPixelAccess() override {}
    bool GetImageRect(Rect*) const override { return false; }
    bool GetVisibleImageRect(Rect*) const override { return false; }
    int GetPalette(std::uint32_t*, int) override { return 0; }
    bool GetPixelIndex(unsigned, unsigned, std::uint8_t*) override { return false; }
    bool GetPixelColor(unsigned, unsigned, std::uint32_t*) override { return false; }
    void EndPixelAccess() override {}
    int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>&) override { return 0; }
    bool ShowSheet(const Top50Header*) override { return false; }
    RouteResult Route(const double[2], const double[2], IPathProfile*, RouteContinueCallback, void*) override
    {
        return RouteResult(RouteStatus::NoRouting);
    }
};

