/*
 * Works out which web map tiles cover a picture of a given size around a position, and where each
 * tile lies in it. The constructor projects the centre to world pixels, with y growing downwards,
 * lays the picture's edges around it and builds a geo reference from nine points. Its results are
 * stored only once that reference is valid, so IsValid should be asked before the tile range is
 * used. GetTileOffset then maps tiles of that range to picture offsets.
 */
#include "raster/download/MapTileInfo.h"

#include "raster/format/GeoWrap.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;
// The latitude of the world's top and bottom pixel rows, just short of a pole.
constexpr double LimitLatitude = Pi / 2 - 1.7453292366909068e-8;

// Spherical Mercator on the unit sphere: Y = ln tan(pi/4 + latitude/2).
bool ProjectY(double latitude, double& y)
{
    // A pole lies at infinity.
    if (!(std::fabs(latitude) < Pi / 2 - 1e-10))
        return false;
    y = std::log(std::tan(Pi / 4 + latitude / 2));
    return std::isfinite(y);
}

// Saturates, because casting a double outside the range of int is undefined; NaN fails the first
// comparison and gives INT_MIN.
int ToInt32(double v)
{
    if (!(v > INT_MIN))
        return INT_MIN;
    if (!(v < INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

// Rounds down for negative values too: -1 by 256 gives -1, where integer division would give 0.
int FloorDiv(int value, int divisor)
{
    return static_cast<int>(std::floor(static_cast<double>(value) / divisor));
}

} // namespace

MapTileInfoWebMercator::MapTileInfoWebMercator(double latitude, double longitude, int width, int height, int zoom,
                                               int* error)
{
    zoom = std::clamp(zoom, 0, MaxZoom);
    ClampLatLon(latitude, longitude);
    // Widened before the sign is dropped, as the magnitude of INT_MIN does not fit an int.
    const long long w = std::llabs(static_cast<long long>(width));
    const long long h = std::llabs(static_cast<long long>(height));
    auto fail = [error](int code) {
        if (error)
            *error = code;
    };
    double centreY = 0;
    if (w == 0 || h == 0 || !ProjectY(latitude * DegToRad, centreY)) {
        fail(GeoRefBadArguments);
        return;
    }
    const double world = static_cast<double>(TileSize) * (1 << zoom);
    // Pixels per radian: the full circle of 2 pi spans the world's width, so longitude 0 falls at
    // world / 2.
    const double k = world / 6.283185307179586;
    const double gx = (longitude * DegToRad + Pi) * k;
    const double gy = (Pi - centreY) * k;

    const double left = gx - static_cast<double>(w) * 0.5;
    const double top = gy - static_cast<double>(h) * 0.5;
    const int L = ToInt32(std::floor(left));
    const int R = ToInt32(std::floor(left + static_cast<double>(w)));
    const int T = ToInt32(std::floor(top));
    const int B = ToInt32(std::floor(top + static_cast<double>(h)));

    double yLimit = 0;
    // At the limit latitude Y is about 18.6, far more than pi, so yN lies above row 0 and yS below
    // the last tile row.
    const long long yN = ProjectY(LimitLatitude, yLimit) ? static_cast<long long>(std::ceil((Pi - yLimit) * k)) : 0;
    const long long yS = ProjectY(-LimitLatitude, yLimit) ? static_cast<long long>(std::floor((Pi - yLimit) * k))
                                                          : static_cast<long long>(world);
    // One world's width around the centre; beyond it the same longitudes would come again.
    const long long xW = static_cast<long long>(std::ceil(gx - world / 2));
    const long long xE = static_cast<long long>(std::floor(gx + world / 2));

    // The reference points span the part of the picture inside one world.
    const long long x0 = std::max({static_cast<long long>(std::trunc(gx)) - w / 2, static_cast<long long>(L), xW});
    const long long x1 = std::min({x0 + w, static_cast<long long>(R), xE});
    const long long y0 = std::max(static_cast<long long>(std::trunc(gy)) - h / 2, yN);
    const long long y1 = std::min(y0 + h, yS);
    // Half the distance to the last usable pixel, so that three steps 0, 1, 2 stay inside: an
    // uncut width of 100 gives 99 / 2 = 49 and columns 0, 49 and 98 from x0.
    const long long sx = ((x1 - x0 < w ? x1 : x0 + w - 1) - x0) / 2;
    const long long sy = ((y1 - y0 < h ? y1 : y0 + h - 1) - y0) / 2;

    GeoRefPoint points[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const long long px = x0 - L + c * sx;
            const long long py = y0 - T + r * sy;
            const double X = static_cast<double>(px + L) / k - Pi;
            const double Y = Pi - static_cast<double>(py + T) / k;
            // The inverse of ProjectY, back from Y to a latitude.
            double lat = std::atan(std::sinh(Y)) * RadToDeg;
            double lon = X * RadToDeg;
            // Points past the date line name the same place by its own longitude.
            ClampLatLon(lat, lon);
            points[r * 3 + c] = {lat, lon, static_cast<int>(px), static_cast<int>(py)};
        }
    }
    // Puts the centre point first; its longitude is the one handed to the geo reference below.
    std::swap(points[0], points[4]);

    int code = GeoRefOk;
    auto geoRef = std::make_unique<GeoRefWebMercator>(points, 9, points[0].longitude, &code);
    if (code != GeoRefOk || !geoRef->IsValid()) {
        fail(code != GeoRefOk ? code : GeoRefBadArguments);
        return;
    }

    zoom_ = zoom;
    left_ = L;
    right_ = R;
    top_ = T;
    bottom_ = B;
    firstColumn_ = FloorDiv(L, TileSize);
    // The end is exclusive, so a partly covered tile adds one: with tiles of 256 pixels, L = 462
    // and R = 562 give columns 1 to 3, that is 1 and 2, while R = 512 would end at 2.
    endColumn_ = FloorDiv(R, TileSize) + (R % TileSize != 0 ? 1 : 0);
    firstRow_ = FloorDiv(T, TileSize);
    endRow_ = FloorDiv(B, TileSize) + (B % TileSize != 0 ? 1 : 0);
    centreX_ = static_cast<int>(std::floor(gx + 0.5));
    centreY_ = static_cast<int>(std::floor(gy + 0.5));
    width_ = static_cast<int>(std::min<long long>(w, INT_MAX));
    height_ = static_cast<int>(std::min<long long>(h, INT_MAX));
    geoRef_ = std::move(geoRef);
    fail(GeoRefOk);
}

MapTileInfoWebMercator::~MapTileInfoWebMercator() = default;

bool MapTileInfoWebMercator::IsValid() const
{
    return geoRef_ && geoRef_->IsValid();
}

bool MapTileInfoWebMercator::GetTileOffset(int column, int row, int* wrappedColumn, int* wrappedRow, int* offsetX,
                                           int* offsetY) const
{
    const int columns = 1 << zoom_;
    // Columns run on around the globe, but rows do not: above and below the world there are no
    // tiles.
    if (column < firstColumn_ || column >= endColumn_ || row < firstRow_ || row >= endRow_ || row < 0
        || row >= columns)
        return false;
    if (wrappedColumn)
        *wrappedColumn = ((column % columns) + columns) % columns;
    if (wrappedRow)
        *wrappedRow = row;
    if (offsetX)
        *offsetX = static_cast<int>(static_cast<long long>(column) * TileSize - left_);
    if (offsetY)
        *offsetY = static_cast<int>(static_cast<long long>(row) * TileSize - top_);
    return true;
}

// Counts the whole grid, including rows outside the world that GetTileOffset refuses.
int MapTileInfoWebMercator::GetTileCount() const
{
    const long long count = static_cast<long long>(endRow_ - firstRow_) * (endColumn_ - firstColumn_);
    return static_cast<int>(std::min<long long>(count, INT_MAX));
}

void MapTileInfoWebMercator::GetPixelSize(int* width, int* height) const
{
    if (width)
        *width = width_;
    if (height)
        *height = height_;
}
