#pragma once

#include "mapview/core/IMapServer.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Top50Cache;
class Top50Sheet;

// The raster map sheets of a folder as one map: the sheets grouped by scale,
// exactly one of them active and drawn at 0.2 to 5 sheet pixels per client
// pixel. With automatic switching on, moving the view activates the sheet of
// the same scale that covers most of the view there, and a place no sheet of
// that scale covers switches scale.
//
// The view-state word is the identity of the active sheet.
class Top50MapServer : public IMapServer {
public:
    static const std::wstring TypeId;
    static constexpr double MaxZoom = 5.0;
    static constexpr double MinZoom = 0.2;

    Top50MapServer();
    ~Top50MapServer() override;

    const std::wstring& GetTypeId() const override { return TypeId; }
    void Close() override;
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point&, std::wstring&) override { return false; }

    bool SetCenter(double longitude, double latitude) override;
    bool GetCenter(double* longitude, double* latitude) const override;
    bool MoveTo(double longitude, double latitude) override;

    void SetClientRect(const Rect& rect) override;
    const Rect& GetClientRect() const override { return client_; }

    bool ZoomToRect(const Rect& rect) override;
    bool SetZoomFactor(double factor) override;
    double GetZoomFactor() const override { return zoom_; }
    double GetMaxZoomFactor() const override { return MaxZoom; }
    double GetMinZoomFactor() const override { return MinZoom; }
    bool SetScale(int scale, double factor) override;
    int GetScale() const override { return scale_; }
    bool GetNextScale(int scale, bool up, int* next) const override;
    bool GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const override;

    bool SetViewState(const MapViewState& state) override;
    bool GetViewState(MapViewState& state) const override;

    bool PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const override;
    bool GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const override;

    void Refresh() override;
    bool Draw(QPainter* painter, bool* incomplete) override;
    bool ScrollBy(int dx, int dy) override;

    bool CanExportBitmap() const override { return true; }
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

    // Adds every map sheet below the folder, each cached with capacity
    // tiles; afterwards the first sheet is chosen when none is active.
    std::size_t LoadFolder(const std::wstring& folder, std::size_t capacity);
    // Refuses a sheet that is not open, not a map, or already loaded (the
    // same object or the same identity). The first 1:50,000 sheet becomes
    // active. An accepted sheet is moved from.
    bool AddSheet(std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity);
    bool RemoveSheet(const Top50Sheet* sheet);
    bool RemoveSheetFile(const std::wstring& path);
    bool ActivateSheet(const Top50Sheet* sheet);
    bool ActivateSheetFile(const std::wstring& path);
    const Top50Sheet* GetActiveSheet() const;
    bool SetCenterPixel(double x, double y);
    // Every loaded sheet, hidden ones too, scales ascending.
    std::size_t EnumSheets(std::vector<const Top50Sheet*>* sheets) const;
    // The visible sheets with a present tile at the position.
    std::size_t FindSheetsAt(double latitude, double longitude, std::vector<const Top50Sheet*>* sheets) const;
    bool IsSheetHidden(const Top50Sheet* sheet) const;
    void SetHiddenSheets(const std::set<std::uint64_t>& identities);
    // The text shown without an active sheet, in the colour (0xBBGGRR).
    void SetNoMapText(const std::wstring& text, std::uint32_t colour);
    void ChooseSheet();

    void SetTileGrid(bool on) { tileGrid_ = on; }
    bool GetTileGrid() const { return tileGrid_; }
    void SetAutoSwitch(bool on) { autoSwitch_ = on; }
    bool GetAutoSwitch() const { return autoSwitch_; }
    // The server routing is delegated to; not owned.
    void SetRoutingServer(IMapServer* server) { routing_ = server; }

    // Tiles fetched for drawing since construction (tests follow the redraws).
    std::size_t GetRenderedTileCount() const { return renderedTiles_; }

    // The sheet of the scale that covers most of a client rectangle centred
    // on the position at the zoom, and the position's pixel in it; null when
    // none covers it.
    const Top50Cache* FindBestSheet(const Rect& client, double longitude, double latitude, int scale,
                                    double zoom, double* x, double* y) const;

private:
    Top50Cache* Active() const { return active_; }
    void MakeActive(Top50Cache* cache);
    // Activates the cache at its middle pixel with its scale.
    void ActivateAtMiddle(Top50Cache* cache);
    Top50Cache* FindCache(const Top50Sheet* sheet) const;
    Top50Cache* FindCacheFile(const std::wstring& path) const;
    bool RemoveCache(Top50Cache* cache);
    void FallBack();
    bool Hidden(const Top50Cache& cache) const;

    // Renders the client rectangle part r around sheet pixel (cx, cy).
    void RenderRect(QPainter& painter, const Rect& r, double cx, double cy);
    // The tiles [c0, c1) x [r0, r1) of the active sheet as one picture.
    QImage AssembleTiles(int c0, int c1, int r0, int r1);
    void DrawTileGrid(QPainter& painter);
    void DrawNoMapText(QPainter& painter) const;
    void ClearCaches();

    std::map<int, std::vector<std::unique_ptr<Top50Cache>>> sheets_;
    double zoom_ = 1.0;
    int scale_ = 0;
    Top50Cache* active_ = nullptr;
    double lon_ = 0.0;
    double lat_ = 0.0;
    double px_ = 0.0;
    double py_ = 0.0;
    Rect client_;
    std::wstring noMapText_;
    std::uint32_t noMapColour_ = 0xFF000000;
    bool tileGrid_ = false;
    bool autoSwitch_ = true;
    std::set<std::uint64_t> hidden_;
    IMapServer* routing_ = nullptr;

    struct Frame {
        const Top50Cache* sheet = nullptr;
        double zoom = 0.0;
        double cx = 0.0;
        double cy = 0.0;
        Rect rect;
        Rect client;
        QImage picture;
    };
    Frame frame_;
    std::size_t renderedTiles_ = 0;
};
