// The Options menu's ticked entries: each changes its setting, tells the
// views, shows its tick and is read back by the next run from the profile.
#include "app/commands/CommandIds.h"
#include "controls/qt/ColumnTreeView.h"
#include "support/geo/model/WayFixtures.h"
#include "ui/frame/MainFrame.h"
#include "ProgramRun.h"

#include <QAction>
#include <QCoreApplication>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace waytest;

// Records the codes of the broadcasts it receives.
class HintLog : public UpdateReceiver {
public:
    // Keeps only the code; the tests count broadcasts and need neither the sender nor the hint
    // object.
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint*) override { codes.push_back(code); }
    std::vector<HintCode> codes;
};

// Triggers the real menu actions and compares four things: the stored setting, the ticks, the
// project tree and the broadcasts logged in hints. Restart ends the run and begins another with
// the same sample project, so a choice that still shows afterwards came from the saved settings
// and not from the old window.
class OptionsMenuTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1100, 700));
        // Fixes the method of distance calculation in each run, so that the lengths expected in
        // the tree do not depend on the default.
        doc->GetSettingsForUpdate().Method = static_cast<int>(Sphere);
        ProjectContent& p = doc->GetProject();
        auto route = std::make_unique<Route>(MakeWay({{0.0}, {10000.0}}));
        route->name = L"R1";
        p.routes.Append(std::move(route));
        // Two segments of two points each, which gives the two child rows that SegmentRows looks
        // for.
        auto track = std::make_unique<Track>(MakeWayTrack({{{0.0}, {1000.0}}, {{2000.0}, {3000.0}}}));
        track->name = L"T1";
        p.tracks.Append(std::move(track));
        // The ways were appended directly to the project, so the views have to be told before the
        // tree can show them.
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        // Added after the broadcast above, so that one is not in the log and the counts start from
        // what the tests do.
        doc->AddView(&hints);
        QCoreApplication::processEvents();
    }
    void Stop() override
    {
        // There is no document to detach from if the start failed early. Otherwise the log leaves
        // the document before the base class ends the run.
        if (doc)
            doc->RemoveView(&hints);
        // Counts start again from zero after a Restart.
        hints.codes.clear();
        ProgramRun::Stop();
    }
    void Restart()
    {
        Stop();
        Start();
    }

    // Runs a menu entry the way a click does: only an enabled one.
    void Choose(unsigned id)
    {
        // The enabled state is brought up to date first, or the check below could judge a stale
        // one. After the trigger, pending events run and the ticks are refreshed, so callers see
        // the finished result.
        frame->UpdateCommandUi();
        QAction* action = frame->GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
        frame->UpdateCommandUi();
    }
    bool Ticked(unsigned id)
    {
        frame->UpdateCommandUi();
        QAction* action = frame->GetAction(id);
        // A missing action counts as not ticked.
        return action != nullptr && action->isChecked();
    }
    // Walks the ids from first to last inclusive, so a group must have consecutive ids. Comparing
    // the result with a one-element vector proves both that the entry is ticked and that its
    // neighbours are not.
    std::vector<unsigned> TickedOf(unsigned first, unsigned last)
    {
        std::vector<unsigned> ticked;
        for (unsigned id = first; id <= last; ++id)
            if (Ticked(id))
                ticked.push_back(id);
        return ticked;
    }

    CColumnTreeView& Tree() { return frame->GetProjectView()->GetColumnTree(); }
    // The header title and the route's cell of the tree's distance column.
    std::wstring DistanceTitle() { return Tree().HeaderText(DistanceColumn()).toStdWString(); }
    std::wstring RouteDistance()
    {
        QTreeWidgetItem* row = frame->GetProjectView()->FindItem(MetaItem::OfRoute(doc->GetProject().routes[0]));
        // The placeholder text makes a missing row show up as a readable mismatch in the
        // comparison.
        return row == nullptr ? L"(no row)" : Tree().GetItemColumnText(row, DistanceColumn()).toStdWString();
    }
    // Found by the start of its title, because the unit in the brackets changes from Total[km] to
    // Total[mi]. With no match it returns column 0, whose title then fails the comparison in the
    // test.
    int DistanceColumn()
    {
        for (int c = 0; c < Tree().HeaderItemCount(); ++c)
            if (Tree().HeaderText(c).startsWith(QStringLiteral("Total[")))
                return c;
        return 0;
    }
    int SegmentRows()
    {
        QTreeWidgetItem* row = frame->GetProjectView()->FindItem(MetaItem::OfTrack(doc->GetProject().tracks[0]));
        // -1 keeps a missing track row apart from a track that shows no segments, which gives 0.
        return row == nullptr ? -1 : row->childCount();
    }
    int Count(HintCode code) const
    {
        int n = 0;
        for (HintCode c : hints.codes)
            n += c == code ? 1 : 0;
        return n;
    }

    HintLog hints;
};

