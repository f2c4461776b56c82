// Thinning out routes and tracks: least significant points first, repeated
// points and spikes; one undo step that brings back the very same objects.
#include "app/core/CmdSimplify.h"

#include "support/app/core/StructureFixtures.h"

#include "geo/base/Geodesy.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

struct Pos {
    double lat, lon;
};

std::unique_ptr<Waypoint> At(const std::wstring& name, Pos p)
{
    auto point = std::make_unique<Waypoint>();
    point->name = name;
    point->lat = p.lat;
    point->lon = p.lon;
    return point;
}

// The simplification done the slow way: again and again the interior point
// nearest to the great circle of its neighbours goes; of equal ones the
// later point. A point whose distance is no number counts as farthest.
// With a tolerance (radians; negative for the maximum-points form) the run
// goes on while the nearest point lies within it, and its last removal is
// taken back when it stops on a point beyond it.
std::vector<std::size_t> ReferenceSimplify(const std::vector<Pos>& points, std::size_t maxPoints,
                                           double tolerance = -1.0)
{
    std::vector<std::size_t> kept(points.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i] = i;
    auto least = [&](double& value) {
        std::size_t worst = 0;
        value = std::numeric_limits<double>::infinity();
        for (std::size_t k = 1; k + 1 < kept.size(); ++k) {
            const Pos& a = points[kept[k - 1]];
            const Pos& b = points[kept[k + 1]];
            const Pos& p = points[kept[k]];
            double s = CrossTrackAngle(a.lat, a.lon, b.lat, b.lon, p.lat, p.lon);
            if (std::isnan(s))
                s = std::numeric_limits<double>::infinity();
            if (worst == 0 || s <= value) {
                value = s;
                worst = k;
            }
        }
        return worst;
    };
    if (tolerance < 0.0) {
        while (kept.size() > maxPoints && kept.size() > 2) {
            double value = 0.0;
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(least(value)));
        }
        return kept;
    }
    double value = 0.0;
    std::size_t worst = kept.size() > 2 ? least(value) : 0;
    if (worst == 0 || value > tolerance)
        return kept;
    for (;;) {
        const std::size_t removed = kept[worst];
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(worst));
        if (kept.size() < 3)
            break;
        const std::size_t next = least(value);
        if (!(value > tolerance)) {
            worst = next;
            continue;
        }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(worst), removed);
        break;
    }
    return kept;
}

class SimplifyTest : public CommandTest {
protected:
    Route* MakeRoute(const std::vector<Pos>& points)
    {
        auto route = std::make_unique<Route>();
        route->name = L"R";
        for (std::size_t i = 0; i < points.size(); ++i)
            route->Append(At(std::to_wstring(i), points[i]));
        Route* r = route.get();
        project.routes.Append(std::move(route));
        return r;
    }
};

TEST_F(SimplifyTest, MaximumPointsMatchesTheSlowWay)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    for (const std::size_t maximum : {2u, 3u, 10u, 57u}) {
        std::vector<Pos> points;
        for (int i = 0; i < 120; ++i)
            points.push_back({47.0 + 0.001 * i + jitter(random), 8.0 + 0.002 * i + jitter(random)});
        Route* route = MakeRoute(points);
        const std::vector<Waypoint*> before(route->begin(), route->end());
        ASSERT_TRUE(Run(std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfRoute(route),
                                                      static_cast<std::uint64_t>(maximum))));
        const std::vector<std::size_t> expected = ReferenceSimplify(points, maximum);
        ASSERT_EQ(route->GetCount(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ((*route)[i]->name, std::to_wstring(expected[i])) << maximum << " at " << i;
        // Copies, not the old objects; Undo brings the old objects back.
        EXPECT_NE((*route)[0], before[0]);
        ASSERT_TRUE(processor.Undo());
        EXPECT_EQ(std::vector<Waypoint*>(route->begin(), route->end()), before);
        ASSERT_TRUE(processor.Redo());
        EXPECT_EQ(route->GetCount(), expected.size());
    }
}

