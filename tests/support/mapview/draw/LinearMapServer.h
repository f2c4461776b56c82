#pragma once

#include "mapview/core/IMapServer.h"
#include "platform/core/Colour.h"

#include <functional>
#include <string>

// A map server whose pixels are a plain linear function of the position:
// x = originX + scaleX * longitude, y = originY + scaleY * latitude. By default
// the middle of the client rectangle given at construction is (0, 0) and one
// pixel is 1/128 degree, north up: every whole pixel is an exact position, so
// tests know every pixel exactly (LongitudeAt, LatitudeAt).
// Drawing fills the client rectangle with one colour. Tests can make it report
// an unfinished picture, fail or run out of memory, and count the draws.
class LinearMapServer : public IMapServer {
public:
    explicit LinearMapServer(const Rect& client = Rect{0, 0, 800, 500});

    // The position of a pixel column or row.
    double LongitudeAt(double x) const { return (x - m_originX) / m_scaleX; }
    double LatitudeAt(double y) const { return (y - m_originY) / m_scaleY; }
    // Both conversions fail while cleared.
    void SetConvertible(bool convertible) { m_convertible = convertible; }

    void SetLinear(double originX, double originY, double scaleX, double scaleY);
    void SetBackground(COLORREF colour) { m_background = colour; }
    // Every draw reports an unfinished picture while set.
    void SetIncomplete(bool incomplete) { m_incomplete = incomplete; }
    // The result of Draw (nothing is drawn when false).
    void SetDrawResult(bool result) { m_drawResult = result; }
    // Draw throws std::bad_alloc while set.
    void SetOutOfMemory(bool outOfMemory) { m_outOfMemory = outOfMemory; }
    int GetDrawCount() const { return m_drawCount; }
    // Answers Route (on whatever thread calls it); without one Route answers
    // NoRouting. A script that waits should poll the callback.
    std::function<RouteResult(const double from[2], const double to[2], RouteContinueCallback callback, void* user)>
        routeScript;

    const std::wstring& GetTypeId() const override;
    void Close() override {}
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point& clientPoint, std::wstring& text) override;
    bool SetCenter(double longitude, double latitude) override;
    bool GetCenter(double* longitude, double* latitude) const override;
    bool MoveTo(double longitude, double latitude) override;
    void SetClientRect(const Rect& rect) override { m_client = rect; }
    const Rect& GetClientRect() const override { return m_client; }
    bool ZoomToRect(const Rect& rect) override;
    bool SetZoomFactor(double factor) override;
    double GetZoomFactor() const override { return 1.0; }
    double GetMaxZoomFactor() const override { return 1.0; }
    double GetMinZoomFactor() const override { return 1.0; }
    bool SetScale(int scale, double factor) override;
    int GetScale() const override { return m_scale; }
    void SetScaleValue(int scale) { m_scale = scale; }
    bool GetNextScale(int scale, bool up, int* next) const override;
    bool GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const override;
    bool SetViewState(const MapViewState& state) override;
    bool GetViewState(MapViewState& state) const override;
    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override;
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override;
    void Refresh() override {}
    bool Draw(QPainter* painter, bool* incomplete) override;
    bool ScrollBy(int dx, int dy) override;
    bool CanExportBitmap() const override { return false; }
    void BeginPixelAccess() override {}
    bool GetImageRect(Rect* rect) const override;
    bool GetVisibleImageRect(Rect* rect) const override;
    int GetPalette(std::uint32_t* entries, int capacity) override;
    bool GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index) override;
    bool GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour) override;
    void EndPixelAccess() override {}
    int GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines) override;
    bool ShowSheet(const Top50Header* sheet) override;
    RouteResult Route(const double from[2], const double to[2], IPathProfile* profile,
                      RouteContinueCallback callback, void* user) override;

private:
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_scaleX = 128.0;
    double m_scaleY = -128.0;
    bool m_convertible = true;
    Rect m_client{};
    int m_scale = 50000;
    COLORREF m_background = 0xE0E0E0;
    bool m_incomplete = false;
    bool m_drawResult = true;
    bool m_outOfMemory = false;
    int m_drawCount = 0;
};
