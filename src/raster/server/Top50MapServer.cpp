/*
 * Shows many raster sheets, grouped by scale number, as one map with a single active sheet, a
 * centre and a zoom in sheet pixels per client pixel. MoveTo, SetClientRect, SetZoomFactor and
 * ScrollBy go through SetCenter, which, with automatic switching on or nothing active, asks
 * FindBestSheet for the sheet covering the largest part of the view. The centre is held twice, as
 * lon_/lat_ and as px_/py_ in pixels of the active sheet, so px_/py_ must be set anew whenever the
 * sheet changes. active_ and frame_ point to caches owned by sheets_ and must be cleared before
 * such a cache is destroyed.
 */
#include "raster/server/Top50MapServer.h"

#include "geo/base/TextConvert.h"
#include "raster/format/Top50Cache.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Scan.h"
#include "raster/format/Top50Sheet.h"
#include "raster/server/Top50MapSheetline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const std::wstring Top50MapServer::TypeId = L"12b3a1e1-8819-4ea3-8ddb-1642e2dc372e";

namespace {

const Top50HeaderRecord& Record(const Top50Cache& cache)
{
    return cache.GetSheet()->GetRecord();
}

int SheetWidth(const Top50Cache& cache)
{
    const Top50HeaderRecord& r = Record(cache);
    return static_cast<int>(r.tilesAcross) * r.tileWidth;
}

int SheetHeight(const Top50Cache& cache)
{
    const Top50HeaderRecord& r = Record(cache);
    return static_cast<int>(r.tilesDown) * r.tileHeight;
}

// Pixels of the window that lie on present tiles, counted tile by tile.
long long Coverage(const Top50Sheet& sheet, int left, int top, int width, int height)
{
    // The window is in sheet pixels and may reach past the sheet on any side. With tiles 100 wide,
    // left = -50 and width = 200 give right = 150 and columns 0 and 1, which add 100 and 50 pixels
    // of width; the 50 pixels left of the sheet count for nothing.
    const Top50HeaderRecord& r = sheet.GetRecord();
    const int tw = r.tileWidth;
    const int th = r.tileHeight;
    const int right = left + width;
    const int bottom = top + height;
    const int c0 = std::max(0, left < 0 ? 0 : left / tw);
    const int r0 = std::max(0, top < 0 ? 0 : top / th);
    // The last pixel inside the window is right - 1, so a window ending exactly on a tile border
    // does not take in the next tile: right = 200 with tiles of 100 gives 199 / 100 + 1 = 2,
    // columns 0 and 1.
    const int c1 = std::min(static_cast<int>(r.tilesAcross), right <= 0 ? 0 : (right - 1) / tw + 1);
    const int r1 = std::min(static_cast<int>(r.tilesDown), bottom <= 0 ? 0 : (bottom - 1) / th + 1);
    long long covered = 0;
    for (int row = r0; row < r1; ++row)
        for (int column = c0; column < c1; ++column) {
            if (!sheet.IsTilePresent(column, row))
                continue;
            const long long w = std::min(right, (column + 1) * tw) - std::max(left, column * tw);
            const long long h = std::min(bottom, (row + 1) * th) - std::max(top, row * th);
            if (w > 0 && h > 0)
                covered += w * h;
        }
    return covered;
}

} // namespace

Top50MapServer::Top50MapServer() = default;

Top50MapServer::~Top50MapServer()
{
    Close();
}

void Top50MapServer::Close()
{
    // The raw pointers go first, then the caches they point to. Hidden identities, the switching
    // mode, the no-map text and the routing server are settings and outlive a Close.
    active_ = nullptr;
    frame_ = Frame();
    sheets_.clear();
    zoom_ = 1.0;
    scale_ = 0;
    lon_ = lat_ = px_ = py_ = 0.0;
    client_ = Rect();
}

bool Top50MapServer::GetName(std::wstring& name) const
{
    if (!active_)
        return false;
    const Top50HeaderRecord& r = Record(*active_);
    // The name may fill its whole field without a terminating zero, so the length is bounded by
    // the field size.
    name = AnsiToWideString(std::string_view(r.name, strnlen(r.name, sizeof r.name)));
    return true;
}

