// The document's time tools: a typed offset shifts time stamps, the time
// planner's answer becomes one undo step, elevations included.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// Base time stamp in seconds. It has to differ from 0, because a point whose time is 0 counts as
// having no stamp and is left out of shifts.
constexpr std::int64_t T = 1'700'000'000;
const std::wstring FormatMessage = L"The input does not match the expected format [+-ddd hh:mm:ss].\n"
                                   L"Example: '-1 00:10:00' reduces time stamps by 1 day and 10 minutes";

struct OffsetCase {
    const wchar_t* text;
    bool valid;
    std::int64_t seconds;
};

TEST(TimeOffsetText, ReadsDaysAndTimeAsSeconds)
{
    // The sign covers the whole offset, not just the days: "-1 00:10:00" is -(86400 + 600) =
    // -87000. Hours may run past 23, so "0 48:00:00" gives 172800, while minutes stop at 59.
    // Blanks are accepted before the text and after the sign, but not at the end. Days take up to
    // nine digits, and the largest accepted case needs 64 bits.
    const OffsetCase cases[] = {
        {L"-1 00:10:00", true, -87000},
        {L" 2 3:04:05", true, 183845},
        {L"0 48:00:00", true, 172800},
        {L"+0 00:00:00", true, 0},
        {L"+ 1 0:00:01", true, 86401},
        {L"999999999 999999999:59:59", true, 999999999LL * 86400 + 999999999LL * 3600 + 3599},
        {L"0 00:60:00", false, 0},  // minute 60
        {L"0 00:10", false, 0},     // no seconds
        {L"1 2:3:04", false, 0},    // one-digit minutes
        {L"100:00:00", false, 0},   // no days
        {L"1 00:00:00 ", false, 0}, // trailing blank
        {L"1234567890 0:00:00", false, 0},
        {L"", false, 0},
    };
    for (const OffsetCase& c : cases) {
        // The 7 is a marker that no valid case yields. A refused text must leave the output as it
        // was, so the marker has to survive the call.
        std::int64_t seconds = 7;
        EXPECT_EQ(ParseTimeOffsetText(c.text, seconds), c.valid) << std::wstring(c.text).size();
        EXPECT_EQ(seconds, c.valid ? c.seconds : 7);
    }
}

// Takes the common point list, so the same helper reads a route and a single track segment.
std::vector<std::int64_t> Times(const Wpts& points)
{
    std::vector<std::int64_t> times;
    for (const Waypoint* p : points)
        times.push_back(p->time);
    return times;
}

class TimeToolsTest : public DocTest {
protected:
    ProjectContent& Project() { return doc->GetProject(); }
};

TEST_F(TimeToolsTest, CorrectTimestampsAsksAndShiftsAsOneStep)
{
    Route* route = AddRoute(Project(), L"R", {L"a", L"b", L"c"});
    (*route)[0]->time = T;
    (*route)[2]->time = T + 60;
    Track* track = AddTrack(Project(), L"T", {{L"x"}, {L"y", L"z"}});
    (*(*track)[0])[0]->time = T;
    (*(*track)[1])[0]->time = T + 1;
    (*(*track)[1])[1]->time = T + 2;
    // The indexes mean points for a route but segments for a track. The track entry therefore
    // picks both points of its second segment, and the first segment must keep its time.
    ItemPointSelections selection;
    selection.push_back({MetaItem::OfRoute(route), IndexSet{0, 1, 2}});
    selection.push_back({MetaItem::OfTrack(track), IndexSet{1}});

    // The first two texts are refused, for minute 60 and for missing seconds. The box stays open
    // and takes the third, which is why one input call but two format messages are expected below.
    ui.inputAnswers = {L"1 00:60:00", L"-1 00:10", L"-1 00:10:00"};
    ASSERT_TRUE(doc->CorrectTimestamps(selection));
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].caption, L"Time Stamp Correction");
    EXPECT_EQ(ui.inputs[0].prompt, L"Please insert the time offset (+-dd hh:mm:ss)");
    EXPECT_EQ(ui.inputs[0].defaultValue, L"+0 00:00:00");
    EXPECT_EQ(ui.inputs[0].section, L"Appearance\\DlgTimeStampCorrection");
    EXPECT_EQ(ui.inputMessages, (std::vector<std::wstring>{FormatMessage, FormatMessage}));

    // The middle point never had a time, so it stays 0 instead of becoming -87000.
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T - 87000, 0, T + 60 - 87000}));
    EXPECT_EQ(Times(*(*track)[0]), (std::vector<std::int64_t>{T}));
    EXPECT_EQ(Times(*(*track)[1]), (std::vector<std::int64_t>{T + 1 - 87000, T + 2 - 87000}));
    EXPECT_EQ(UndoName(), L"Time Stamp Correction");
    EXPECT_EQ(UndoCount(), 1u);
    // A single undo must bring back the route and the track together, since both were shifted in
    // one step.
    doc->OnEditUndo();
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{T, 0, T + 60}));
    EXPECT_EQ(Times(*(*track)[1]), (std::vector<std::int64_t>{T + 1, T + 2}));
}

