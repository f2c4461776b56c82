#include "garmin/render/GarminShapeCache.h"
#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/render/GarminMap.h"

#include "support/TestSupport.h"
#include "support/garmin/render/PixelServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// A server with a plane: a position's plane point is its degrees times the
// factor; positions west of the refusal line are refused.
class PlaneServer : public kvtest::garmin::PixelServer {
public:
    PlaneServer(std::uint64_t id, double factor, double refusedWest)
        : PixelServer({0, 0, 100, 100}), id_(id), factor_(factor), refusedWest_(refusedWest)
    {
    }
    bool GetPlaneTransform(MapPlaneTransform* transform) const override
    {
        transform->planeId = id_;
        return true;
    }
    bool GeoToPlane(double longitude, double latitude, double* x, double* y) const override
    {
        if (longitude < refusedWest_)
            return false;
        *x = longitude * factor_;
        *y = latitude * factor_;
        return true;
    }

private:
    std::uint64_t id_;
    double factor_;
    double refusedWest_;
};

struct Object {
    RgnObject object;
    bool polygon;
};

// Every polygon and polyline of the map's levels 0 and 1.
std::vector<Object> AllShapes(const GarminMap& map)
{
    std::vector<Object> objects;
    RgnCursor cursor;
    for (const auto& tile : map.GetTiles()) {
        for (unsigned level = 0; level < 2; ++level) {
            for (unsigned i = 0; i < tile->GetTre()->GetSubdivisionCount(level); ++i) {
                for (bool more = cursor.BeginPolygons(*tile, level, i); more; more = cursor.Next())
                    objects.push_back({cursor.Object(), true});
                for (bool more = cursor.BeginPolylines(*tile, level, i); more; more = cursor.Next())
                    objects.push_back({cursor.Object(), false});
            }
        }
    }
    return objects;
}

// The shape is the object decoded and converted through the server now.
void ExpectFresh(const GarminShapeCache::Shape& shape, const Object& o, bool withLabel, const PlaneServer& server)
{
    std::vector<GarminPosition> positions(4096);
    GarminLabel label;
    const std::size_t n = o.polygon ? o.object.GetPolygonPoints(positions.data(), positions.size(), &label)
                                    : o.object.GetPolylinePoints(positions.data(), positions.size(), &label);
    ASSERT_LE(n, positions.size());
    ASSERT_EQ(shape.count, n);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(shape.positions[i].latitude, positions[i].lat);
        EXPECT_EQ(shape.positions[i].longitude, positions[i].lon);
        double x = 0.0, y = 0.0;
        if (server.GeoToPlane(positions[i].lon, positions[i].lat, &x, &y)) {
            EXPECT_EQ(shape.plane[i].x, x);
            EXPECT_EQ(shape.plane[i].y, y);
        } else {
            EXPECT_TRUE(std::isnan(shape.plane[i].x) && std::isnan(shape.plane[i].y));
        }
    }
    if (!withLabel)
        return;
    ASSERT_NE(shape.label, nullptr);
    EXPECT_EQ(shape.label->text, label.text);
    EXPECT_EQ(shape.label->raw, label.raw);
}

} // namespace

TEST(GarminShapeCacheTest, KeptShapesAreThoseDecodedAndConvertedNow)
{
    // Every shape of two levels, asked for in rounds: first without labels,
    // then with them (kept shapes get their labels), then again (all kept),
    // then on another plane that converts differently and refuses some
    // positions, then back on the first. Each answer is the object decoded
    // and converted now, whatever was kept before and whatever a full block
    // made the cache forget on the way.
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    const std::vector<Object> objects = AllShapes(map);
    ASSERT_GE(objects.size(), 10u);
    const PlaneServer first(7, 1000.0, -1000.0);
    const PlaneServer second(8, 3.0, 9.402);
    struct Round {
        const PlaneServer* server;
        bool withLabel;
    };
    const Round rounds[] = {{&first, false}, {&first, true}, {&first, true}, {&second, true}, {&first, false}};
    struct Block {
        const char* name;
        std::size_t bytes;
        bool ownersPages; // laid on pages of the owner's
    };
    // The default block keeps all; a small one is filled and forgotten many
    // times and keeps no shape larger than itself; without a block nothing
    // is kept. On the owner's pages the kept shapes lie there and only there.
    const Block blocks[] = {{"default", GarminShapeCache::DefaultBlockBytes, false},
                            {"small", 400, false},
                            {"none", 0, false},
                            {"owner's", std::size_t{1} << 20, true},
                            {"owner's small", 400, true}};
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        GarminShapeCache cache;
        AnonymousPages owners(b.ownersPages ? b.bytes : 0);
        if (b.ownersPages) {
            ASSERT_FALSE(owners.Empty());
            cache.UseBlock(owners.Data(), b.bytes);
        } else {
            cache.SetBlockBytes(b.bytes);
        }
        for (const Round& round : rounds) {
            MapPlaneTransform transform;
            round.server->GetPlaneTransform(&transform);
            cache.UsePlane(transform.planeId);
            for (const Object& o : objects) {
                const GarminShapeCache::Shape shape = cache.Find(o.object, o.polygon, round.withLabel, *round.server);
                ExpectFresh(shape, o, round.withLabel, *round.server);
                EXPECT_LE(cache.GetUsedBytes(), b.bytes);
                if (b.ownersPages) {
                    const auto* at = reinterpret_cast<const std::uint8_t*>(shape.positions);
                    const bool onOwners = at >= owners.Data() && at < owners.Data() + b.bytes;
                    if (b.bytes >= (std::size_t{1} << 20)) {
                        EXPECT_TRUE(onOwners);
                    }
                    if (onOwners) {
                        const auto* plane = reinterpret_cast<const std::uint8_t*>(shape.plane + shape.count);
                        EXPECT_LE(plane, owners.Data() + b.bytes);
                    }
                }
            }
        }
        if (b.bytes >= (std::size_t{1} << 20)) {
            EXPECT_EQ(cache.GetShapeCount(), objects.size());
        }
        if (b.bytes == 0) {
            EXPECT_EQ(cache.GetShapeCount(), 0u);
        }
    }
}