bool Top50MapServer::GetInfo(MapInfo& info) const
{
    if (!active_)
        return false;
    GetName(info.name);
    info.path = active_->GetSheet()->GetPath();
    info.width = SheetWidth(*active_);
    info.height = SheetHeight(*active_);
    info.scale = Record(*active_).scale;
    info.bitsPerPixel = static_cast<int>(Record(*active_).bitsPerPixel);
    return true;
}

bool Top50MapServer::Hidden(const Top50Cache& cache) const
{
    return hidden_.count(cache.GetSheet()->GetIdentity()) != 0;
}

// Writes x and y only when a candidate is accepted, so they always belong to the returned sheet
// and stay untouched when the result is null. Hidden sheets and sheets whose header rejects the
// position are passed over.
const Top50Cache* Top50MapServer::FindBestSheet(const Rect& client, double longitude, double latitude, int scale,
                                                double zoom, double* x, double* y) const
{
    const auto list = sheets_.find(scale);
    if (list == sheets_.end())
        return nullptr;
    const Top50Cache* best = nullptr;
    long long bestCoverage = -1;
    for (const auto& cache : list->second) {
        if (Hidden(*cache))
            continue;
        double px = 0.0;
        double py = 0.0;
        if (!cache->GetSheet()->GetHeader().GeoToPixel(longitude, latitude, px, py, false))
            continue;
        // Without a client rectangle there is no area to compare, so the first visible sheet that
        // contains the position wins.
        if (client.IsEmpty()) {
            *x = px;
            *y = py;
            return cache.get();
        }
        // Zoom is sheet pixels per client pixel: a client 400 wide at zoom 2 looks at 800 sheet
        // pixels, centred on the position.
        const int width = static_cast<int>(client.Width() * zoom);
        const int height = static_cast<int>(client.Height() * zoom);
        const long long covered = Coverage(*cache->GetSheet(), static_cast<int>(px - width / 2),
                                           static_cast<int>(py - height / 2), width, height);
        // A sheet with no present tile in the window is no candidate, except the active one, which
        // can stay when nothing better exists. That is why bestCoverage starts at -1 and not at 0.
        if (covered == 0 && cache.get() != active_)
            continue;
        // On equal coverage the active sheet wins whatever its place in the list, so the view does
        // not flip between overlapping sheets. Among other equals the first one loaded stays.
        if (covered > bestCoverage || (covered == bestCoverage && cache.get() == active_)) {
            best = cache.get();
            bestCoverage = covered;
            *x = px;
            *y = py;
        }
    }
    return best;
}

// Changes only the pointer. The caller has to set px_ and py_ straight afterwards, as the old
// values are pixels of the previous sheet.
void Top50MapServer::MakeActive(Top50Cache* cache)
{
    active_ = cache;
}

// Unlike SetCenter this moves the view to the sheet instead of finding a sheet for the view, and
// it takes over the sheet's scale. The zoom is kept.
void Top50MapServer::ActivateAtMiddle(Top50Cache* cache)
{
    active_ = cache;
    scale_ = Record(*cache).scale;
    px_ = SheetWidth(*cache) / 2;
    py_ = SheetHeight(*cache) / 2;
    double longitude = 0.0;
    double latitude = 0.0;
    // If the middle pixel has no geographic position, the old longitude and latitude remain while
    // the pixel centre is already that of the new sheet.
    if (cache->GetSheet()->GetHeader().PixelToGeo(px_, py_, longitude, latitude, true)) {
        lon_ = longitude;
        lat_ = latitude;
    }
}

// Stays within the current scale. On failure nothing is changed, so callers such as MoveTo and
// ScrollBy can go on to another attempt from the old state.
bool Top50MapServer::SetCenter(double longitude, double latitude)
{
    double x = 0.0;
    double y = 0.0;
    Top50Cache* sheet = nullptr;
    // With switching off the active sheet is kept as long as its header accepts the position,
    // without regard to coverage. With no active sheet a search is made even then, which
    // RemoveCache and SetHiddenSheets rely on.
    if (autoSwitch_ || !active_) {
        sheet = const_cast<Top50Cache*>(FindBestSheet(client_, longitude, latitude, scale_, zoom_, &x, &y));
    } else if (active_->GetSheet()->GetHeader().GeoToPixel(longitude, latitude, x, y, false)) {
        sheet = active_;
    }
    if (!sheet)
        return false;
    MakeActive(sheet);
    lon_ = longitude;
    lat_ = latitude;
    px_ = x;
    py_ = y;
    return true;
}