TEST_F(TimeToolsTest, ZeroOffsetOrCancelLeavesNoStep)
{
    Route* route = AddRoute(Project(), L"R", {L"a"});
    (*route)[0]->time = T;
    ItemPointSelections selection;
    selection.push_back({MetaItem::OfRoute(route), IndexSet{0}});
    // Zero is a valid text, so the box accepts it. As it would change nothing, the document must
    // not be marked modified or gain an undo step.
    ui.inputAnswers = {L"+0 00:00:00"};
    doc->CorrectTimestamps(selection);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_FALSE(doc->IsModified());
    // A null answer plays Cancel in the fake input box.
    ui.inputAnswers = {nullptr};
    EXPECT_FALSE(doc->CorrectTimestamps(selection));
    EXPECT_EQ((*route)[0]->time, T);
    EXPECT_TRUE(ui.messages.empty());
}

// --- time planner ----------------------------------------------------------------

// A local source that knows the elevations of some latitudes (latitude × 10).
class LatitudeSource : public GeoElevServer {
public:
    explicit LatitudeSource(std::set<double> known) : m_known(std::move(known)) {}
    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"Latitudes"; }
    bool GetElevation(double& elevation, double latitude, double) override
    {
        // Looking up a double exactly works here because the tests use the whole numbers 1.0 to
        // 3.0 both for the points and for the known set.
        if (m_known.count(latitude) == 0)
            return false;
        elevation = latitude * 10.0;
        return true;
    }
    double GetGridSpacing() const override { return 0.001; }
    bool IsAvailable() override { return true; }

private:
    std::set<double> m_known;
};

class PlannerDocTest : public TimeToolsTest {
protected:
    // A route of three points at latitudes 1, 2 and 3 on meridian 8.
    Route* MakeRoute()
    {
        Route* route = AddRoute(Project(), L"R", {L"a", L"b", L"c"});
        for (std::size_t i = 0; i < 3; ++i) {
            (*route)[i]->lat = static_cast<double>(i + 1);
            (*route)[i]->lon = 8.0;
        }
        route->comment = L"Before";
        return route;
    }
    void UseSource(std::set<double> known)
    {
        AppSettings settings = doc->GetSettings();
        settings.ElevSmoothDownload = false;
        // Each value holds a rank times two, with the low bit as the enabled flag. Index 3 gets
        // 46, rank 23 and off; the value 1 set below is rank 0 and on, so index 5 is the one
        // source in use.
        for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
            settings.ElevSources[i] = static_cast<int>(20 + i) * 2; // disabled
        settings.ElevSources[5] = 1;                                 // the first, enabled
        doc->ApplySettings(settings);
        // The set is captured by value because the document keeps the factory after this method
        // has returned. Each call for source 5 builds a new source with its own copy, and other
        // sources get none.
        doc->SetElevationServerFactory([known](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
            if (args.source != 5)
                return nullptr;
            return std::make_unique<LatitudeSource>(known);
        });
    }
    // Builds what the planner dialog hands back on OK. A speed model is set only when the gradient
    // counts, and the tests that ask for this also have elevations obtained first.
    TimePlannerAnswer Answer(bool gradient, bool obtain)
    {
        TimePlannerAnswer answer;
        answer.settings.startTime = T;
        answer.settings.speed = 10.0;
        answer.settings.summary = L"Plan\n";
        answer.settings.considerGradient = gradient;
        if (gradient)
            answer.settings.SetSpeedModel(std::make_unique<EquivalentFlatDistanceRunning>(0));
        answer.obtainElevations = obtain;
        return answer;
    }
};

