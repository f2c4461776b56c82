// Intermediate points, points within a limit, and milestones along a way.
#include "geo/calc/Densify.h"

#include "geo/model/MetaItem.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr GeodesyMethod Ellipsoid = GeodesyMethod::Ellipsoid;

// Positions on the geodesic from 47.5 N 8.25 E at azimuth 30 degrees, by
// distance, from GeographicLib: echo "47.5 8.25 30 <m>" | GeodSolve -p 9
struct Along {
    double metres, lat, lon;
};
constexpr Along Geodesic[] = {
    {0.0, 47.5, 8.25},
    {83.33333333333333, 47.50064911179263, 8.25055302903388},
    {100.0, 47.50077893382225, 8.25066363647664},
    {166.66666666666666, 47.50129822084438, 8.25110607170111},
    {200.0, 47.50155786369762, 8.25132729258548},
    {250.0, 47.50194732715515, 8.25165912800230},
    {1000.0, 47.50778916058592, 8.25663724833788},
    {1500.0, 47.51168359281039, 8.25995660899475},
    {2000.0, 47.51557792628645, 8.26327646081349},
    {2500.0, 47.51947216098699, 8.26659680392160},
};

const Along& At(double metres)
{
    for (const Along& a : Geodesic) {
        if (a.metres == metres || std::fabs(a.metres - metres) < 1e-6)
            return a;
    }
    ADD_FAILURE() << "no reference at " << metres;
    return Geodesic[0];
}

std::unique_ptr<Waypoint> PointAt(double metres, const std::wstring& name = L"")
{
    auto p = std::make_unique<Waypoint>();
    p->lat = At(metres).lat;
    p->lon = At(metres).lon;
    p->name = name;
    return p;
}

// Within a millimetre of the reference position.
void ExpectAt(const Waypoint& p, double metres)
{
    const Along& a = At(metres);
    EXPECT_LT(GeoDistance(p.lon, p.lat, a.lon, a.lat, Ellipsoid), 1e-3) << "at " << metres << " m";
}

TEST(Densify, LegsLongerThanTheStepGetEvenPieces)
{
    struct Case {
        double end, step;
        std::vector<double> inserted; // distances of the new points
    };
    const Case cases[] = {
        {250.0, 100.0, {250.0 / 3.0, 500.0 / 3.0}},
        {250.0, 300.0, {}},
        {250.0, 260.0, {}},
        {200.0, 100.0, {100.0}},
    };
    for (const Case& c : cases) {
        Wpts points;
        points.Append(PointAt(0.0, L"A"));
        points.Append(PointAt(c.end, L"B"));
        points[0]->elevation = 400.0;
        points[1]->time = 1000;
        Wpts target;
        target.Append(PointAt(0.0, L"kept"));
        const std::size_t appended = AppendDensified(points, target, c.step, Ellipsoid, nullptr);
        ASSERT_EQ(appended, 2 + c.inserted.size()) << c.end << " / " << c.step;
        ASSERT_EQ(target.GetCount(), 3 + c.inserted.size());
        EXPECT_EQ(target[0]->name, L"kept");
        EXPECT_EQ(target[1]->name, L"A");
        EXPECT_EQ(target[1]->elevation, 400.0);
        for (std::size_t i = 0; i < c.inserted.size(); ++i) {
            const Waypoint& p = *target[2 + i];
            ExpectAt(p, c.inserted[i]);
            // Position only.
            EXPECT_TRUE(p.name.empty());
            EXPECT_FALSE(p.HasElevation());
            EXPECT_FALSE(p.HasTime());
        }
        EXPECT_EQ(target[target.GetCount() - 1]->name, L"B");
        EXPECT_EQ(target[target.GetCount() - 1]->time, 1000);
    }
}

// A step of 0, below 0 or not a number would never end, a tiny one asks
// for billions of points: the points are copied, nothing is inserted.
TEST(Densify, UnusableStepsCopyThePointsOnly)
{
    const double steps[] = {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity() * -1.0, 1e-9};
    for (const double step : steps) {
        Wpts points;
        points.Append(PointAt(0.0, L"A"));
        points.Append(PointAt(2500.0, L"B"));
        Wpts target;
        EXPECT_EQ(AppendDensified(points, target, step, Ellipsoid, nullptr), 2u) << step;
        EXPECT_EQ(target.GetCount(), 2u);
        Track track;
        auto segment = std::make_unique<TrkSeg>();
        segment->Append(PointAt(0.0));
        segment->Append(PointAt(2500.0));
        track.Append(std::move(segment));
        Wpts fromTrack;
        EXPECT_EQ(AppendDensified(track, fromTrack, step, Ellipsoid, true), 2u);
        Wpts limited;
        EXPECT_EQ(DensifyWithinLimit(points, limited, step, Ellipsoid, AllPoints), AllPoints);
        EXPECT_EQ(limited.GetCount(), 2u);
        Wpts milestones;
        EXPECT_EQ(CreateMilestones(points, milestones, step, Ellipsoid, nullptr, nullptr), 0u);
        EXPECT_EQ(CreateMilestones(track, milestones, step, Ellipsoid), 0u);
        EXPECT_EQ(milestones.GetCount(), 0u);
    }
}

