// Project/Routing through the document: a fake Garmin map answers the map
// query and routes each leg; the document joins the legs into one new track.
#include "DocTestSupport.h"

#include "garmintools/router/GarminRouteOffer.h"
#include "garmintools/router/IGarminRouteMap.h"
#include "garmintools/router/IPathProfile.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// Routes every leg as source, a point between, destination; or answers a
// fixed status.
class FakeRouteMap : public IGarminRouteMap {
public:
    bool open = true;
    RouteStatus answer = RouteStatus::Found;
    std::vector<std::wstring> profiles;

    bool IsOpen() const override { return open; }
    RouteResult FindRoute(const GarminPosition& source, const GarminPosition& destination,
        const IPathProfile& profile, RouteContinueCallback callback, void* user) override
    {
        // Recorded before the callback and the status are looked at, so the size of profiles
        // counts each call, failed ones too. A null name is stored as an empty string because a
        // std::wstring can't be built from a null pointer.
        profiles.push_back(profile.GetName() ? profile.GetName() : L"");
        // Asked once per leg, with no offer and zero progress; a false answer ends the leg as
        // cancelled.
        if (callback && !callback(nullptr, 0, user))
            return RouteResult(RouteStatus::Cancelled);
        if (answer != RouteStatus::Found)
            return RouteResult(answer);
        // Halfway between the ends, with the longitude moved by 0.001 so that the point differs
        // from the exact midpoint.
        const GarminPosition middle{(source.lat + destination.lat) / 2, (source.lon + destination.lon) / 2 + 0.001};
        return RouteResult(std::make_unique<GarminRouteOffer>(std::vector<GarminPosition>{source, middle, destination}));
    }
};

// Answers the document's map query by writing the map into the hint and setting value to 1. With
// map null it leaves the hint untouched, which is how a test plays a program with no map to offer.
struct MapAnswer : UpdateReceiver {
    IGarminRouteMap* map = nullptr;
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        if (code == HintCode::QueryGarminMap && hint && map) {
            hint->data = map;
            hint->value = 1;
        }
    }
};

class RoutingTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        answer.map = &map;
        doc->AddView(&answer);
        Settings().RoutingProfileType = 1;
        // Already there before routing, so the routed track lands at index 1 and an undo can be
        // seen to remove only that one.
        auto track = std::make_unique<Track>();
        track->name = L"Existing";
        Project().tracks.Append(std::move(track));
        auto route = std::make_unique<Route>();
        route->name = L"Tour";
        route->colour = 0x00123456;
        // Gives 47.70/9.50, 47.71/9.52 and 47.72/9.54: three points, hence two legs to route.
        for (int i = 0; i < 3; ++i) {
            auto p = std::make_unique<Waypoint>();
            p->lat = 47.70 + 0.01 * i;
            p->lon = 9.50 + 0.02 * i;
            route->Append(std::move(p));
        }
        (*route)[0]->name = L"Start";
        (*route)[0]->elevation = 400;
        (*route)[0]->time = 1700000000;
        // Taken before the move, since route is null afterwards. The project then owns the object,
        // and tour only points at it.
        tour = route.get();
        Project().routes.Append(std::move(route));
    }
    ProjectContent& Project() { return doc->GetProject(); }
    AppSettings& Settings() { return doc->GetSettingsForUpdate(); }
    bool RouteTour() { return doc->RouteSegments(MetaItem::OfRoute(tour)); }

    FakeRouteMap map;
    MapAnswer answer;
    Route* tour = nullptr;
};

// The failure table compares these texts whole, line breaks included, so a change of wording in
// the document has to be repeated here.
constexpr const wchar_t* NoMap =
    L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map path.";
constexpr const wchar_t* Disabled = L"Routing is currently disabled.\nPlease select a routing profile from "
                                    L"Menu-Options-Preferences-Routing and try again.";
constexpr const wchar_t* NoRouting = L"Routing failed.\nYour current map doesn't contain routing information.";
constexpr const wchar_t* NoMemory = L"Routing failed.\nThere is not enough memory available to calculate the path. "
                                    L"To solve the problem please use a smaller map or reduce the routing distance.";
constexpr const wchar_t* NoPath =
    L"Routing failed.\nNo valid path found to connect the wanted points using the current profile.";