bool Top50MapServer::GetCenter(double* longitude, double* latitude) const
{
    if (!active_)
        return false;
    *longitude = lon_;
    *latitude = lat_;
    return true;
}

bool Top50MapServer::MoveTo(double longitude, double latitude)
{
    // The current scale has priority; only if it has no sheet here, and switching is allowed, are
    // other scales tried.
    if (SetCenter(longitude, latitude))
        return true;
    if (!autoSwitch_)
        return false;
    // Larger scales ascending, then smaller descending; every loaded scale
    // is tried, the current one too when it is not loaded.
    std::vector<int> order;
    // At scale 50000 with 25000, 100000 and 200000 loaded, the order becomes 100000, 200000,
    // 25000. Starting from scale 0, the state after Close, it is simply ascending.
    for (const auto& entry : sheets_)
        if (entry.first > scale_)
            order.push_back(entry.first);
    for (auto it = sheets_.rbegin(); it != sheets_.rend(); ++it)
        if (it->first < scale_)
            order.push_back(it->first);
    for (int scale : order) {
        double x = 0.0;
        double y = 0.0;
        Top50Cache* sheet = const_cast<Top50Cache*>(FindBestSheet(client_, longitude, latitude, scale, zoom_, &x, &y));
        if (!sheet)
            continue;
        MakeActive(sheet);
        // Zoom returns to 1 because the old factor was chosen for a different scale.
        zoom_ = 1.0;
        lon_ = longitude;
        lat_ = latitude;
        px_ = x;
        py_ = y;
        scale_ = scale;
        return true;
    }
    return false;
}

void Top50MapServer::SetClientRect(const Rect& rect)
{
    // An unchanged rectangle must not trigger a new search. A changed one can alter which sheet
    // covers the largest part, so the centre is set again.
    if (rect.left == client_.left && rect.top == client_.top && rect.right == client_.right &&
        rect.bottom == client_.bottom)
        return;
    client_ = rect;
    SetCenter(lon_, lat_);
}