// Without the join the gap between two segments stays as it is; with it the
// gap is densified like any leg.
TEST(Densify, TrackSegmentsJoinedOrNot)
{
    Track track;
    auto first = std::make_unique<TrkSeg>();
    first->Append(PointAt(0.0));
    first->Append(PointAt(100.0));
    auto empty = std::make_unique<TrkSeg>();
    auto second = std::make_unique<TrkSeg>();
    second->Append(PointAt(250.0));
    track.Append(std::move(first));
    track.Append(std::move(empty));
    track.Append(std::move(second));
    Wpts apart;
    EXPECT_EQ(AppendDensified(track, apart, 100.0, Ellipsoid, false), 3u);
    // The gap of 150 m: one point in its middle, at 175 m.
    Wpts joined;
    EXPECT_EQ(AppendDensified(track, joined, 100.0, Ellipsoid, true), 4u);
    ASSERT_EQ(joined.GetCount(), 4u);
    EXPECT_NEAR(GeoDistance(joined[1]->lon, joined[1]->lat, joined[2]->lon, joined[2]->lat, Ellipsoid), 75.0, 1e-3);
    EXPECT_NEAR(GeoDistance(joined[2]->lon, joined[2]->lat, joined[3]->lon, joined[3]->lat, Ellipsoid), 75.0, 1e-3);
}

TEST(DensifyWithinLimit, LongestLegsFirstWithInterpolatedValues)
{
    Wpts points;
    points.Append(PointAt(0.0));
    points.Append(PointAt(250.0));
    points[0]->elevation = 100.0;
    points[1]->elevation = 400.0;
    points[0]->time = 1000;
    points[1]->time = 1003; // a third of 3 s is 1 s; two thirds 2 s
    // No limit: like AppendDensified, values interpolated.
    Wpts target;
    EXPECT_EQ(DensifyWithinLimit(points, target, 100.0, Ellipsoid, AllPoints), 4u);
    ASSERT_EQ(target.GetCount(), 4u);
    ExpectAt(*target[1], 250.0 / 3.0);
    ExpectAt(*target[2], 500.0 / 3.0);
    EXPECT_NEAR(target[1]->elevation, 200.0, 1e-9);
    EXPECT_NEAR(target[2]->elevation, 300.0, 1e-9);
    EXPECT_EQ(target[1]->time, 1001);
    EXPECT_EQ(target[2]->time, 1002);

    // At the limit nothing is inserted; the answer counts what was needed.
    Wpts same;
    same.Append(PointAt(0.0));
    same.Append(PointAt(250.0));
    same.Append(PointAt(2500.0));
    const std::uint64_t needed = 3 + (3 - 1) + (23 - 1); // ceil(250/100), ceil(2250/100)
    EXPECT_EQ(DensifyWithinLimit(same, same, 100.0, Ellipsoid, 3), needed);
    EXPECT_EQ(same.GetCount(), 3u);
    // Room for one more: it goes into the longest leg.
    EXPECT_EQ(DensifyWithinLimit(same, same, 100.0, Ellipsoid, 4), 4u + 2u + 21u);
    ASSERT_EQ(same.GetCount(), 4u);
    EXPECT_NEAR(GeoDistance(same[2]->lon, same[2]->lat, same[1]->lon, same[1]->lat, Ellipsoid), 2250.0 / 23.0, 1e-3);
}