// Longer ways whose order has many equal keys and holes: points on a grid
// (a great circle's points are all equally far, 0), repeated points, points
// without a position (no number: kept to the end), and a random walk. Each
// comes out as the slow way has it, in both forms.
TEST_F(SimplifyTest, LongWaysWithTiesAndUndefinedPointsMatchTheSlowWay)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Shape {
        const char* name;
        std::function<Pos(int)> at;
    };
    const Shape shapes[] = {
        {"equator", [](int i) { return Pos{0.0, 0.01 * i}; }},
        {"steps", [](int i) { return Pos{47.0 + 0.001 * (i / 7), 8.0 + 0.001 * (i % 7 == 0 ? i : i - i % 7)}; }},
        {"repeats", [&](int i) { return Pos{47.0 + 0.002 * (i / 4), 8.0 + 0.001 * (i / 4) + (unit(random) < 0.3 ? 0.0005 : 0.0)}; }},
        {"holes", [&](int i) { return i % 37 == 5 ? Pos{nan, 8.0} : Pos{47.0 + 0.001 * i + 0.0003 * unit(random), 8.0 + 0.001 * i}; }},
        {"walk", [&](int i) { return Pos{-33.0 + 0.0005 * i + 0.002 * unit(random), 151.0 + 0.002 * unit(random)}; }},
    };
    const int count = 600;
    for (const Shape& shape : shapes) {
        std::vector<Pos> points;
        for (int i = 0; i < count; ++i)
            points.push_back(shape.at(i));
        struct Form {
            std::uint64_t maximum;
            double metres; // the tolerance form when not negative
        };
        for (const Form form : {Form{2, -1}, Form{9, -1}, Form{150, -1}, Form{count - 1, -1}, Form{0, 0.0},
                                Form{0, 20.0}, Form{0, 300.0}}) {
            Route* route = MakeRoute(points);
            auto cmd = form.metres < 0.0
                           ? std::make_unique<CmdSimplify>(L"S", &view, MetaItem::OfRoute(route), form.maximum)
                           : std::make_unique<CmdSimplify>(L"S", &view, MetaItem::OfRoute(route), form.metres);
            ASSERT_TRUE(Run(std::move(cmd)));
            const std::vector<std::size_t> expected = ReferenceSimplify(
                points, form.maximum, form.metres < 0.0 ? -1.0 : form.metres / GeoSphereRadius);
            std::string want;
            for (std::size_t i : expected)
                want += (want.empty() ? "" : " ") + std::to_string(i);
            EXPECT_EQ(Names(*route), want) << shape.name << " " << form.maximum << " " << form.metres;
        }
    }
}

// Points on one line: all interior ones are equally (not) significant; the
// later one goes first.
TEST_F(SimplifyTest, EqualSignificancesDropTheLargerIndexFirst)
{
    Route* route = MakeRoute({{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}});
    ASSERT_TRUE(Run(std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfRoute(route), std::uint64_t{3})));
    EXPECT_EQ(Names(*route), "0 1 4");
}

TEST_F(SimplifyTest, NothingToDoLeavesNoUndoStep)
{
    Route* route = MakeRoute({{0, 0}, {0.1, 1}, {0, 2}});
    struct Case {
        std::uint64_t maximum;
        bool modeZeroAtOnce;
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{1, true}, Case{0, true}}) {
        auto cmd = std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfRoute(route), c.maximum);
        EXPECT_EQ(cmd->GetUndoMode() == Cmd::NothingToDo, c.modeZeroAtOnce) << c.maximum;
        ASSERT_TRUE(Run(std::move(cmd)));
        EXPECT_FALSE(processor.CanUndo()) << c.maximum;
        EXPECT_EQ(Names(*route), "0 1 2");
    }
    // Not a route or track; a negative tolerance.
    EXPECT_EQ(CmdSimplify(L"S", &view, Waypoints(), std::uint64_t{2}).GetUndoMode(), Cmd::NothingToDo);
    EXPECT_EQ(CmdSimplify(L"S", &view, MetaItem::OfRoute(route), -1.0).GetUndoMode(), Cmd::NothingToDo);
    EXPECT_EQ(view.Take(), "");
}