TEST_F(RoutingTest, ARouteBecomesOneUndoableTrackAlongTheLegs)
{
    ASSERT_TRUE(RouteTour());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.progressTexts,
        (std::vector<std::wstring>{L"Calculating route segment 1/2.", L"Calculating route segment 2/2."}));
    // The legs take unknown time: the bar only shows activity.
    EXPECT_EQ(ui.progressMarquee, 1000u);
    // One router call per leg, both with the profile that type 1 selects.
    EXPECT_EQ(map.profiles, (std::vector<std::wstring>{L"Car", L"Car"}));
    ASSERT_EQ(Project().tracks.GetCount(), 2u);
    const Track& track = *Project().tracks[1];
    // The track's name is the route's name, a dot and the profile's name.
    EXPECT_EQ(track.name, L"Tour.Car");
    // RoutingTrackColor is left alone here, and the track takes the route's colour; the next test
    // sets it and gets that colour instead.
    EXPECT_EQ(track.colour, 0x00123456u);
    ASSERT_EQ(track.GetCount(), 1u);
    // Two legs of three points share the junction, so 3 + 3 - 1 = 5 points. Indices 0, 2 and 4 are
    // the route's own points, 1 and 3 the middles made by the fake map.
    const TrkSeg& seg = *track[0];
    // First point a full copy, the junction once, the legs' middles between.
    ASSERT_EQ(seg.GetCount(), 5u);
    EXPECT_EQ(seg[0]->name, tour->operator[](0)->name);
    EXPECT_EQ(seg[0]->elevation, 400);
    EXPECT_EQ(seg[0]->time, 1700000000);
    EXPECT_EQ(seg[2]->lat, (*tour)[1]->lat);
    EXPECT_EQ(seg[4]->lon, (*tour)[2]->lon);
    // Both legs go in as a single command, so one undo takes the whole track away.
    EXPECT_EQ(UndoCount(), 1u);
    doc->OnEditUndo();
    ASSERT_EQ(Project().tracks.GetCount(), 1u);
    EXPECT_EQ(Project().tracks[0]->name, L"Existing");
}

TEST_F(RoutingTest, SettingsNameColourAndProfile)
{
    // Type 9 still routes, but the track gets the suffix "routed" in place of a profile name.
    Settings().RoutingProfileType = 9;
    Settings().RoutingTrackColor = 0x00ABCDEF;
    ASSERT_TRUE(RouteTour());
    EXPECT_EQ(Project().tracks[1]->name, L"Tour.routed");
    EXPECT_EQ(Project().tracks[1]->colour, 0x00ABCDEFu);

    // Flags 5: tracks and ferries avoided, toll roads not.
    Settings().RoutingProfileType = 1;
    Settings().RoutingProfileFlags = 5;
    std::unique_ptr<IPathProfile> profile = doc->CreatePathProfile();
    ASSERT_TRUE(profile);
    // The three arcs have equal length and one feature each, so a difference in cost can only come
    // from that feature.
    NodArc track, ferry, toll;
    track.length = ferry.length = toll.length = 10;
    track.flags = NodArc::Group2;
    ferry.flags = NodArc::Group3;
    toll.classByte = NodArc::Toll;
    // A cost of -1 bars the arc from the route; a positive cost leaves it usable.
    EXPECT_EQ(profile->GetCost(track), -1);
    EXPECT_EQ(profile->GetCost(ferry), -1);
    EXPECT_GT(profile->GetCost(toll), 0);
    // Type 0 means routing is off and yields no profile, the state behind the "routing off" case
    // below.
    Settings().RoutingProfileType = 0;
    EXPECT_FALSE(doc->CreatePathProfile());
}

// Every way of failing: the message (none on cancel), no router call where
// none is needed, no progress window before the settings are checked, no
// track and no undo step.
TEST_F(RoutingTest, FailuresSayWhyAndInsertNothing)
{
    struct Case {
        const char* what;
        int profileType;
        bool mapOpen;
        bool answerQuery;
        RouteStatus answer;
        int points;
        const wchar_t* message;  // null: silence
        bool progressWindow;
        std::size_t routerCalls;
    };
    // The first three rows fail before the progress window opens and before the router is called.
    // The next four stop at the first leg, so they count one call and not two. A single point has
    // no leg at all: the window opens, the router stays unused and the result is reported as no
    // path.
    const Case cases[] = {
        {"routing off", 0, true, true, RouteStatus::Found, 3, Disabled, false, 0},
        {"no map answer", 1, true, false, RouteStatus::Found, 3, NoMap, false, 0},
        {"map closed", 1, false, true, RouteStatus::Found, 3, NoMap, false, 0},
        {"no routing data", 1, true, true, RouteStatus::NoRouting, 3, NoRouting, true, 1},
        {"memory", 1, true, true, RouteStatus::Failed, 3, NoMemory, true, 1},
        {"no path", 1, true, true, RouteStatus::NoPath, 3, NoPath, true, 1},
        {"cancelled", 1, true, true, RouteStatus::Cancelled, 3, nullptr, true, 1},
        {"one point", 1, true, true, RouteStatus::Found, 1, NoPath, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings().RoutingProfileType = c.profileType;
        map.open = c.mapOpen;
        map.answer = c.answer;
        map.profiles.clear();
        // A null map keeps the receiver silent. An unanswered query and a closed map end in the
        // same message.
        answer.map = c.answerQuery ? &map : nullptr;
        // Points are cut from the end and never put back, so the row with one point has to stay
        // last.
        while (tour->GetCount() > static_cast<std::size_t>(c.points))
            tour->RemoveIndices(IndexSet{tour->GetCount() - 1});
        ui.messages.clear();
        // The counter runs on across the rows, so only its change within this row counts.
        const int opened = ui.progressWindowsOpened;
        EXPECT_FALSE(RouteTour());
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
            EXPECT_EQ(ui.messages[0].caption, L"Routing");
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        EXPECT_EQ(ui.progressWindowsOpened > opened, c.progressWindow);
        EXPECT_EQ(map.profiles.size(), c.routerCalls);
        EXPECT_EQ(Project().tracks.GetCount(), 1u);
        EXPECT_EQ(UndoCount(), 0u);
    }
}

} // namespace
