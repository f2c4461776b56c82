// The commands that write point times: shifting, timing at a constant speed
// and applying a time plan, each one undo step.
#include "app/core/CmdMacro.h"
#include "app/core/CmdSetItems.h"
#include "app/core/CmdSetTimestamps.h"
#include "app/core/CmdTimePlanner.h"
#include "app/core/CmdTimeStampOffset.h"

#include "support/app/core/StructureFixtures.h"

#include "geo/base/Geodesy.h"
#include "geo/model/Waypoint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kvtest;

namespace {

// Checks time-writing commands by building small routes and tracks, running a command and
// comparing the resulting times with values worked out by hand. Commands run either through a
// CmdProcessor, when undo, redo or rollback matters, or directly with Do(). Times() flattens a
// route or track into a list, and a HintRecorder keeps the notifications that a view would
// receive. Failure cases compare both, because a refused command must leave times untouched and
// send no hint. Points lie along the equator, so expected seconds follow from metres divided by
// speed.
constexpr std::int64_t T = 1'700'000'000;
constexpr double EquatorRadius = 6378137.0;

// A point on the equator so many metres east of 0° (ellipsoid distances along
// the equator are a·Δλ).
std::unique_ptr<Waypoint> East(double metres, std::int64_t time = 0, double elevation = NoValue)
{
    auto p = std::make_unique<Waypoint>();
    // Arc length divided by the radius gives radians, which are then turned into degrees for the
    // longitude.
    p->lon = metres / EquatorRadius * GeoRadToDeg;
    p->time = time;
    p->elevation = elevation;
    return p;
}

std::vector<std::int64_t> Times(const Wpts& points)
{
    std::vector<std::int64_t> times;
    for (const Waypoint* p : points)
        times.push_back(p->time);
    return times;
}

// Joins the segments in track order, so a test can check times across segment boundaries in one
// comparison.
std::vector<std::int64_t> Times(const Track& track)
{
    std::vector<std::int64_t> times;
    for (const TrkSeg* s : track)
        for (const Waypoint* p : *s)
            times.push_back(p->time);
    return times;
}

// --- shifting ----------------------------------------------------------------

TEST(CmdTimeStampOffset, ShiftsTheChosenPointsAndKeepsMissingTimes)
{
    // Point b has time 0, which means no time. It must stay 0 even when chosen, otherwise the
    // shift would turn a missing time into a bogus negative one.
    ProjectContent project;
    Route* route = AddRoute(project, L"R", {L"a", L"b", L"c", L"d"});
    const std::int64_t before[] = {T, 0, T + 10, T + 20};
    for (std::size_t i = 0; i < 4; ++i)
        (*route)[i]->time = before[i];
    HintRecorder view;
    CmdProcessor processor;
    // A set that runs past the route's end is refused; nothing changes.
    for (const std::int64_t offset : {std::int64_t{-87000}, std::int64_t{0}}) {
        // Index 9 is out of range for four points. The zero offset is tried too, so the bad set is
        // refused even when the shift itself would change nothing.
        EXPECT_FALSE(processor.Execute(std::make_unique<CmdTimeStampOffset>(
            L"Shift", &view, MetaItem::OfRoute(route), IndexSet{0, 1, 2, 9}, offset)));
        EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T, 0, T + 10, T + 20}));
        EXPECT_EQ(view.Take(), "");
        EXPECT_FALSE(processor.CanUndo());
    }
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdTimeStampOffset>(L"Shift", &view, MetaItem::OfRoute(route),
                                                                       IndexSet{0, 1, 2}, -87000)));
    // Only indices 0 to 2 were chosen, so the last point keeps T + 20. The shift is a little over
    // a day, and the point without a time is skipped.
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T - 87000, 0, T + 10 - 87000, T + 20}));
    EXPECT_EQ(view.Take(), "32 M");
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T, 0, T + 10, T + 20}));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T - 87000, 0, T + 10 - 87000, T + 20}));
}

TEST(CmdTimeStampOffset, ChangesOnlyTheChosenSegmentsOfATrack)
{
    ProjectContent project;
    Track* track = AddTrack(project, L"T", {{L"a", L"b"}, {L"c", L"d"}, {L"e"}});
    std::int64_t t = T;
    for (TrkSeg* s : *track)
        for (Waypoint* p : *s)
            p->time = t++;
    HintRecorder view;
    // For a track the index set picks whole segments, not points: index 1 means c and d, with
    // times T + 2 and T + 3.
    CmdTimeStampOffset cmd(L"Shift", &view, MetaItem::OfTrack(track), IndexSet{1}, 3600);
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(Times(*track), (std::vector<std::int64_t>{T, T + 1, T + 2 + 3600, T + 3 + 3600, T + 4}));
    // One notification is recorded as two events, the "32 M" seen in the other tests. The first
    // carries the item and the changed children.
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].item, MetaItem::OfTrack(track));
    EXPECT_EQ(view.events[0].children, IndexSet{1});
}

