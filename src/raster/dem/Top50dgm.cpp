/*
 * Answers the height at a geographic position from a list of elevation sheets, each read through
 * its own tile cache. GetElevation asks the sheets in list order: the position becomes a
 * fractional pixel, and the height is blended from the samples around it. A sheet that lacks the
 * position or a needed sample passes the question on to the next. The list order is shared state,
 * since a sheet that answers moves to the front.
 */
#include "raster/dem/Top50dgm.h"

#include "raster/format/Top50Cache.h"
#include "raster/format/Top50Scan.h"
#include "raster/format/Top50Sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The sample at (c, r) of a 16-bit sheet: signed little-endian metres.
bool Sample(Top50Cache& cache, double c, double r, double& value)
{
    const Top50HeaderRecord& rec = cache.GetSheet()->GetRecord();
    // Must come before the casts, which cut towards zero and would turn -0.5 into column 0.
    if (rec.bitsPerPixel != 16 || c < 0 || r < 0 || c >= rec.width || r >= rec.height)
        return false;
    const int x = static_cast<int>(c);
    const int y = static_cast<int>(r);
    const std::uint8_t* tile = cache.GetTile(x / rec.tileWidth, y / rec.tileHeight);
    if (!tile)
        return false;
    const std::size_t index = static_cast<std::size_t>(y % rec.tileHeight) * static_cast<std::size_t>(rec.tileWidth)
        + static_cast<std::size_t>(x % rec.tileWidth);
    // Low byte first; the cast restores the sign: bytes 9C FF give 0xFF9C, which is -100.
    const auto sample = static_cast<std::int16_t>(tile[2 * index] | tile[2 * index + 1] << 8);
    if (sample == Top50dgm::NoData)
        return false;
    value = sample;
    return true;
}

// A position exactly on a sample row or column reads only the one or two samples it needs, so the
// sheet's last row and column still answer and a gap beside them does not matter.
bool Interpolate(Top50Cache& cache, double x, double y, double& h)
{
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    double a, b, c, d;
    if (x == fx && y == fy)
        return Sample(cache, x, y, h);
    if (x == fx) {
        if (!Sample(cache, x, fy, a) || !Sample(cache, x, fy + 1, b))
            return false;
        h = a + (y - fy) * (b - a);
        return true;
    }
    if (y == fy) {
        if (!Sample(cache, fx, y, a) || !Sample(cache, fx + 1, y, b))
            return false;
        h = a + (x - fx) * (b - a);
        return true;
    }
    if (!Sample(cache, fx, fy, a) || !Sample(cache, fx + 1, fy, b) || !Sample(cache, fx, fy + 1, c)
        || !Sample(cache, fx + 1, fy + 1, d))
        return false;
    // With samples 100, 110 above 120, 130 and a position a quarter across and half down, top is
    // 102.5, bottom 122.5 and the height 112.5.
    const double top = a + (x - fx) * (b - a);
    const double bottom = c + (x - fx) * (d - c);
    h = top + (y - fy) * (bottom - top);
    return true;
}

} // namespace

Top50dgm::Top50dgm() = default;

// Defined here because destroying the caches needs the full Top50Cache type, which the header only
// declares.
Top50dgm::~Top50dgm()
{
    Clear();
}

std::size_t Top50dgm::Load(const std::wstring& folder, std::size_t capacity)
{
    return ScanTop50Folder(folder, 1, capacity,
                           [this](std::unique_ptr<Top50Sheet>& sheet, std::size_t cap) { return AddSheet(sheet, cap); });
}

bool Top50dgm::AddSheet(std::unique_ptr<Top50Sheet>& sheet, std::size_t capacity)
{
    if (!sheet || !sheet->IsOpen() || sheet->GetRecord().mapKind != 1)
        return false;
    for (const auto& cache : caches_) {
        const Top50Sheet* loaded = cache->GetSheet();
        if (loaded == sheet.get()
            || std::memcmp(loaded->GetRecord().name, sheet->GetRecord().name, sizeof loaded->GetRecord().name) == 0)
            return false;
    }
    caches_.push_back(std::make_unique<Top50Cache>(std::move(sheet), capacity));
    return true;
}

void Top50dgm::Clear()
{
    caches_.clear();
}

bool Top50dgm::GetElevation(double latitude, double longitude, double& metres)
{
    for (auto it = caches_.begin(); it != caches_.end(); ++it) {
        Top50Cache& cache = **it;
        double x, y;
        if (!cache.GetSheet()->GetHeader().GeoToPixel(longitude, latitude, x, y, false))
            continue;
        double h;
        if (!Interpolate(cache, x, y, h))
            continue;
        // Relinks the list node without moving the cache itself, so the reference above stays
        // valid.
        if (it != caches_.begin())
            caches_.splice(caches_.begin(), caches_, it);
        metres = h;
        return true;
    }
    return false;
}

bool Top50dgm::Covers(double latitude, double longitude) const
{
    double x = 0.0;
    double y = 0.0;
    return std::any_of(caches_.begin(), caches_.end(), [&](const std::unique_ptr<Top50Cache>& cache) {
        return cache->GetSheet()->GetHeader().GeoToPixel(longitude, latitude, x, y, false);
    });
}