bool Top50MapServer::ZoomToRect(const Rect& rect)
{
    if (client_.IsEmpty() || !active_)
        return false;
    double longitude = 0.0;
    double latitude = 0.0;
    // The rectangle's middle is converted while the old centre and zoom still apply; SetCenter
    // changes what client pixels mean.
    if (!PixelToGeo((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, &longitude, &latitude, false) ||
        !SetCenter(longitude, latitude))
        return false;
    // The larger of the two ratios is used so that the whole rectangle fits into the client area.
    const double ratio = std::max(std::fabs(static_cast<double>(rect.Height()) / client_.Height()),
                                  std::fabs(static_cast<double>(rect.Width()) / client_.Width()));
    if (ratio == 0.0)
        return false;
    // A rectangle running left to right zooms in, one running right to left zooms out. For a 200 x
    // 150 rectangle in an 800 x 600 client the ratio is 0.25: zoom 2 becomes 0.5, or in the other
    // direction 8, which is limited to 5.
    double factor = rect.left < rect.right ? ratio * zoom_ : zoom_ / ratio;
    factor = factor > MaxZoom ? MaxZoom : std::max(factor, MinZoom);
    SetZoomFactor(factor);
    return true;
}

bool Top50MapServer::SetZoomFactor(double factor)
{
    // The range tests let NaN through, as every comparison with it is false; isfinite catches it.
    if (factor == 0.0 || factor > MaxZoom || factor < MinZoom || !std::isfinite(factor))
        return false;
    if (factor == zoom_)
        return true;
    zoom_ = factor;
    // The visible area has grown or shrunk, so another sheet of the scale may now cover more of
    // it. The zoom is kept even if no sheet is found.
    SetCenter(lon_, lat_);
    return true;
}

bool Top50MapServer::SetScale(int scale, double factor)
{
    if (scale == scale_) {
        if (factor != zoom_)
            return SetZoomFactor(factor);
        return true;
    }
    double x = 0.0;
    double y = 0.0;
    // The search uses the requested factor, not the current zoom. Scale, zoom and centre pixel
    // change only once a sheet is found, so a refused scale leaves the view as it was.
    Top50Cache* sheet = const_cast<Top50Cache*>(FindBestSheet(client_, lon_, lat_, scale, factor, &x, &y));
    if (!sheet)
        return false;
    MakeActive(sheet);
    scale_ = scale;
    zoom_ = factor;
    px_ = x;
    py_ = y;
    return true;
}

bool Top50MapServer::GetNextScale(int scale, bool up, int* next) const
{
    return GetNextScaleAt(lon_, lat_, scale, up, next);
}

bool Top50MapServer::GetNextScaleAt(double longitude, double latitude, int scale, bool up, int* next) const
{
    double x = 0.0;
    double y = 0.0;
    if (up) {
        // upper_bound starts at the first scale strictly above the given one, which need not be
        // loaded itself. Scales without a sheet at the position are skipped.
        for (auto it = sheets_.upper_bound(scale); it != sheets_.end(); ++it)
            if (FindBestSheet(client_, longitude, latitude, it->first, 1.0, &x, &y)) {
                if (next)
                    *next = it->first;
                return true;
            }
    } else {
        // A reverse iterator made from lower_bound refers to the element before it, so the walk
        // starts at the next smaller scale: from 50000 with 25000 and 50000 loaded it starts at
        // 25000.
        for (auto it = std::make_reverse_iterator(sheets_.lower_bound(scale)); it != sheets_.rend(); ++it)
            if (FindBestSheet(client_, longitude, latitude, it->first, 1.0, &x, &y)) {
                if (next)
                    *next = it->first;
                return true;
            }
    }
    return false;
}

bool Top50MapServer::SetViewState(const MapViewState& state)
{
    Top50Cache* sheet = nullptr;
    double x = 0.0;
    double y = 0.0;
    // The saved identity is tried first, so that a view returns to the same sheet even where
    // another covers more. Zero stands for no active sheet, as GetViewState writes it.
    if (state.serverWord != 0) {
        const auto list = sheets_.find(state.scale);
        if (list != sheets_.end())
            for (const auto& cache : list->second)
                if (cache->GetSheet()->GetIdentity() == state.serverWord) {
                    if (cache->GetSheet()->GetHeader().GeoToPixel(state.longitude, state.latitude, x, y, false))
                        sheet = cache.get();
                    break;
                }
    }
    // Reached when the saved sheet is not loaded at this scale or does not contain the position;
    // the choice then goes by coverage.
    if (!sheet)
        sheet = const_cast<Top50Cache*>(
            FindBestSheet(client_, state.longitude, state.latitude, state.scale, state.zoomFactor, &x, &y));
    if (!sheet)
        return false;
    MakeActive(sheet);
    lon_ = state.longitude;
    lat_ = state.latitude;
    scale_ = state.scale;
    // A zoom factor out of range is ignored and the current one kept; the rest of the state is
    // still applied.
    if (state.zoomFactor >= MinZoom && state.zoomFactor <= MaxZoom)
        zoom_ = state.zoomFactor;
    px_ = x;
    py_ = y;
    return true;
}

bool Top50MapServer::GetViewState(MapViewState& state) const
{
    state.latitude = lat_;
    state.longitude = lon_;
    state.zoomFactor = zoom_;
    state.scale = scale_;
    state.serverWord = active_ ? active_->GetSheet()->GetIdentity() : 0;
    return true;
}

bool Top50MapServer::PixelToGeo(double x, double y, double* longitude, double* latitude, bool unbounded) const
{
    if (!active_)
        return false;
    // The client's middle shows sheet pixel (px_, py_). With a client from 0 to 800, zoom 2 and
    // px_ = 1000, client x = 500 gives (500 - 400) * 2 + 1000 = 1200. GeoToPixel is the exact
    // reverse.
    const double sx = (x - (client_.left + client_.right) / 2.0) * zoom_ + px_;
    const double sy = (y - (client_.top + client_.bottom) / 2.0) * zoom_ + py_;
    double lon = 0.0;
    double lat = 0.0;
    if (!active_->GetSheet()->GetHeader().PixelToGeo(sx, sy, lon, lat, unbounded))
        return false;
    *longitude = lon;
    *latitude = lat;
    return true;
}

bool Top50MapServer::GeoToPixel(double longitude, double latitude, double* x, double* y, bool unbounded) const
{
    if (!active_)
        return false;
    double sx = 0.0;
    double sy = 0.0;
    if (!active_->GetSheet()->GetHeader().GeoToPixel(longitude, latitude, sx, sy, unbounded))
        return false;
    *x = (sx - px_) / zoom_ + (client_.left + client_.right) / 2.0;
    *y = (sy - py_) / zoom_ + (client_.top + client_.bottom) / 2.0;
    return true;
}

void Top50MapServer::Refresh()
{
    // Without a stored frame the next Draw has nothing to reuse and renders the whole client
    // rectangle.
    frame_ = Frame();
}

bool Top50MapServer::ScrollBy(int dx, int dy)
{
    if (!active_)
        return false;
    const Top50Header& header = active_->GetSheet()->GetHeader();
    const int width = SheetWidth(*active_);
    const int height = SheetHeight(*active_);
    // The step is in client pixels and the sheet position in sheet pixels, hence the zoom: dx = 10
    // at zoom 2 moves 20 sheet pixels.
    const double h = px_ + dx * zoom_;
    const double v = py_ + dy * zoom_;
    const bool inside = h >= 0 && h < width && v >= 0 && v < height;
    double longitude = 0.0;
    double latitude = 0.0;
    if (inside) {
        if (!header.PixelToGeo(h, v, longitude, latitude, false))
            return false;
    } else if (Record(*active_).projection != Top50ProjPolynomial
               && header.PixelToGeo(h, v, longitude, latitude, true)) {
        // Beyond the edge of a sheet in a map projection the sheet's grid
        // continues: a step along a row stays on that row even where grid
        // north is not true north (a UTM sheet far from its central meridian).
    } else {
        // A polynomial fit is not extended beyond its sheet (nor a projection
        // beyond where it answers): degrees per pixel measured over the span
        // between the centre and the edge, at least a tile wide.
        const int tw = Record(*active_).tileWidth;
        const int th = Record(*active_).tileHeight;
        // Picks two sheet pixels a < b between which degrees per pixel are measured. For size
        // 1000, tile 200, centre 900 and target 1050, b is 999 and a is 800, since the 99 pixels
        // from centre to edge are less than a tile. A target within the sheet leaves both at 0,
        // and that axis adds no movement.
        auto span = [](double target, double centre, int size, int tile, double& a, double& b) {
            a = b = 0;
            if (target < 0) {
                a = 0;
                b = std::max(static_cast<double>(tile - 1), centre);
            } else if (target >= size) {
                b = size - 1;
                a = tile > b - centre ? size - tile : centre;
            }
            a = std::clamp(a, 0.0, static_cast<double>(size - 1));
        };
        double x0, x1, y0, y1;
        span(h, px_, width, tw, x0, x1);
        span(v, py_, height, th, y0, y1);
        double lon0, lat0, lon1, lat1;
        if (!header.PixelToGeo(x0, y0, lon0, lat0, true) || !header.PixelToGeo(x1, y1, lon1, lat1, true))
            return false;
        longitude = lon_;
        latitude = lat_;
        // Equal ends mean there is nothing to measure on this axis; the test also keeps the
        // division from being by zero.
        if (x1 > x0)
            longitude += (lon1 - lon0) / (x1 - x0) * zoom_ * dx;
        if (y1 > y0)
            latitude += (lat1 - lat0) / (y1 - y0) * zoom_ * dy;
    }
    const Top50Cache* before = active_;
    if (SetCenter(longitude, latitude)) {
        // SetCenter derived the pixel from the rounded geographic position. On the same sheet the
        // exact target is put back, so that repeated steps do not drift and the stored frame
        // shifts by whole client pixels.
        if (inside && active_ == before) {
            px_ = h;
            py_ = v;
        }
        return true;
    }
    // No sheet takes the new position, so the view stops at the edge of the active sheet instead
    // of leaving it.
    const double ch = std::clamp(h, 0.0, width - 1.0);
    const double cv = std::clamp(v, 0.0, height - 1.0);
    if (!header.PixelToGeo(ch, cv, longitude, latitude, true))
        return false;
    px_ = ch;
    py_ = cv;
    lon_ = longitude;
    lat_ = latitude;
    return true;
}

int Top50MapServer::GetSheetlines(std::vector<std::unique_ptr<Sheetline>>& sheetlines)
{
    int count = 0;
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            if (!Hidden(*cache)) {
                sheetlines.push_back(std::make_unique<Top50MapSheetline>(*cache->GetSheet()));
                ++count;
            }
    return count;
}

bool Top50MapServer::ShowSheet(const Top50Header* sheet)
{
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            if (&cache->GetSheet()->GetHeader() == sheet) {
                if (cache.get() != active_)
                    ActivateAtMiddle(cache.get());
                return true;
            }
    return false;
}

RouteResult Top50MapServer::Route(const double from[2], const double to[2], IPathProfile* profile,
                                  RouteContinueCallback callback, void* user)
{
    if (!routing_)
        return RouteResult(RouteStatus::NoRouting);
    return routing_->Route(from, to, profile, callback, user);
}

std::size_t Top50MapServer::LoadFolder(const std::wstring& folder, std::size_t capacity)
{
    const std::size_t added =
        ScanTop50Folder(folder, 0, capacity, [this](std::unique_ptr<Top50Sheet>& sheet, std::size_t cap) {
            return AddSheet(sheet, cap);
        });
    // AddSheet activates only a sheet of scale 50000; a folder without one still needs a sheet to
    // show.
    if (!active_)
        ChooseSheet();
    return added;
}

bool Top50MapServer::AddSheet(std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity)
{
    // A refusal returns before the pointer is moved from, so the caller keeps the sheet.
    if (!sheet || !sheet->IsOpen() || sheet->GetRecord().mapKind != 0)
        return false;
    const int scale = sheet->GetRecord().scale;
    auto& list = sheets_[scale];
    for (const auto& cache : list)
        if (cache->GetSheet() == sheet.get() || cache->GetSheet()->GetIdentity() == sheet->GetIdentity()) {
            if (list.empty())
                sheets_.erase(scale);
            return false;
        }
    list.push_back(std::make_unique<Top50Cache>(std::move(sheet), capacity));
    if (!active_ && scale == 50000)
        ActivateAtMiddle(list.back().get());
    return true;
}

Top50Cache* Top50MapServer::FindCache(const Top50Sheet* sheet) const
{
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            if (cache->GetSheet() == sheet)
                return cache.get();
    return nullptr;
}

Top50Cache* Top50MapServer::FindCacheFile(const std::wstring& path) const
{
    std::wstring header;
    std::wstring tiles;
    if (!SplitTop50MapPath(path, header, tiles))
        return nullptr;
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second) {
            std::wstring h;
            std::wstring t;
            // Only the header parts of the two paths are compared; the tiles part plays no role in
            // the match.
            if (SplitTop50MapPath(cache->GetSheet()->GetPath(), h, t) && IsSameFile(h, header))
                return cache.get();
        }
    return nullptr;
}

