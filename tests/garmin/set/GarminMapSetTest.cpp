/*
 * Opens maps through a GarminMapSet and checks what it tells its listener, what it collects for a
 * view, what lies under a pixel and how it counts element types. No window or picture is involved:
 * BoxProjection stands in for the view's projection and maps a small geographic box onto a square
 * of pixels. Recorder turns the listener calls into a string of letters, so their order can be
 * compared. Subdivisions are collected first, and polygons and hit tests then work from them; all
 * of them refer to tiles the set owns, so the set has to stay open while they are used.
 */
#include "garmin/set/GarminMapSet.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminProjection.h"
#include "garmin/set/GarminSetListener.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// The town of the test maps lies north-east of 47.60 N, 9.40 E within 0.01
// degree; the view shows this box on a square of Size pixels.
constexpr double North = 47.608, South = 47.600, West = 9.400, East = 9.409;
// One pixel is 0.008 / 800 = 0.00001 degree of latitude and 0.009 / 800 = 0.00001125 degree of
// longitude, which makes the tolerances below readable in pixels.
constexpr int Size = 800;
const Rect Client{0, 0, Size, Size};

// Plate carrée of a geographic box on the client rectangle.
class BoxProjection : public GarminProjection {
public:
    BoxProjection(double north, double east, double south, double west)
        : north_(north), east_(east), south_(south), west_(west)
    {
    }
    bool GeoToPixel(double longitude, double latitude, double* x, double* y) const override
    {
        *x = (longitude - west_) / (east_ - west_) * Size;
        *y = (north_ - latitude) / (north_ - south_) * Size;
        // A box without width or height divides by zero and is caught here. A position outside the
        // box is still projected, to a pixel outside the client rectangle.
        return std::isfinite(*x) && std::isfinite(*y);
    }
    // The casts cut towards zero, so -0.5 becomes pixel 0 and not -1.
    bool GeoToPixelPt(double longitude, double latitude, Point* point) const override
    {
        double x, y;
        if (!GeoToPixel(longitude, latitude, &x, &y))
            return false;
        *point = Point{static_cast<int>(x), static_cast<int>(y)};
        return true;
    }
    // Gives the position of the pixel's upper left corner. A position sent to a pixel and back can
    // thus move by up to one pixel.
    bool PixelToGeoPt(const Point& point, double* longitude, double* latitude) const override
    {
        *longitude = west_ + static_cast<double>(point.x) / Size * (east_ - west_);
        *latitude = north_ - static_cast<double>(point.y) / Size * (north_ - south_);
        return true;
    }

private:
    double north_, east_, south_, west_;
};

// Uses the same formula as BoxProjection with the town's box, so a test can name a place by its
// position. The diner at 47.6022, 9.402 lands near column 177 and row 580. Latitude comes first
// here, while the projection's methods take longitude first.
Point Pixel(double lat, double lon)
{
    return {static_cast<int>((lon - West) / (East - West) * Size), static_cast<int>((North - lat) / (North - South) * Size)};
}

// Records what the set tells while it loads.
class Recorder : public GarminSetListener {
public:
    // Each call adds one letter, so "(t)" is a product with a single tile and nesting shows as
    // nested brackets.
    void BeginProduct() override { events += L"("; }
    void EndProduct() override { events += L")"; }
    bool AddMdx(const std::wstring& path) override
    {
        events += L"m";
        mdx.push_back(path);
        return true;
    }
    void AddTile(const GarminSubImage& tile) override
    {
        events += L"t";
        // The pointer is only borrowed: the tile belongs to the set and is gone once the set
        // closes.
        tiles.push_back(&tile);
    }
    // Leaves the collected tiles in place; after this call their pointers must not be followed any
    // more.
    void Close() override { events += L"x"; }

    std::wstring events;
    std::vector<std::wstring> mdx;
    std::vector<const GarminSubImage*> tiles;
};

} // namespace

