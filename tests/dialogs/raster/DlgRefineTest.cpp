// The refine dialog of the map import: which source it asks, the numbered
// lines it makes of routes and tracks, and what it remembers.
#include "dialogs/raster/DlgRefine.h"

#include "app/profile/Profile.h"
#include "geo/model/ProjectContent.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<Waypoint> At(double lat, double lon)
{
    auto w = std::make_unique<Waypoint>();
    w->lat = lat;
    w->lon = lon;
    return w;
}

// Two routes of three points, one waypoint and a track of two segments.
void FillProject(ProjectContent& content)
{
    // The waypoint comes first in the container walk the test expects: it gets number 0, ahead of
    // both routes and the track.
    content.waypoints.Append(At(1, 1));
    for (int r = 0; r < 2; ++r) {
        auto route = std::make_unique<Route>();
        // Route r lies on latitude 10 + r with longitudes 0, 1 and 2, so every point can be told
        // apart: the second route starts at (11, 0).
        for (int i = 0; i < 3; ++i)
            route->Append(At(10 + r, i));
        content.routes.Append(std::move(route));
    }
    auto track = std::make_unique<Track>();
    for (int s = 0; s < 2; ++s) {
        auto segment = std::make_unique<TrkSeg>();
        segment->Append(At(20, s));
        segment->Append(At(21, s));
        track->Append(std::move(segment));
    }
    content.tracks.Append(std::move(track));
}

// Shared between a test and both source callbacks: the counters show which source was asked, and
// succeed decides what either one returns.
struct Calls {
    int file = 0;
    int paste = 0;
    bool succeed = true;
};

// Both callbacks hold calls by reference, so it must outlive the dialog. In return, a test can
// change succeed up to the moment accept() asks a source. The file source comes first in the
// braces, the paste source second.
CDlgRefine::Sources SourcesFor(Calls& calls)
{
    return {[&calls](QWidget*, ProjectContent& c) {
                ++calls.file;
                if (calls.succeed)
                    FillProject(c);
                return calls.succeed;
            },
            [&calls](QWidget*, ProjectContent& c) {
                ++calls.paste;
                if (calls.succeed)
                    FillProject(c);
                return calls.succeed;
            }};
}

} // namespace

TEST(DlgRefineTest, RoutesAndTracksBecomeSeparateNumberedLines)
{
    Profile profile;
    Calls calls;
    CDlgRefine dialog(nullptr, profile, SourcesFor(calls));
    dialog.LimitEdit()->setText("7");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(calls.file, 1);
    EXPECT_EQ(calls.paste, 0);
    EXPECT_EQ(dialog.limit, 7);
    // Waypoint 0; routes 1-3 and 5-7; the track's two segments joined as 9-12.
    const std::int64_t expected[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12};
    // 1 waypoint + 2 × 3 route points + 2 × 2 track points = 11. It has to be an ASSERT, because
    // the loop below indexes expected by the dialog's own size.
    ASSERT_EQ(dialog.points.size(), std::size(expected));
    for (std::size_t i = 0; i < dialog.points.size(); ++i) {
        const ReferencePoint& p = dialog.points[i];
        // The gaps at 4 and 8 keep the lines apart: consecutive numbers belong to one line, a
        // skipped number starts another.
        EXPECT_EQ(p.sequence, expected[i]) << i;
        EXPECT_FALSE(p.valid);
        EXPECT_TRUE(p.label.empty());
        EXPECT_EQ(p.x, 0);
        EXPECT_TRUE(p.HasCoordinates());
    }
    // Index 4 follows the waypoint (0) and the first route (1 to 3), so it is the second route's
    // first point.
    EXPECT_DOUBLE_EQ(dialog.points[4].latitude, 11);
    EXPECT_DOUBLE_EQ(dialog.points[4].longitude, 0);
}

TEST(DlgRefineTest, StaysOpenWhenNothingWasReadAndAsksTheChosenSource)
{
    Profile profile;
    Calls calls;
    calls.succeed = false;
    CDlgRefine dialog(nullptr, profile, SourcesFor(calls));
    dialog.ClipboardButton()->setChecked(true);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(calls.paste, 1);
    EXPECT_EQ(calls.file, 0);
    EXPECT_TRUE(dialog.points.empty());
}

TEST(DlgRefineTest, RemembersSourceAndLimitButNeverOffersTheGpsDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string ini = (dir.path() + "/profile.ini").toStdString();
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(ini));
    Calls calls;
    {
        // Neither accept() nor reject() is called in this block, so the changed source and limit
        // must reach the profile by the time the dialog is destroyed.
        CDlgRefine dialog(nullptr, profile, SourcesFor(calls));
        EXPECT_TRUE(dialog.FileButton()->isChecked());
        EXPECT_EQ(dialog.LimitEdit()->text(), "0");
        EXPECT_FALSE(dialog.GpsButton()->isEnabled());
        dialog.ClipboardButton()->setChecked(true);
        dialog.LimitEdit()->setText("12");
    }
    {
        CDlgRefine dialog(nullptr, profile, SourcesFor(calls));
        EXPECT_TRUE(dialog.ClipboardButton()->isChecked());
        EXPECT_EQ(dialog.LimitEdit()->text(), "12");
    }
    // A stored GPS source falls back to the file.
    profile.WriteProfileInt(L"Appearance\\DlgRefine", L"RefineType", CDlgRefine::kFromGps);
    // The dialogs of the blocks above are already destroyed, so neither can store its own choice
    // over the value just written.
    CDlgRefine dialog(nullptr, profile, SourcesFor(calls));
    EXPECT_TRUE(dialog.FileButton()->isChecked());
    EXPECT_FALSE(dialog.GpsButton()->isChecked());
}
