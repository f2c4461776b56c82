#pragma once

#include "mapview/core/IMapServer.h"
#include "mapview/core/Outline.h"
#include "platform/core/Colour.h"

#include <QPoint>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

struct PJconsts;
struct pj_ctx;

// The built-in world map: a cartographic projection made by PROJ from an init
// text, a longitude/latitude range that may reach over several 360-degree
// copies of the world, a ladder of 13 scale steps, a zoom factor, outline
// layers (the coastlines) drawn as polylines, and a 30-degree graticule.
//
// Each server owns its projection and its own PROJ context, so servers on
// different threads share no PROJ state. Used on one thread at a time.
// The longitude and latitude range a projection shows, and the whole world
// copies it reaches west and east of -180..180.
struct ProjPlaneRange {
    double lonMin = -180.0;
    double lonMax = 180.0;
    double latMin = -90.0;
    double latMax = 90.0;
    int westCopies = 0;
    int eastCopies = 0;
};

class ProjMapServer : public MapServerWithoutRaster {
public:
    static constexpr const wchar_t* TypeId = L"cbc6bb23-034d-4bf8-9d0c-d25a586c3cb1";
    static constexpr const wchar_t* DefaultProjection = L"+proj=eqc +ellps=WGS84 +over +lat_0=0 +lon_0=-90";
    static constexpr COLORREF GraticuleColour = 0xBFBFBF;

    // One outline source drawn between two metres-per-pixel values (inclusive).
    struct OutlineLayer {
        std::unique_ptr<Outline> source;
        double smallestMetresPerPixel = 0.0;
        double largestMetresPerPixel = 0.0;
        COLORREF colour = 0;
    };

    // Scale 1:50,000,000, zoom factor 3, centre 0/0, the default projection
    // over the whole world, outlines and graticule shown.
    ProjMapServer();
    ~ProjMapServer() override;
    ProjMapServer(const ProjMapServer&) = delete;
    ProjMapServer& operator=(const ProjMapServer&) = delete;

    // Makes the projection from the init text (null: the default text) and
    // sets the range. The centre stays where the new projection can show it;
    // else it moves to the nearest position of the range, the projection's
    // origin, the middle of the range or the position in the middle pixel,
    // the first of them that can be shown. False, with the previous
    // projection, range and centre kept, when PROJ refuses the text or offers
    // only one direction, when a range value is not finite (longitudes: beyond
    // +-1e9 degrees), or when none of those centres can be shown.
    bool SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin, double latMax);

    // Appends a layer; the server owns the source.
    void AddOutlineLayer(std::unique_ptr<Outline> source, double smallestMetresPerPixel,
                         double largestMetresPerPixel, COLORREF colour);
    void ClearOutlineLayers();

    void SetOutlinesShown(bool shown) { m_outlinesShown = shown; }
    bool AreOutlinesShown() const { return m_outlinesShown; }
    void SetGraticuleShown(bool shown) { m_graticuleShown = shown; }
    bool IsGraticuleShown() const { return m_graticuleShown; }

    // Zooms and centres so that what Draw would draw fills about 90% of the
    // client rectangle (at most 10 rounds). False when nothing is drawn, a
    // conversion fails or the needed zoom factor is refused; a refused factor
    // leaves the previous one in force.
    bool ZoomToOutlines();

    // Position (degrees) to projected metres and back, with the range rules
    // (a coordinate that is not finite is refused):
    // longitudes beyond the range are moved by whole world copies, positions
    // outside the range or PROJ's domain give false. Inverse folds latitudes
    // beyond the poles and wraps longitudes into -180..180.
    bool Forward(double longitude, double latitude, double* x, double* y) const;
    ProjPlaneRange GetRange() const;
    bool Inverse(double x, double y, double* longitude, double* latitude) const;

    // Brings a factor outside 1..10 back into that span by moving to another
    // scale step of the ladder, where one fits (see the scale table).
    void NormalizeZoom(double* factor, int* scale) const;

    // The area covered by the last Draw: left/top the smallest and right/
    // bottom the largest pixel coordinates drawn or measured.
    const Rect& GetDrawnExtent() const { return m_drawnExtent; }
    int GetWestCopies() const { return m_westCopies; }
    int GetEastCopies() const { return m_eastCopies; }

    // IMapServer
    const std::wstring& GetTypeId() const override;
    void Close() override {}
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point&, std::wstring&) override { return false; }
    bool SetCenter(double longitude, double latitude) override;
    bool GetCenter(double* longitude, double* latitude) const override;
    bool MoveTo(double longitude, double latitude) override { return SetCenter(longitude, latitude); }
    void SetClientRect(const Rect& rect) override { m_clientRect = rect; }
    const Rect& GetClientRect() const override { return m_clientRect; }
    bool ZoomToRect(const Rect& rect) override;
    bool SetZoomFactor(double factor) override;
    double GetZoomFactor() const override { return m_zoomFactor; }
    double GetMaxZoomFactor() const override { return 100.0; }
    double GetMinZoomFactor() const override { return 0.1; }
    bool SetScale(int scale, double factor) override;
    int GetScale() const override { return m_scale; }
    bool GetNextScale(int scale, bool up, int* next) const override;
    bool GetNextScaleAt(double, double, int scale, bool up, int* next) const override
    {
        return GetNextScale(scale, up, next);
    }
    bool SetViewState(const MapViewState& state) override;
    bool GetViewState(MapViewState& state) const override;
    // Inverse of the pixel's plane point. Where Inverse refuses it (PROJ's
    // inverse fails or answers beyond a pole or the range's edge, as it does
    // at the edges of some projections), the position is solved with Forward
    // instead; and a point less than a pixel across and down beyond the map's
    // edge gives the nearest position on the edge: the pixel an item is drawn
    // at (its position's pixel truncated) may lie that far beyond the pole or
    // the date line it stands on, and a click there must still be on the map.
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override;
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override;
    // The plane is the projection's metres; a new projection is a new plane.
    bool GetPlaneTransform(MapPlaneTransform* transform) const override;
    bool GeoToPlane(double longitude, double latitude, double* x, double* y) const override;
    std::unique_ptr<IPlaneProjector> MakePlaneProjector() const override;
    void Refresh() override {}
    // Draws outlines and graticule; with a null painter it only measures the
    // drawn extent. Never incomplete.
    bool Draw(QPainter* painter, bool* incomplete) override;
    bool ScrollBy(int dx, int dy) override;