// Every piece of a long leg lies on the leg's line, not only the first: the
// azimuth turns along a geodesic and a great circle, so the later pieces
// cannot go on with the azimuth from the leg's start. 60 N 0 E to 60 N 30 E
// in three pieces; ellipsoid from geod +ellps=WGS84, great circle by slerp
// of the unit vectors, rhumb line along the parallel.
TEST(DensifyWithinLimit, LaterPiecesOfALongLegStayOnIt)
{
    struct Case {
        GeodesyMethod method;
        double lat[2], lon[2];
    };
    const Case cases[] = {
        {GeodesyMethod::Ellipsoid, {60.757846869458, 60.757846869352}, {9.921471270202, 20.078528732608}},
        {GeodesyMethod::GreatCircle, {60.756607245928, 60.756607245928}, {9.921472974500, 20.078527025500}},
        {GeodesyMethod::RhumbLine, {60.0, 60.0}, {10.0, 20.0}},
    };
    for (const Case& c : cases) {
        Wpts points;
        points.Append(std::make_unique<Waypoint>());
        points.Append(std::make_unique<Waypoint>());
        points[0]->lat = 60.0;
        points[0]->lon = 0.0;
        points[1]->lat = 60.0;
        points[1]->lon = 30.0;
        Wpts target;
        ASSERT_EQ(DensifyWithinLimit(points, target, 600000.0, c.method, AllPoints), 4u);
        ASSERT_EQ(target.GetCount(), 4u);
        for (std::size_t k = 0; k < 2; ++k) {
            const Waypoint& p = *target[1 + k];
            EXPECT_LT(GeoDistance(p.lon, p.lat, c.lon[k], c.lat[k], GeodesyMethod::Ellipsoid), 1e-3)
                << "method " << static_cast<int>(c.method) << ", piece " << k + 1 << ": " << p.lat << ", " << p.lon;
        }
    }
}

// Times are rounded to whole seconds, halves upward.
TEST(DensifyWithinLimit, TimesRoundHalvesUp)
{
    struct Case {
        std::int64_t start, end, middle;
    };
    const Case cases[] = {{1000, 1001, 1001}, {1000, 1003, 1002}, {1001, 1000, 1001}, {1000, 1002, 1001}};
    for (const Case& c : cases) {
        Wpts points;
        points.Append(PointAt(0.0));
        points.Append(PointAt(200.0));
        points[0]->time = c.start;
        points[1]->time = c.end;
        Wpts target;
        ASSERT_EQ(DensifyWithinLimit(points, target, 100.0, Ellipsoid, AllPoints), 3u);
        EXPECT_EQ(target[1]->time, c.middle) << c.start << " .. " << c.end;
        EXPECT_FALSE(target[1]->HasElevation());
    }
}

TEST(Milestones, EveryIntervalFromTheFirstPoint)
{
    Wpts points;
    points.Append(PointAt(0.0, L"Start"));
    points.Append(PointAt(2500.0, L"End"));
    Wpts target;
    const Waypoint* last = nullptr;
    double remainder = 0.0;
    // With a remainder but no last point the first point still starts the count.
    EXPECT_EQ(CreateMilestones(points, target, 1000.0, Ellipsoid, &last, &remainder), 3u);
    ASSERT_EQ(target.GetCount(), 3u);
    EXPECT_EQ(target[0]->name, L"Start");
    ExpectAt(*target[1], 1000.0);
    ExpectAt(*target[2], 2000.0);
    EXPECT_TRUE(target[1]->name.empty());
    EXPECT_EQ(last, points[1]);
    EXPECT_NEAR(remainder, 500.0, 1e-6);
}

// On a track the distance runs on across the gap between segments: a
// milestone in the gap lies on the leg from one segment to the next.
TEST(Milestones, TrackCarriesTheDistanceAcrossGaps)
{
    Track track;
    auto first = std::make_unique<TrkSeg>();
    first->Append(PointAt(0.0, L"Start"));
    first->Append(PointAt(1500.0));
    auto second = std::make_unique<TrkSeg>();
    second->Append(PointAt(2500.0));
    track.Append(std::move(first));
    track.Append(std::move(second));
    Wpts target;
    EXPECT_EQ(CreateMilestones(track, target, 1000.0, Ellipsoid), 3u);
    ASSERT_EQ(target.GetCount(), 3u);
    EXPECT_EQ(target[0]->name, L"Start");
    ExpectAt(*target[1], 1000.0);
    ExpectAt(*target[2], 2000.0);
}

TEST(Densify, ItemKinds)
{
    Track track;
    auto first = std::make_unique<TrkSeg>();
    first->Append(PointAt(0.0));
    auto second = std::make_unique<TrkSeg>();
    second->Append(PointAt(200.0));
    TrkSeg* secondSegment = second.get();
    track.Append(std::move(first));
    track.Append(std::move(second));
    Wpts target;
    // A track joins its segments; a segment alone has nothing to join.
    EXPECT_EQ(AppendDensifiedPoints(MetaItem::OfTrack(&track), target, 100.0, Ellipsoid), 3u);
    ExpectAt(*target[1], 100.0);
    EXPECT_EQ(AppendDensifiedPoints(MetaItem::TrackSegment(secondSegment, &track), target, 100.0, Ellipsoid), 1u);
    EXPECT_EQ(AppendDensifiedPoints(MetaItem::TrackList(nullptr), target, 100.0, Ellipsoid), 0u);
    EXPECT_EQ(AppendDensifiedPoints(MetaItem(), target, 100.0, Ellipsoid), 0u);
}

} // namespace