TEST(CmdTimeStampOffset, NothingToDoForZeroAndFailuresChangeNothing)
{
    ProjectContent project;
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    (*route)[0]->time = T;
    (*route)[1]->time = INT64_MAX - 5;
    CmdProcessor processor;
    // An offset of 0 leaves no undo step.
    auto zero = std::make_unique<CmdTimeStampOffset>(L"Shift", nullptr, MetaItem::OfRoute(route), IndexSet{0, 1}, 0);
    // The command reports this before it has run, which lets the processor leave it off the undo
    // history.
    EXPECT_EQ(zero->GetUndoMode(), Cmd::NothingToDo);
    processor.Execute(std::move(zero));
    EXPECT_FALSE(processor.CanUndo());

    struct Case {
        const char* what;
        std::int64_t first, second, offset;
        bool onProject;
    };
    // In the first case T + 10 fits but INT64_MAX - 5 + 10 does not, so a failure at the second
    // point must not leave the first one shifted. In the second, -10 falls below the minimum while
    // T would still fit. The third has a harmless offset but a target that is not a way with
    // points.
    const Case cases[] = {
        {"past the 64-bit range", T, INT64_MAX - 5, 10, false},
        {"before the 64-bit range", -10, T, INT64_MIN + 1, false},
        {"project", T, T, 10, true},
    };
    for (const Case& c : cases) {
        (*route)[0]->time = c.first;
        (*route)[1]->time = c.second;
        HintRecorder view;
        const MetaItem target = c.onProject ? MetaItem::Project(&project) : MetaItem::OfRoute(route);
        CmdTimeStampOffset cmd(L"Shift", &view, target, IndexSet{0, 1}, c.offset);
        EXPECT_FALSE(cmd.Do()) << c.what;
        EXPECT_EQ(cmd.GetState(), Cmd::Failed) << c.what;
        EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{c.first, c.second})) << c.what;
        EXPECT_TRUE(view.events.empty()) << c.what;
    }
}

// --- timing at a constant speed ---------------------------------------------------

TEST(CmdSetTimestamps, TimesAWayFromItsLengthAndRounds)
{
    ProjectContent project;
    auto route = std::make_unique<Route>();
    route->Append(East(0.0));
    route->Append(East(100.0));
    // The tiny excess gives 150.500005 s at 2 m/s, just above the half, so floating-point noise in
    // the distance cannot tip the result down to 150.
    route->Append(East(301.00001)); // 150.5 s rounds up
    Route* r = route.get();
    project.routes.Append(std::move(route));
    HintRecorder view;
    CmdProcessor processor;
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdSetTimestamps>(L"Time", &view, T, 2.0, MetaItem::OfRoute(r))));
    EXPECT_EQ(Times(*r), (std::vector<std::int64_t>{T, T + 50, T + 151}));
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].children, (IndexSet{0, 1, 2}));
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Times(*r), (std::vector<std::int64_t>{0, 0, 0}));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Times(*r), (std::vector<std::int64_t>{T, T + 50, T + 151}));

    // Speed 0 is a valid input rather than a division by zero: every point receives the start
    // time.
    CmdSetTimestamps still(L"Time", nullptr, T + 7, 0.0, MetaItem::OfRoute(r));
    ASSERT_TRUE(still.Do());
    EXPECT_EQ(Times(*r), (std::vector<std::int64_t>{T + 7, T + 7, T + 7}));
}

TEST(CmdSetTimestamps, CountsAcrossTheGapsBetweenSegments)
{
    Track track;
    for (double start : {0.0, 200.0}) {
        auto segment = std::make_unique<TrkSeg>();
        segment->Append(East(start));
        segment->Append(East(start + 100.0));
        track.Append(std::move(segment));
    }
    // The 100 m gap from the end of the first segment to the start of the second costs 50 s like
    // any other leg. Without it the third point would get T + 50 instead of T + 100.
    CmdSetTimestamps cmd(L"Time", nullptr, T, 2.0, MetaItem::OfTrack(&track));
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(Times(track), (std::vector<std::int64_t>{T, T + 50, T + 100, T + 150}));
}