// The recorder stays registered over several Opens, so each step clears the events before the next
// one adds its own.
TEST(GarminMapSetTest, OpensTheSpecificationAndTellsItsListener)
{
    Recorder recorder;  // outlives the set, which tells it of its closing
    GarminMapSet set;
    set.AddListener(&recorder);
    // Quoted blanks name no map. Open fails, yet the listener is told to close first, even though
    // nothing was open.
    EXPECT_FALSE(set.Open(L"\"  \"", L"", false));
    EXPECT_FALSE(set.IsOpen());
    EXPECT_EQ(recorder.events, L"x");
    recorder.events.clear();

    // A missing second map does not make Open fail, and the events show no empty product for it.
    ASSERT_TRUE(set.Open(Data("townutf8.img") + L" | /nowhere/x.img", L"", false));
    EXPECT_TRUE(set.IsOpen());
    ASSERT_EQ(set.GetTiles().size(), 1u);
    EXPECT_EQ(recorder.events, L"x(t)");
    // The listener gets the set's own tile object, not a copy.
    EXPECT_EQ(recorder.tiles.front(), set.GetTiles().front().get());
    EXPECT_EQ(set.GetDeepestLevel(), set.GetTiles().front()->GetFirstLevel());
    std::wstring names, note;
    EXPECT_TRUE(set.GetMapNames(names, note));
    EXPECT_FALSE(names.empty());
    EXPECT_TRUE(note.empty());

    // A folder is a product of its own, its MDX offered before its tiles.
    recorder = Recorder();
    // The recorder was emptied by assignment, so it keeps the address the set knows, and the old
    // tile pointers are dropped before this Open closes the first map.
    ASSERT_TRUE(set.Open(L"\"" + Data("folder") + L"\"", L"", false));
    ASSERT_EQ(recorder.events.substr(0, 1), L"x");
    recorder.events.erase(0, 1);
    // The shortest nested form, "(())", has four letters. Stopping here also keeps the size() - 2
    // below from wrapping around on a short string.
    ASSERT_GE(recorder.events.size(), 4u) << testing::PrintToString(recorder.events);
    EXPECT_EQ(recorder.events.substr(0, 2), L"((");
    EXPECT_EQ(recorder.events.substr(recorder.events.size() - 2), L"))");
    EXPECT_EQ(recorder.tiles.size(), set.GetTiles().size());
    const std::size_t mdx = recorder.events.find(L'm');
    // The MDX is optional. Where there is one, its first letter has to stand before the first
    // tile; without a tile, find gives npos, the largest value, and the check passes.
    if (mdx != std::wstring::npos) {
        EXPECT_LT(mdx, recorder.events.find(L't'));
    }

    recorder.events.clear();
    set.Close();
    EXPECT_EQ(recorder.events, L"x");
    EXPECT_FALSE(set.IsOpen());
    EXPECT_TRUE(set.GetTiles().empty());
    EXPECT_FALSE(set.GetMapNames(names, note));
}

// Follows one view through both steps, subdivisions first and their polygons second, then repeats
// the steps with a reused list, with views that hit nothing and with a hot area.
TEST(GarminMapSetTest, CollectsTheSubdivisionsAndPolygonsOfARectangle)
{
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("townutf8.img"), L"", false));
    const BoxProjection town(North, East, South, West);
    std::vector<GarminSubdivision> subdivisions;
    set.Collect(town, Client, 0, subdivisions);
    ASSERT_FALSE(subdivisions.empty());
    for (const GarminSubdivision& sub : subdivisions)
        EXPECT_EQ(sub.tile, set.GetTiles().front().get());

    // The styled polygons in drawing order, the pond among them.
    const std::vector<GarminSetObject> polygons = set.CollectPolygons(subdivisions, 0);
    ASSERT_FALSE(polygons.empty());
    const GarminSetObject* pond = nullptr;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        // Here the tile is an index into the set's tiles, while a subdivision holds a pointer.
        EXPECT_EQ(polygons[i].tile, 0u);
        if (i > 0) {
            // Neighbours may compare equal, since several polygons can share one type.
            EXPECT_LE(set.GetTyp().ComparePolygonOrder(polygons[i - 1].type, polygons[i].type), 0);
        }
        if (polygons[i].type == 0x3c)
            pond = &polygons[i];
    }
    ASSERT_NE(pond, nullptr);

    // Collected into a kept list: the same objects, whatever the list held.
    GarminMapSet::KeptObjects kept(3, polygons.front());
    // The list starts with three copies of another result, so anything left over would show in the
    // size or in the records.
    set.CollectPolygons(subdivisions, 0, kept);
    ASSERT_EQ(kept.size(), polygons.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].type, polygons[i].type);
        EXPECT_EQ(kept[i].object.GetRecord(), polygons[i].object.GetRecord());
    }
    set.CollectPolygons({}, 0, kept);
    EXPECT_TRUE(kept.empty());

    std::vector<GarminPosition> outline(16);
    GarminLabel label;
    // The pond pointer leads into the polygons vector, which is constant and so keeps it valid up
    // to here.
    const std::size_t n = pond->object.GetPolygonPoints(outline.data(), outline.size(), &label);
    EXPECT_EQ(label.text, L"Pond");
    ASSERT_GE(n, 4u);
    // The loop ends at the buffer's 16 entries even if the returned count is larger.
    for (std::size_t i = 0; i < std::min(n, outline.size()); ++i) {
        EXPECT_NEAR(outline[i].lat, 47.6065, 0.0006);
        EXPECT_NEAR(outline[i].lon, 9.4025, 0.0006);
    }

    // A view away from the town collects nothing; a level past the last
    // neither.
    std::vector<GarminSubdivision> none;
    set.Collect(BoxProjection(10.1, 20.1, 10.0, 20.0), Client, 0, none);
    set.Collect(town, Client, 16, none);
    EXPECT_TRUE(none.empty());

    // With frames, only a subdivision whose north-west corner lies in the
    // hot area keeps its content.
    std::vector<GarminSubdivision> hot, frames;
    // Each subdivision goes to exactly one of the two lists, so their sizes add up to those of the
    // plain call. The hot area is the first 40 pixels in both directions.
    set.Collect(town, Client, 0, hot, &frames, 40);
    EXPECT_EQ(hot.size() + frames.size(), subdivisions.size());
    Point corner;
    for (const GarminSubdivision& sub : hot) {
        // This n is the northern bound and hides the point count of the same name above.
        double n, e, s, w;
        ASSERT_TRUE(sub.tile->GetTre()->GetSubdivisionBounds(0, sub.index, n, e, s, w));
        ASSERT_TRUE(town.GeoToPixelPt(w, n, &corner));
        // Only the upper limit is checked: a subdivision may begin left of or above the view,
        // where its corner is negative.
        EXPECT_LT(corner.x, 40);
        EXPECT_LT(corner.y, 40);
    }
}