void Top50MapServer::FallBack()
{
    // First stays at the current position and looks through the scales, and only then jumps to
    // some visible sheet. When all sheets are hidden or none is left, active_ remains null.
    if (!active_)
        MoveTo(lon_, lat_);
    if (!active_)
        ChooseSheet();
}

bool Top50MapServer::RemoveCache(Top50Cache* cache)
{
    for (auto entry = sheets_.begin(); entry != sheets_.end(); ++entry) {
        auto& list = entry->second;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != cache)
                continue;
            // The identity is read from the cache, and every pointer to it is dropped, before the
            // erase below destroys it.
            hidden_.erase(cache->GetSheet()->GetIdentity());
            const bool wasActive = cache == active_;
            if (frame_.sheet == cache)
                frame_ = Frame();
            if (wasActive)
                active_ = nullptr;
            list.erase(it);
            // An empty list must not stay behind, because the keys of sheets_ are taken as the
            // loaded scales.
            if (list.empty())
                sheets_.erase(entry);
            // With active_ already null this searches the same scale even when switching is off.
            if (wasActive)
                SetCenter(lon_, lat_);
            FallBack();
            return true;
        }
    }
    return false;
}

bool Top50MapServer::RemoveSheet(const Top50Sheet* sheet)
{
    if (!sheet)
        return false;
    // The match is by identity, so the argument may be a different object from the loaded one.
    // Returning at once matters, as the removal invalidates the loop's iterators.
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            if (cache->GetSheet()->GetIdentity() == sheet->GetIdentity())
                return RemoveCache(cache.get());
    return false;
}