TEST_F(PlannerDocTest, PlanIsOneStepAndTheCourseWizardFollowsOnRequest)
{
    Route* route = MakeRoute();
    ui.plannerAnswer = Answer(false, false);
    ui.plannerAnswer.exportAsCourse = true;
    // One OK is for the planner and one for the course wizard. Both are used up by the first run,
    // so the later planner call in this test finds no answer and is cancelled.
    ui.dialogOk = {true, true};
    ASSERT_TRUE(doc->RunTimePlanner(MetaItem::OfRoute(route)));
    EXPECT_EQ(ui.dialogLog, (std::vector<std::string>{"planner", "course"}));
    EXPECT_EQ((*route)[0]->time, T);
    EXPECT_GT((*route)[2]->time, (*route)[1]->time);
    // The plan is appended to the existing comment: a line break, the command's title, the summary
    // with its own line break, then a closing line.
    EXPECT_EQ(route->comment, L"Before\nTime Planner\nPlan\n--\n");
    EXPECT_EQ(UndoName(), L"Time Planner");
    doc->OnEditUndo();
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(route->comment, L"Before");

    // Cancelled, or not a route or track: nothing happens.
    EXPECT_FALSE(doc->RunTimePlanner(MetaItem::OfRoute(route)));
    EXPECT_FALSE(doc->RunTimePlanner(MetaItem::WaypointList(&Project().waypoints)));
    // The cancelled call still logs "planner" as the third entry. The waypoint list is turned away
    // before any dialog opens, so it adds none.
    EXPECT_EQ(ui.dialogLog.size(), 3u);
}

TEST_F(PlannerDocTest, ATrackSegmentIsPlannedOnItsOwn)
{
    Track* track = AddTrack(Project(), L"T", {{L"x"}, {L"y", L"z"}});
    // Both segments get latitudes counted from 1, so the points of the second lie a degree apart
    // and its last point needs a time later than T.
    for (TrkSeg* segment : *track)
        for (std::size_t i = 0; i < segment->size(); ++i)
            (*segment)[i]->lat = static_cast<double>(i + 1);
    ui.plannerAnswer = Answer(false, false);
    ui.dialogOk = {true};
    ASSERT_TRUE(doc->RunTimePlanner(MetaItem::TrackSegment((*track)[1], track)));
    EXPECT_EQ((*(*track)[1])[0]->time, T);
    EXPECT_GT((*(*track)[1])[1]->time, T);
    // The planner must start the clock at the chosen segment and leave its sibling without times.
    EXPECT_EQ((*(*track)[0])[0]->time, 0);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(PlannerDocTest, ObtainedElevationsAndThePlanUndoTogether)
{
    Route* route = MakeRoute();
    // With all three latitudes known, each point gets an elevation and the gradient plan can be
    // computed.
    UseSource({1.0, 2.0, 3.0});
    ui.plannerAnswer = Answer(true, true);
    ui.dialogOk = {true};
    ASSERT_TRUE(doc->RunTimePlanner(MetaItem::OfRoute(route)));
    EXPECT_TRUE((*route)[1]->HasElevation());
    EXPECT_EQ((*route)[0]->time, T);
    EXPECT_GT((*route)[2]->time, T);
    EXPECT_EQ(UndoCount(), 1u);
    // Elevations and times are written by different stages, yet one undo must remove both.
    // Otherwise a user would be left with half of the command.
    doc->OnEditUndo();
    EXPECT_FALSE((*route)[1]->HasElevation());
    EXPECT_EQ(Times(*route), (std::vector<std::int64_t>{0, 0, 0}));
}

TEST_F(PlannerDocTest, MissingElevationRollsBackTheObtainedOnes)
{
    Route* route = MakeRoute();
    // The first two points are filled before the gap at latitude 3 shows up, so there is something
    // to roll back.
    UseSource({1.0, 2.0}); // the last point gets none
    ui.plannerAnswer = Answer(true, true);
    ui.dialogOk = {true};
    EXPECT_FALSE(doc->RunTimePlanner(MetaItem::OfRoute(route)));
    // The failed command must leave no trace: elevations already obtained are removed again, and
    // neither times, comment nor undo list change.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE((*route)[i]->HasElevation()) << i;
        EXPECT_EQ((*route)[i]->time, 0) << i;
    }
    EXPECT_EQ(route->comment, L"Before");
    EXPECT_EQ(UndoCount(), 0u);
    // The download tells about the point it could not fill, then the plan fails.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, L"Error in command <Time Planner>.");
}

} // namespace