// Hit tests need only a projection and a pixel. The tool tip and the item information do the whole
// search, and between them the same search is done by hand with SubdivisionsAt, a cursor and
// HitPoint.
TEST(GarminMapSetTest, HitTestsWithoutAPicture)
{
    GarminMapSet set;
    ASSERT_TRUE(set.Open(Data("townutf8.img"), L"", false));
    const BoxProjection town(North, East, South, West);
    GarminMapSet::TipOptions options;

    struct Case {
        const char* what;
        Point at;
        bool hit;
        const wchar_t* found;
    };
    // The found text needs to be only part of the tip. An empty one is found in any string, so for
    // the last two cases only the returned flag counts. The road is hit halfway along, at
    // 47.60175, 9.4025.
    const Case cases[] = {
        {"the diner", Pixel(47.6022, 9.402), true, L"<b>Main Street Diner</b> (2a00:"},
        {"the pond", Pixel(47.6062, 9.4022), true, L"<b>Pond</b>"},
        {"the primary road", Pixel(47.6005 + 0.0025 * 0.5, 9.4005 + 0.004 * 0.5), true, L"<b>B31</b> (02:"},
        {"an empty field", Pixel(47.6075, 9.4075), false, L""},
        {"outside the view", Point{-5, 10}, false, L""},
    };
    for (const Case& c : cases) {
        std::wstring text;
        EXPECT_EQ(set.GetToolTip(town, Client, 0, c.at, options, text), c.hit) << c.what;
        EXPECT_NE(text.find(c.found), std::wstring::npos) << c.what << ": " << testing::PrintToString(text);
    }

    // The objects under the diner, found one by one.
    double lon, lat;
    const Point diner = Pixel(47.6022, 9.402);
    // Subdivisions are looked up by position and points are hit by pixel, so the diner is needed
    // in both forms.
    ASSERT_TRUE(town.PixelToGeoPt(diner, &lon, &lat));
    const std::vector<GarminSubdivision> under = set.SubdivisionsAt(lon, lat, 0);
    ASSERT_FALSE(under.empty());
    RgnCursor cursor;
    std::wstring typeName, label;
    // Counts over all subdivisions under the pixel; with exactly one hit, the label checked below
    // can only be that hit's.
    unsigned points = 0;
    for (const GarminSubdivision& sub : under)
        for (bool more = cursor.BeginPoints(*sub.tile, 0, sub.index); more; more = cursor.Next())
            if (set.HitPoint(town, cursor.Object(), 0, diner, typeName, label))
                ++points;
    EXPECT_EQ(points, 1u);
    EXPECT_EQ(label, L"Main Street Diner");

    std::wstring info;
    ASSERT_TRUE(set.GetItemInfo(town, Client, 0, diner, info));
    EXPECT_NE(info.find(L"---- Point ----"), std::wstring::npos) << testing::PrintToString(info);
    EXPECT_NE(info.find(L"Main Street Diner"), std::wstring::npos);
    // Unlike the tool tip, the item information also succeeds on an empty field, but without a
    // point or line section. It fails only outside the view.
    ASSERT_TRUE(set.GetItemInfo(town, Client, 0, Pixel(47.6075, 9.4075), info));  // the background
    EXPECT_EQ(info.find(L"---- Point ----"), std::wstring::npos) << testing::PrintToString(info);
    EXPECT_EQ(info.find(L"---- Line ----"), std::wstring::npos) << testing::PrintToString(info);
    EXPECT_FALSE(set.GetItemInfo(town, Client, 0, Point{-5, 10}, info));
}

TEST(GarminMapSetTest, CountsTheTypesOfAllLevels)
{
    GarminMapSet set;
    GarminMapSet::TypeCounts points, polygons, lines;
    // Without an open map there is nothing to list, and the call says so.
    EXPECT_FALSE(set.ListElements(&points, &polygons, &lines, false));
    ASSERT_TRUE(set.Open(Data("townutf8.img"), L"", false));
    ASSERT_TRUE(set.ListElements(&points, &polygons, &lines, false));
    EXPECT_GE(points[0x2a00], 1u);
    EXPECT_GE(polygons[0x3c], 1u);
    EXPECT_GE(lines[0x06], 2u);
    ASSERT_TRUE(set.ListElements(&points, &polygons, &lines, true));
    // The first listing had put this type into the map, so its absence also shows that each call
    // starts its counts afresh. With the last argument set, types that have a style are left out.
    EXPECT_EQ(points.count(0x2a00), 0u);  // styled
}