TEST(CmdSetTimestamps, BadSpeedsAndTimesFailWithoutChange)
{
    Route route;
    route.Append(East(0.0, 5));
    route.Append(East(1000.0, 6));
    struct Case {
        const char* what;
        std::int64_t start;
        double speed;
    };
    // At 1e-300 m/s the 1000 m leg takes about 1e303 s, far beyond 64 bits. In the late start the
    // first point still fits and only the second, 1000 s later, overflows, so nothing may be
    // written before all times are known to be good.
    const Case cases[] = {
        {"negative speed", T, -2.0},
        {"speed not a number", T, std::nan("")},
        {"tiny speed", T, 1e-300},
        {"late start", INT64_MAX - 100, 1.0},
    };
    for (const Case& c : cases) {
        HintRecorder view;
        CmdSetTimestamps cmd(L"Time", &view, c.start, c.speed, MetaItem::OfRoute(&route));
        EXPECT_FALSE(cmd.Do()) << c.what;
        EXPECT_EQ(cmd.GetState(), Cmd::Failed) << c.what;
        EXPECT_EQ(Times(route), (std::vector<std::int64_t>{5, 6})) << c.what;
        EXPECT_TRUE(view.events.empty()) << c.what;
    }
}

// --- applying a time plan ----------------------------------------------------------

// A runner model that counts how often it is asked, clones included.
class CountingModel : public EquivalentFlatDistance {
public:
    // The counter belongs to the caller and must outlive the model and its clones.
    explicit CountingModel(int* calls) : m_calls(calls) {}
    const std::wstring& GetName() const override { return m_name; }
    bool IsValid() const override { return true; }
    double ExtraDistance(double, double, double, double) const override
    {
        // Counting goes through the pointer, which is why a const method can do it. The zero
        // result leaves the planned times as they would be on flat ground.
        ++*m_calls;
        return 0.0;
    }
    bool GetFlatPower(double&) const override { return false; }
    // The copy shares the same counter pointer, so calls made on a clone are added to the same
    // total.
    std::unique_ptr<EquivalentFlatDistance> Clone() const override { return std::make_unique<CountingModel>(*this); }

private:
    int* m_calls;
    std::wstring m_name = L"Counting";
};

// Three segments of two points, 100.6 m apart along the equator, with elevations.
Track* AddThreeSegmentTrack(ProjectContent& project)
{
    auto track = std::make_unique<Track>();
    track->comment = L"Old note";
    // Declared outside the segment loop, so distance runs on across segments: 0, 100.6, 201.2,
    // 301.8, 402.4 and 503 m. Elevation climbs 1 m for every 10 m.
    double at = 0.0;
    for (int s = 0; s < 3; ++s) {
        auto segment = std::make_unique<TrkSeg>();
        for (int i = 0; i < 2; ++i, at += 100.6)
            segment->Append(East(at, 0, 100.0 + at / 10.0));
        track->Append(std::move(segment));
    }
    // The raw pointer is taken before ownership moves to the project, and it stays usable while
    // the project keeps the track.
    Track* t = track.get();
    project.tracks.Append(std::move(track));
    return t;
}

// Passing a counter also switches on the gradient and installs the counting model; null gives a
// plain constant-speed plan.
TimePlannerSettings Plan(int* calls)
{
    TimePlannerSettings plan;
    plan.startTime = T;
    plan.speed = 2.0;
    plan.summary = L"Summary\n";
    if (calls != nullptr) {
        plan.considerGradient = true;
        plan.SetSpeedModel(std::make_unique<CountingModel>(calls));
    }
    return plan;
}

TEST(CmdTimePlanner, OneHintPerSegmentAndOneForTheComment)
{
    ProjectContent project;
    Track* track = AddThreeSegmentTrack(project);
    HintRecorder view;
    int calls = 0;
    CmdProcessor processor;
    ASSERT_TRUE(processor.Execute(std::make_unique<CmdTimePlanner>(L"Plan", &view, MetaItem::OfTrack(track),
                                                                   Plan(&calls), &project.waypoints)));
    // The plan drops fractions of the running total, unlike CmdSetTimestamps, which rounds: 301.8
    // m is 150.9 s and gives T + 150. Dropping them leg by leg would give T + 200 for the fifth
    // point, not T + 201.
    EXPECT_EQ(Times(*track), (std::vector<std::int64_t>{T, T + 50, T + 100, T + 150, T + 201, T + 251}));
    EXPECT_EQ(track->comment, L"Old note\nTime Planner\nSummary\n--\n");
    EXPECT_EQ(view.Codes(), "32 M 32 M 32 M 32 M");
    // Four hints of two events each, so the even positions hold the items: three segments, then
    // the track itself for its comment.
    ASSERT_EQ(view.events.size(), 8u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(view.events[2 * s].item, MetaItem::TrackSegment((*track)[s], track));
        EXPECT_EQ(view.events[2 * s].children, (IndexSet{0, 1}));
    }
    EXPECT_EQ(view.events[6].item, MetaItem::OfTrack(track));
    const int planned = calls;
    // Six points make five legs, including the two that bridge segments.
    EXPECT_EQ(planned, 5); // one per leg

    view.events.clear();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(Times(*track), std::vector<std::int64_t>(6, 0));
    EXPECT_EQ(track->comment, L"Old note");
    EXPECT_EQ(view.Codes(), "32 M 32 M 32 M 32 M");
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Times(*track), (std::vector<std::int64_t>{T, T + 50, T + 100, T + 150, T + 201, T + 251}));
    EXPECT_EQ(track->comment, L"Old note\nTime Planner\nSummary\n--\n");
    EXPECT_EQ(calls, planned); // the redo computed nothing
}

