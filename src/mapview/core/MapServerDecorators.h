#pragma once

#include "mapview/core/IMapServer.h"

// Two servers that wrap another one instead of drawing a map of their own.
// Neither owns the wrapped server.

// Forwards everything to the current server, except that pixel-to-position
// conversions go through a snapping callback, so that a mouse position can
// snap to a nearby target. The owner installs the callback once and points the
// decorator at its current server whenever that changes.
//
// Without an inner server every operation answers false, 0 or an empty value;
// without a callback PixelToGeo answers false.
class SnappingMapServer : public IMapServer {
public:
    // Expected to convert through the current server's PixelToGeo with the same
    // unbounded flag (returning false when that fails) and then replace the
    // position by a nearby snap target.
    using SnapCallback = bool (*)(double x, double y, double* longitude, double* latitude, bool unbounded,
                                  void* user);

    SnappingMapServer() = default;

    void SetSnapCallback(SnapCallback callback, void* user);
    void SetServer(IMapServer* server) { m_server = server; }
    IMapServer* GetServer() const { return m_server; }

    const std::wstring& GetTypeId() const override;
    void Close() override;
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point& clientPoint, std::wstring& text) override;
    bool SetCenter(double longitude, double latitude) override;
    bool GetCenter(double* longitude, double* latitude) const override;
    bool MoveTo(double longitude, double latitude) override;
    void SetClientRect(const Rect& rect) override;
    const Rect& GetClientRect() const override;
    bool ZoomToRect(const Rect& rect) override;
    bool SetZoomFactor(double factor) override;
    double GetZoomFactor() const override;
    double GetMaxZoomFactor() const override;
    double GetMinZoomFactor() const override;
    bool SetScale(int scale, double factor) override;
    int GetScale() const override;
    bool GetNextScale(int scale, bool up, int* next) const override;
    bool GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const override;
    bool SetViewState(const MapViewState& state) override;
    bool GetViewState(MapViewState& state) const override;
    // Through the snapping callback; the inner server is not asked directly.
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override;
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override;
    bool GetPlaneTransform(MapPlaneTransform* transform) const override;
    bool GeoToPlane(double longitude, double latitude, double* x, double* y) const override;
    std::unique_ptr<IPlaneProjector> MakePlaneProjector() const override;
    void Refresh() override;
    bool Draw(QPainter* painter, bool* incomplete) override;
    bool ScrollBy(int dx, int dy) override;
    bool CanExportBitmap() const override;
    void BeginPixelAccess() override;
    bool GetImageRect(Rect* rect) const override;
    bool GetVisibleImageRect(Rect* rect) const override;
    int GetPalette(std::uint32_t* entries, int capacity) override;
    bool GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index) override;
    bool GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour) override;
    void EndPixelAccess() override;
    int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines) override;
    bool ShowSheet(const Top50Header* sheet) override;
    RouteResult Route(const double from[2], const double to[2], IPathProfile* profile,
                      RouteContinueCallback callback, void* user) override;

private:
    IMapServer* m_server = nullptr;
    SnapCallback m_callback = nullptr;
    void* m_user = nullptr;
};

// Draws items and the scale bar of a printed page through the wrapped server:
// maps the page rectangle (in the page's logical coordinates) linearly onto the
// wrapped server's client rectangle, which the printing code has set to the
// page's map area in device pixels. Made for one page; changes nothing in the
// wrapped server.
class PrintMapServer : public MapServerWithoutRaster {
public:
    PrintMapServer(const Rect& pageRect, IMapServer* inner);

    const std::wstring& GetTypeId() const override;
    void Close() override;
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point& clientPoint, std::wstring& text) override;
    bool SetCenter(double, double) override { return false; }
    bool GetCenter(double* longitude, double* latitude) const override;
    bool MoveTo(double, double) override { return false; }
    void SetClientRect(const Rect&) override {}
    // The page rectangle.
    const Rect& GetClientRect() const override { return m_page; }
    bool ZoomToRect(const Rect&) override { return false; }
    bool SetZoomFactor(double) override { return false; }
    double GetZoomFactor() const override;
    double GetMaxZoomFactor() const override;
    double GetMinZoomFactor() const override;
    bool SetScale(int, double) override { return false; }
    int GetScale() const override;
    bool GetNextScale(int scale, bool up, int* next) const override;
    bool GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const override;
    bool SetViewState(const MapViewState&) override { return false; }
    bool GetViewState(MapViewState& state) const override;
    // Page point to inner client point, then the inner conversion. False when
    // the page rectangle has no width or height.
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override;
    // The inner conversion, then inner client point to page point. False when
    // the inner client rectangle has no width or height.
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override;
    void Refresh() override;
    bool Draw(QPainter*, bool*) override { return false; }
    bool ScrollBy(int, int) override { return false; }
    int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines) override;

private:
    IMapServer* m_inner;
    Rect m_page;
};