// A track becomes one segment with the kept points of all its segments;
// Undo gives back the former segments themselves.
TEST_F(SimplifyTest, TrackBecomesOneSegmentAndComesBack)
{
    std::vector<std::vector<std::wstring>> segments(3);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 8; ++i)
            segments[static_cast<std::size_t>(s)].push_back(std::to_wstring(s * 8 + i));
    Track* track = AddTrack(project, L"T", segments);
    int n = 0;
    for (TrkSeg* segment : *track)
        for (Waypoint* p : *segment) {
            p->lat = 47.0 + 0.001 * n + (n % 3 == 0 ? 0.0005 : 0.0);
            p->lon = 8.0 + 0.001 * n;
            ++n;
        }
    const std::vector<const void*> before = Objects(*track);
    ASSERT_TRUE(Run(std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfTrack(track), std::uint64_t{10})));
    ASSERT_EQ(track->GetCount(), 1u);
    ASSERT_EQ((*track)[0]->GetCount(), 10u);
    EXPECT_EQ((*track)[0]->operator[](0)->name, L"0");
    EXPECT_EQ((*track)[0]->operator[](9)->name, L"23");
    EXPECT_EQ(view.Take(), "30{0,1,2} 29{0,1,2} 31{0} M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Objects(*track), before);
    EXPECT_EQ(view.Take(), "30{0} 29{0} 31{0,1,2} M");
}

TEST_F(SimplifyTest, ToleranceForm)
{
    // On one great circle: every interior point goes.
    Route* line = MakeRoute({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    ASSERT_TRUE(Run(std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfRoute(line), 1.0)));
    EXPECT_EQ(Names(*line), "0 3");
    // A bump of about 11 m between two of about 550 m and 1100 m: with
    // 100 m the small one goes, and is put back when the run stops on the
    // next candidate beyond the limit. Nothing changed: no undo step.
    const bool undoable = processor.CanUndo();
    Route* bumps = MakeRoute({{0, 0}, {0.0001, 1}, {0, 2}, {0.01, 3}, {0, 4}});
    ASSERT_TRUE(Run(std::make_unique<CmdSimplify>(L"Simplify", &view, MetaItem::OfRoute(bumps), 100.0)));
    EXPECT_EQ(Names(*bumps), "0 1 2 3 4");
    EXPECT_EQ(processor.CanUndo(), undoable);
}

TEST_F(SimplifyTest, StraightenRemovesRepeatsAndSpikes)
{
    const Pos a{47.0, 8.0};
    const Pos b{47.1, 8.1};
    const Pos d{47.2, 8.2};
    const Pos e{47.3, 8.3};
    struct Case {
        std::vector<Pos> points;
        const char* kept; // null: nothing to do
    };
    const Case cases[] = {
        {{a, b, a, d}, "0 3"},
        // Within 2e-8 degrees in both coordinates is the same point.
        {{a, {a.lat + 1.5e-8, a.lon - 1.5e-8}, d}, "0 2"},
        {{a, {a.lat + 2.5e-8, a.lon}, d}, nullptr},
        // A spike right after a spike.
        {{a, b, a, d, a, e}, "0 5"},
        {{b, a, d, a, e}, "0 1 4"},
        {{a, b, d}, nullptr},
        {{a, a}, nullptr},
    };
    for (const Case& c : cases) {
        Route* route = MakeRoute(c.points);
        const std::string before = Names(*route);
        auto cmd = std::make_unique<CmdStraighten>(L"Straighten", &view, MetaItem::OfRoute(route));
        const bool undoable = processor.CanUndo();
        ASSERT_TRUE(Run(std::move(cmd)));
        if (c.kept == nullptr) {
            EXPECT_EQ(Names(*route), before);
            EXPECT_EQ(processor.CanUndo(), undoable);
        } else {
            EXPECT_EQ(Names(*route), c.kept);
            ASSERT_TRUE(processor.Undo());
            EXPECT_EQ(Names(*route), before);
            ASSERT_TRUE(processor.Redo());
            EXPECT_EQ(Names(*route), c.kept);
        }
    }
}

} // namespace