bool Top50MapServer::RemoveSheetFile(const std::wstring& path)
{
    Top50Cache* cache = FindCacheFile(path);
    return cache && RemoveCache(cache);
}

bool Top50MapServer::ActivateSheet(const Top50Sheet* sheet)
{
    if (!sheet || !sheet->IsOpen() || sheet->GetRecord().mapKind != 0)
        return false;
    Top50Cache* cache = FindCache(sheet);
    if (!cache)
        return false;
    if (cache != active_)
        ActivateAtMiddle(cache);
    return true;
}

bool Top50MapServer::ActivateSheetFile(const std::wstring& path)
{
    Top50Cache* cache = FindCacheFile(path);
    return cache && ActivateSheet(cache->GetSheet());
}

const Top50Sheet* Top50MapServer::GetActiveSheet() const
{
    return active_ ? active_->GetSheet() : nullptr;
}

bool Top50MapServer::SetCenterPixel(double x, double y)
{
    // Moves within the active sheet only and never switches, whatever the switching mode.
    if (!active_ || x < 0 || y < 0 || x >= SheetWidth(*active_) || y >= SheetHeight(*active_))
        return false;
    double longitude = 0.0;
    double latitude = 0.0;
    if (!active_->GetSheet()->GetHeader().PixelToGeo(x, y, longitude, latitude, true))
        return false;
    lon_ = longitude;
    lat_ = latitude;
    px_ = x;
    py_ = y;
    return true;
}