private:
    static constexpr std::size_t BufferSize = 1024;

    double MetresPerPixelX() const { return m_zoomFactor / 1000.0 / m_pixelsPerMmX * m_scale; }
    double MetresPerPixelY() const { return m_zoomFactor / 1000.0 / m_pixelsPerMmY * m_scale; }

    // Finds a centre the current projection shows (see SetProjection).
    bool PlaceCentre();
    // The position of the range whose Forward lies nearest the plane point,
    // sought from the start position by Newton steps on Forward, and how many
    // pixels across and down its Forward lies from the point. False when
    // Forward refuses the start.
    bool SolvePlanePoint(double x, double y, double longitude, double latitude, double* solvedLongitude,
                         double* solvedLatitude, double* pixelsAcross, double* pixelsDown) const;

    // Polyline collection into the fixed point buffer: appends a pixel to
    // the polyline; null breaks it there.
    void AddPolylinePixel(QPainter* painter, const Point* pixel);
    // The plane coordinates of a layer's points in one world copy (x, y; a
    // NaN x where the line breaks), made once per plane.
    const std::vector<double>& OutlinePlane(std::size_t layer, int copy);
    // The graticule's lines in plane coordinates (x, y; a NaN x where a point
    // is not shown), each line ending at its entry of lineEnds, made once per plane.
    struct GraticulePlane {
        std::uint64_t planeId = 0;
        std::vector<double> xy;
        std::vector<std::size_t> lineEnds;
    };
    const GraticulePlane& KeptGraticule();
    void FlushPolyline(QPainter* painter);
    void DrawOutlines(QPainter* painter);
    void DrawGraticule(QPainter* painter);

    Rect m_clientRect;
    int m_scale = 50000000;
    double m_zoomFactor = 3.0;
    double m_pixelsPerMmX = 3.0;
    double m_pixelsPerMmY = 3.0;
    double m_centerLon = 0.0;
    double m_centerLat = 0.0;
    double m_centerX = 0.0; // projection of the centre, metres
    double m_centerY = 0.0;
    pj_ctx* m_context = nullptr;
    PJconsts* m_projection = nullptr;
    std::uint64_t m_planeId = 0;
    std::wstring m_initText;
    std::wstring m_description; // first line of PROJ's description of the projection kind
    double m_lonMin = -180.0;
    double m_lonMax = 180.0;
    double m_latMin = -90.0;
    double m_latMax = 90.0;
    bool m_outlinesShown = true;
    bool m_graticuleShown = true;
    std::array<QPoint, BufferSize> m_points;
    std::size_t m_pointCount = 0;
    Rect m_drawnExtent;
    int m_westCopies = 0;
    int m_eastCopies = 0;
    std::vector<OutlineLayer> m_layers;
    // What OutlinePlane keeps, by layer and world copy, for plane m_outlinePlaneId.
    std::map<std::pair<std::size_t, int>, std::vector<double>> m_outlinePlane;
    std::uint64_t m_outlinePlaneId = 0;
    GraticulePlane m_graticule;
};
