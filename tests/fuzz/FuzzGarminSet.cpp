// A Garmin map set on any bytes: an IMG container opened through the set as
// the program opens a map, with the styles of its own TYP subfile. At every
// level each tile is viewed whole: its subdivisions and polygons collected,
// with and without the subdivision view, the map tip and item information
// asked on a grid of points; then the types are counted and every object
// searched. The set stays inside its data (the sanitizers watch) and the
// subdivision view splits the same subdivisions.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "garmin/img/TreFile.h"
#include "garmin/set/GarminFindHelper.h"
#include "garmin/set/GarminMapSet.h"
#include "garmin/set/GarminProjection.h"
#include "platform/files/PathBytes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int ViewSize = 256;

// Plate carrée of a geographic box on a ViewSize x ViewSize view.
class BoxProjection : public GarminProjection {
public:
    BoxProjection(double north, double east, double south, double west)
        : north_(north), east_(east), south_(south), west_(west)
    {
    }
    bool GeoToPixel(double longitude, double latitude, double* x, double* y) const override
    {
        *x = (longitude - west_) / (east_ - west_) * ViewSize;
        *y = (north_ - latitude) / (north_ - south_) * ViewSize;
        return std::isfinite(*x) && std::isfinite(*y) && std::fabs(*x) < 1e9 && std::fabs(*y) < 1e9;
    }
    bool GeoToPixelPt(double longitude, double latitude, Point* point) const override
    {
        double x, y;
        if (!GeoToPixel(longitude, latitude, &x, &y))
            return false;
        *point = Point{static_cast<int>(x), static_cast<int>(y)};
        return true;
    }
    bool PixelToGeoPt(const Point& point, double* longitude, double* latitude) const override
    {
        *longitude = west_ + static_cast<double>(point.x) / ViewSize * (east_ - west_);
        *latitude = north_ - static_cast<double>(point.y) / ViewSize * (north_ - south_);
        return std::isfinite(*longitude) && std::isfinite(*latitude);
    }

private:
    double north_, east_, south_, west_;
};

// Takes every object, nearest to the first position asked.
class TakeAll : public GarminFindHelper {
public:
    bool IsFarther(const GarminPosition& a, const GarminPosition& b) override { return a.lat > b.lat; }
    bool IsCancelled() override { return false; }
    bool IsAreaRelevant(double, double, double, double) override { return true; }
    bool MatchObject(Kind, std::uint64_t, const GarminTypStyle*, const std::wstring&) override { return true; }
    bool IsKindEnabled(Kind) override { return true; }
    bool AddHit(unsigned number, Kind, std::uint64_t, const GarminPosition&, const std::wstring&, const void*) override
    {
        KV_FUZZ_CHECK(number == hits);
        ++hits;
        return hits < 10000;
    }
    unsigned hits = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile scratch(".img");
    scratch.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    GarminMapSet set;
    if (!set.Open(L"\"" + PathToWide(scratch.Path()) + L"\"", L"", true))
        return 0;
    const Rect client{0, 0, ViewSize, ViewSize};
    for (const auto& tile : set.GetTiles()) {
        const TreFile* tre = tile->GetTre();
        if (!tre)
            continue;
        const BoxProjection view(tre->GetNorth(), GarminMapSet::TileEast(*tre), tre->GetSouth(), tre->GetWest());
        for (unsigned level = 0; level <= set.GetDeepestLevel() && level < TreFile::LevelCount; ++level) {
            std::vector<GarminSubdivision> all, hot, frames;
            set.Collect(view, client, level, all);
            set.Collect(view, client, level, hot, &frames, 40);
            KV_FUZZ_CHECK(hot.size() + frames.size() == all.size());
            set.CollectPolygons(all, level);
            GarminMapSet::TipOptions options;
            options.subdivisions = true;
            options.hotAreaText = L"x";
            options.hotArea = 40;
            std::wstring text;
            for (int y = 0; y < ViewSize; y += ViewSize / 4)
                for (int x = 0; x < ViewSize; x += ViewSize / 4)
                    set.GetToolTip(view, client, level, Point{x, y}, options, text);
            set.GetItemInfo(view, client, level, Point{ViewSize / 2, ViewSize / 2}, text);
        }
    }
    GarminMapSet::TypeCounts points, polygons, lines;
    KV_FUZZ_CHECK(set.ListElements(&points, &polygons, &lines, true));
    TakeAll helper;
    set.FindObjects(helper);
    return 0;
}