std::size_t Top50MapServer::EnumSheets(std::vector<const Top50Sheet*>* sheets) const
{
    std::size_t count = 0;
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second) {
            if (sheets)
                sheets->push_back(cache->GetSheet());
            ++count;
        }
    return count;
}

std::size_t Top50MapServer::FindSheetsAt(double latitude, double longitude,
                                         std::vector<const Top50Sheet*>* sheets) const
{
    std::size_t count = 0;
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second) {
            if (Hidden(*cache))
                continue;
            double x = 0.0;
            double y = 0.0;
            const Top50Sheet& sheet = *cache->GetSheet();
            // Latitude comes first in this method's parameters but second in GeoToPixel. The
            // position is rounded to the nearest pixel, with floor so that negatives round the
            // same way: -0.7 becomes -1 and not 0.
            if (!sheet.GetHeader().GeoToPixel(longitude, latitude, x, y, false) ||
                !sheet.IsTilePresentAtPixel(static_cast<int>(std::floor(x + 0.5)),
                                            static_cast<int>(std::floor(y + 0.5))))
                continue;
            if (sheets)
                sheets->push_back(&sheet);
            ++count;
        }
    return count;
}

bool Top50MapServer::IsSheetHidden(const Top50Sheet* sheet) const
{
    return sheet && hidden_.count(sheet->GetIdentity()) != 0;
}

void Top50MapServer::SetHiddenSheets(const std::set<std::uint64_t>& identities)
{
    hidden_ = identities;
    // A sheet just hidden may not stay active. The pointer is cleared first so that SetCenter
    // searches anew; FallBack also covers the case that nothing was active and sheets have become
    // visible again.
    if (active_ && Hidden(*active_)) {
        active_ = nullptr;
        SetCenter(lon_, lat_);
    }
    FallBack();
}

void Top50MapServer::SetNoMapText(const std::wstring& text, std::uint32_t colour)
{
    noMapText_ = text;
    noMapColour_ = colour;
}

void Top50MapServer::ChooseSheet()
{
    // Scales are walked in ascending order, so the first visible sheet of the smallest scale
    // number is taken.
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            if (!Hidden(*cache)) {
                ActivateAtMiddle(cache.get());
                return;
            }
}
