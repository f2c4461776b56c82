// The objects of the committed town maps (tests/data/garmin/make_town.py)
// decode at level 0 with the types of the test style, their names and
// positions within one coordinate unit of their OSM nodes.
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/RgnCursor.h"

#include "support/garmin/img/ImgFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

// South-west reference point in degrees; the node coordinates in the test are offsets from it.
constexpr double Lat0 = 47.60, Lon0 = 9.40;

struct Decoded {
    int kind;  // 0 point, 1 polyline, 2 polygon
    std::uint32_t type;
    std::wstring name;
    std::vector<GarminPosition> points;
};

// Collects a level's objects in a fixed order: subdivision by subdivision, and within each one
// points, then polylines, then polygons. The comparison between the maps at the end of the test
// pairs objects by index and depends on this order.
std::vector<Decoded> DecodeLevel(const GarminSubImage& tile, unsigned level)
{
    std::vector<Decoded> objects;
    const TreFile* tre = tile.GetTre();
    for (unsigned i = 0; i < tre->GetSubdivisionCount(level); ++i) {
        RgnCursor cursor;
        for (bool more = cursor.BeginPoints(tile, level, i); more; more = cursor.Next()) {
            // The list starts with one position because GetPoint writes into an existing element.
            Decoded d{0, cursor.Object().GetPointType(), L"", {GarminPosition{}}};
            GarminLabel label;
            EXPECT_TRUE(cursor.Object().GetPoint(d.points[0], &label));
            d.name = label.text;
            objects.push_back(d);
        }
        for (int kind = 1; kind <= 2; ++kind) {
            const bool lines = kind == 1;
            for (bool more = lines ? cursor.BeginPolylines(tile, level, i) : cursor.BeginPolygons(tile, level, i); more;
                 more = cursor.Next()) {
                const RgnObject& o = cursor.Object();
                Decoded d{kind, lines ? o.GetPolylineType() : o.GetPolygonType(), L"", {}};
                GarminLabel label;
                d.points.resize(256);
                const std::size_t count = lines ? o.GetPolylinePoints(d.points.data(), 256, &label)
                                                : o.GetPolygonPoints(d.points.data(), 256, &label);
                // Cuts the buffer to the points really decoded, 3 for a line of three points. The
                // limit keeps a larger count from adding positions that were never filled in.
                d.points.resize(std::min<std::size_t>(count, 256));
                d.name = label.text;
                objects.push_back(d);
            }
        }
    }
    return objects;
}

struct Way {
    int kind;
    std::uint32_t type;
    std::wstring name6, name;  // as 6-bit labels give it, and else
    std::vector<std::pair<double, double>> nodes;
};

// Map coordinates are stored in whole units, so a decoded position may differ from its node by
// rounding. One unit is allowed in each direction, latitude and longitude apart.
bool Near(const GarminPosition& p, double lat, double lon)
{
    return std::fabs(p.lat - (Lat0 + lat)) <= CoordUnit && std::fabs(p.lon - (Lon0 + lon)) <= CoordUnit;
}

} // namespace

TEST(MapObjectsTest, TownObjectsAtLevelZero)
{
    // Nodes are latitude first, then longitude. Several roads share the type 0x06, so only the
    // name tells them apart, and the 6-bit map needs its own spelling because it has no accents.
    const std::vector<Way> ways = {
        {0, 0x2A00, L"Main Street Diner", L"Main Street Diner", {{0.0022, 0.002}}},
        {0, 0x2A0E, L"Cafe Zurich", L"Caf\u00E9 Z\u00FCrich", {{0.0045, 0.0035}}},
        {1, 0x06, L"Main Street", L"Main Street", {{0.002, 0.001}, {0.002, 0.004}, {0.0025, 0.007}}},
        {1, 0x06, L"O'neil Road", L"O'neil Road", {{0.001, 0.003}, {0.004, 0.003}}},
        {1, 0x02, L"\x05" L"B31", L"\x05" L"B31", {{0.0005, 0.0005}, {0.003, 0.0045}, {0.006, 0.008}}},
        {1, 0x06, L"Cafe Zurich Lane", L"Caf\u00E9 Z\u00FCrich Lane", {{0.005, 0.001}, {0.005, 0.004}}},
        {2, 0x3C, L"Pond", L"Pond", {{0.006, 0.002}, {0.006, 0.003}, {0.007, 0.003}, {0.007, 0.002}}},
    };
    std::vector<std::vector<Decoded>> perMap;
    for (const char* map : {"town6.img", "town1252.img", "townutf8.img"}) {
        const bool sixBit = std::string(map) == "town6.img";
        GarminImgFileComplete image;
        ASSERT_TRUE(image.Open(PathToWide(FixturePath(map))));
        auto tile = image.CreateFactory()->CreateSubImage();
        ASSERT_TRUE(tile);
        const std::vector<Decoded> objects = DecodeLevel(*tile, 0);
        for (const Way& way : ways) {
            const std::wstring& name = sixBit ? way.name6 : way.name;
            int found = 0;
            for (const Decoded& d : objects) {
                if (d.kind != way.kind || d.type != way.type || d.name != name)
                    continue;
                // More than one object may match a way, so the count below asks for at least one
                // and the points of each match are checked.
                ++found;
                ASSERT_FALSE(d.points.empty());
                for (const GarminPosition& p : d.points) {
                    // A point passes when it lies near any node of its way; the order of the
                    // points plays no part.
                    bool near = false;
                    for (const auto& [lat, lon] : way.nodes)
                        near = near || Near(p, lat, lon);
                    EXPECT_TRUE(near) << map << " " << WideToPath(name) << " " << p.lat << " " << p.lon;
                }
            }
            EXPECT_GE(found, 1) << map << " " << WideToPath(name);
        }
        perMap.push_back(objects);
    }
    // The three encodings give the same objects in the same places.
    ASSERT_EQ(perMap[0].size(), perMap[1].size());
    ASSERT_EQ(perMap[0].size(), perMap[2].size());
    // Equal sizes were asserted first, so the index is valid in all three lists. Coordinates must
    // match exactly here, with no tolerance, since only the label encoding differs between the
    // maps. Names are left out because the 6-bit map spells some of them differently.
    for (std::size_t i = 0; i < perMap[0].size(); ++i) {
        for (int m = 1; m < 3; ++m) {
            EXPECT_EQ(perMap[m][i].type, perMap[0][i].type);
            ASSERT_EQ(perMap[m][i].points.size(), perMap[0][i].points.size());
            for (std::size_t k = 0; k < perMap[0][i].points.size(); ++k) {
                EXPECT_EQ(perMap[m][i].points[k].lat, perMap[0][i].points[k].lat);
                EXPECT_EQ(perMap[m][i].points[k].lon, perMap[0][i].points[k].lon);
            }
        }
    }
}