TEST_F(OptionsMenuTest, SystemOfMeasurementChangesTheUnitsAndIsKept)
{
    EXPECT_EQ(TickedOf(CmdId::OptionsMetric, CmdId::OptionsImperial), std::vector<unsigned>{CmdId::OptionsMetric});
    EXPECT_EQ(DistanceTitle(), L"Total[km]");
    EXPECT_EQ(RouteDistance(), L"10.000");

    // The one already chosen tells nobody.
    Choose(CmdId::OptionsMetric);
    EXPECT_EQ(Count(HintCode::Units), 0);

    Choose(CmdId::OptionsImperial);
    EXPECT_EQ(Count(HintCode::Units), 1);
    EXPECT_EQ(doc->GetSettings().SystemOfMeasurement, 1);
    EXPECT_EQ(TickedOf(CmdId::OptionsMetric, CmdId::OptionsImperial), std::vector<unsigned>{CmdId::OptionsImperial});
    EXPECT_EQ(DistanceTitle(), L"Total[mi]");
    // 10000 m / 1609.344 m per mile = 6.2137, shown with three decimals.
    EXPECT_EQ(RouteDistance(), L"6.214");

    Restart();
    EXPECT_EQ(TickedOf(CmdId::OptionsMetric, CmdId::OptionsImperial), std::vector<unsigned>{CmdId::OptionsImperial});
    EXPECT_EQ(DistanceTitle(), L"Total[mi]");

    Choose(CmdId::OptionsMetric);
    EXPECT_EQ(DistanceTitle(), L"Total[km]");
    EXPECT_EQ(RouteDistance(), L"10.000");
}

TEST_F(OptionsMenuTest, RoutingProfileAndAvoidFlagsAreTickedAndKept)
{
    for (unsigned id = CmdId::OptionsRoutingNone; id <= CmdId::OptionsRoutingPedestrian; ++id) {
        SCOPED_TRACE(id);
        const int before = Count(HintCode::RoutingProfile);
        Choose(id);
        EXPECT_EQ(Count(HintCode::RoutingProfile), before + 1);
        // The entries stand in the order of the stored values: the first id gives 0, the next one
        // 1, and so on.
        EXPECT_EQ(doc->GetSettings().RoutingProfileType, static_cast<int>(id - CmdId::OptionsRoutingNone));
        EXPECT_EQ(TickedOf(CmdId::OptionsRoutingNone, CmdId::OptionsRoutingPedestrian), std::vector<unsigned>{id});
    }

    // Each avoid entry toggles its own bit; twice gives the flags back.
    struct Case {
        unsigned id;
        int bit;
    };
    const Case cases[] = {{CmdId::OptionsAvoidFerry, 1}, {CmdId::OptionsAvoidTollRoads, 2}, {CmdId::OptionsAvoidTracks, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int flags = doc->GetSettings().RoutingProfileFlags;
        const int before = Count(HintCode::RoutingProfile);
        Choose(c.id);
        // The exclusive or flips one bit and leaves the others alone. The tick expected next also
        // requires the bit to be clear at the start.
        EXPECT_EQ(doc->GetSettings().RoutingProfileFlags, flags ^ c.bit);
        EXPECT_TRUE(Ticked(c.id));
        Choose(c.id);
        EXPECT_EQ(doc->GetSettings().RoutingProfileFlags, flags);
        EXPECT_FALSE(Ticked(c.id));
        // Setting and clearing each send their own broadcast, hence two.
        EXPECT_EQ(Count(HintCode::RoutingProfile), before + 2);
    }

    Choose(CmdId::OptionsRoutingCityBike);
    Choose(CmdId::OptionsAvoidFerry);
    Choose(CmdId::OptionsAvoidTracks);
    Restart();
    EXPECT_EQ(TickedOf(CmdId::OptionsRoutingNone, CmdId::OptionsRoutingPedestrian),
              std::vector<unsigned>{CmdId::OptionsRoutingCityBike});
    EXPECT_TRUE(Ticked(CmdId::OptionsAvoidFerry));
    EXPECT_FALSE(Ticked(CmdId::OptionsAvoidTollRoads));
    EXPECT_TRUE(Ticked(CmdId::OptionsAvoidTracks));
    // Ferry 1 plus tracks 4 gives 5; the loop above left each bit clear, so these choices set
    // them.
    EXPECT_EQ(doc->GetSettings().RoutingProfileFlags, 5);
}

TEST_F(OptionsMenuTest, HideTrackSegmentsShowsAndHidesTheSegmentRows)
{
    // Segments are hidden by default: the track has no rows below it.
    ASSERT_TRUE(Ticked(CmdId::OptionsHideTrackSegments));
    EXPECT_EQ(SegmentRows(), 0);

    Choose(CmdId::OptionsHideTrackSegments);
    // The entry is worded as hiding, so choosing it while ticked clears the tick and brings the
    // two segment rows into view.
    EXPECT_EQ(Count(HintCode::TrackSegmentsHidden), 1);
    EXPECT_FALSE(Ticked(CmdId::OptionsHideTrackSegments));
    EXPECT_EQ(SegmentRows(), 2);

    Restart();
    EXPECT_FALSE(Ticked(CmdId::OptionsHideTrackSegments));
    // The tree is new after the restart, so its rows follow the setting that was read back, not
    // the earlier display.
    EXPECT_EQ(SegmentRows(), 2);

    Choose(CmdId::OptionsHideTrackSegments);
    EXPECT_TRUE(Ticked(CmdId::OptionsHideTrackSegments));
    EXPECT_EQ(SegmentRows(), 0);
}

} // namespace