TEST(CmdTimePlanner, UnchangedSegmentsAndCommentsSendNoHint)
{
    ProjectContent project;
    Track* track = AddThreeSegmentTrack(project);
    // The middle segment already carries its planned times.
    (*(*track)[1])[0]->time = T + 100;
    (*(*track)[1])[1]->time = T + 150;
    TimePlannerSettings plan = Plan(nullptr);
    // With an empty summary the track comment is left alone, so the fourth hint disappears as
    // well.
    plan.summary.clear();
    HintRecorder view;
    CmdTimePlanner cmd(L"Plan", &view, MetaItem::OfTrack(track), plan, nullptr);
    ASSERT_TRUE(cmd.Do());
    EXPECT_EQ(view.Codes(), "32 M 32 M");
    EXPECT_EQ(view.events[0].item, MetaItem::TrackSegment((*track)[0], track));
    EXPECT_EQ(view.events[2].item, MetaItem::TrackSegment((*track)[2], track));
    EXPECT_EQ(track->comment, L"Old note");
}

TEST(CmdTimePlanner, MissingElevationFailsAndTheMacroRollsBack)
{
    ProjectContent project;
    Track* track = AddThreeSegmentTrack(project);
    (*(*track)[2])[1]->elevation = NoValue;
    (*(*track)[0])[0]->elevation = NoValue;
    // The counter makes this a gradient plan, which needs elevations. The first point's gap is
    // filled by the macro, but the last point's remains and makes the planner fail.
    int calls = 0;
    HintRecorder view;
    CmdProcessor processor;
    // As the document does: elevations first, then the plan, one step.
    auto macro = std::make_unique<CmdMacro>(L"Time Planner");
    Waypoint values;
    values.elevation = 99.0;
    macro->Add(std::make_unique<CmdSetItems>(EmptyCmdName(), &view,
                                             MetaItem::TrackSegment((*track)[0], track), IndexSet{0}, values,
                                             PointField::Elevation));
    macro->Add(std::make_unique<CmdTimePlanner>(EmptyCmdName(), &view, MetaItem::OfTrack(track), Plan(&calls),
                                                &project.waypoints));
    // The elevation step succeeds before the planner fails, so the macro has to undo it for the
    // point to lose its 99 m again.
    EXPECT_FALSE(processor.Execute(std::move(macro)));
    EXPECT_FALSE(processor.CanUndo());
    EXPECT_FALSE((*(*track)[0])[0]->HasElevation()); // rolled back
    EXPECT_EQ(Times(*track), std::vector<std::int64_t>(6, 0));
    EXPECT_EQ(track->comment, L"Old note");
}

TEST(CmdTimePlanner, PausesNearTheProjectWaypoints)
{
    ProjectContent project;
    Track* track = AddThreeSegmentTrack(project);
    // This waypoint sits exactly on the third track point. Its neighbours are 100.6 m away, well
    // outside the 10 m proximity, so only one pause applies.
    project.waypoints.Append(East(201.2));
    TimePlannerSettings plan = Plan(nullptr);
    plan.pointRests = true;
    plan.pointPause = 60.0;
    plan.pointProximity = 10.0;
    CmdTimePlanner cmd(L"Plan", nullptr, MetaItem::OfTrack(track), plan, &project.waypoints);
    ASSERT_TRUE(cmd.Do());
    // The 60 s pause already counts in the time of the paused point itself, T + 100 + 60, and
    // every later point moves by the same amount.
    EXPECT_EQ(Times(*track), (std::vector<std::int64_t>{T, T + 50, T + 160, T + 210, T + 261, T + 311}));
}

} // namespace
