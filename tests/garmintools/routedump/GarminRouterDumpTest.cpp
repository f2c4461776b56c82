// The queue dumps of the route search: one GPX file per frame, one track
// per open entry from the start of its arc to its end, named with its costs
// in metres; the search itself is not changed by them.
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/routedump/GpxDumpWriter.h"
#include "garmintools/routedump/GpxQueueDump.h"

#include "filters/gpx/FilterGPX.h"
#include "garmin/set/GarminMapSet.h"
#include "geo/base/Geodesy.h"
#include "geo/model/ProjectContent.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(GarminRouterDumpPathTest, FrameNumbersHaveAtLeastTwoDigits)
{
    struct Case {
        const wchar_t* base;
        std::size_t frame;
        const wchar_t* path;
    };
    const Case cases[] = {{L"q", 0, L"q.00.gpx"}, {L"q", 12, L"q.12.gpx"}, {L"q", 100, L"q.100.gpx"},
        {L"/tmp/dumps/run.q", 7, L"/tmp/dumps/run.q.07.gpx"}};
    for (const Case& c : cases)
        EXPECT_EQ(GarminRouter::FormatDumpPath(c.base, c.frame), c.path);
}

TEST(GpxDumpWriterTest, PointsNeedATrackAndTracksEndInTheProject)
{
    GpxDumpWriter writer;
    EXPECT_FALSE(writer.AddPoint(1, 2, nullptr));
    EXPECT_FALSE(writer.EndTrack());
    ASSERT_TRUE(writer.BeginTrack(L"dropped", 0x00FF00));
    ASSERT_TRUE(writer.AddPoint(1, 2, L"a"));
    // A new track drops the unfinished one.
    ASSERT_TRUE(writer.BeginTrack(nullptr, 0xFF000000u));
    ASSERT_TRUE(writer.AddPoint(3, 4, nullptr));
    ASSERT_TRUE(writer.AddPoint(5, 6, L"b"));
    ASSERT_TRUE(writer.EndTrack());
    EXPECT_FALSE(writer.EndTrack());
    const ProjectContent& content = writer.GetContent();
    ASSERT_EQ(content.tracks.GetCount(), 1u);
    const Track& track = *content.tracks[0];
    EXPECT_EQ(track.name, L"");
    EXPECT_EQ(track.colour, 0xFF000000u);
    ASSERT_EQ(track.GetCount(), 1u);
    ASSERT_EQ(track[0]->GetCount(), 2u);
    EXPECT_EQ((*track[0])[0]->lat, 3);
    EXPECT_EQ((*track[0])[1]->name, L"b");
    writer.Clear();
    EXPECT_TRUE(writer.GetContent().tracks.GetCount() == 0);
}

// One dump track's name, read back into its parts.
struct TraceName {
    std::wstring from, to;
    unsigned arc = 0;
    double g = 0, length = 0, f = 0;
};

bool ParseTraceName(const std::wstring& name, TraceName& out)
{
    const std::size_t dot = name.find(L'.'), dash = name.find(L'-'), blank = name.find(L' ');
    if (dot == std::wstring::npos || dash == std::wstring::npos || blank == std::wstring::npos)
        return false;
    out.from = name.substr(0, dot);
    out.arc = static_cast<unsigned>(std::wcstoul(name.substr(dot + 1, dash - dot - 1).c_str(), nullptr, 16));
    out.to = name.substr(dash + 1, blank - dash - 1);
    double g1, z1, z2, g2, h, g3;
    return std::swscanf(name.c_str() + blank, L" %lf+%lf+%lf(%lf)=%lf(g)+%lf(h)=%lf f=%lf[m]", &g1, &z1, &z2,
               &out.length, &g2, &h, &g3, &out.f) == 8 &&
        z1 == 0 && z2 == 0 && h == 0 && g1 == g2 && g2 == g3 && (out.g = g1, true);
}

class RouterDumps : public testing::Test {
protected:
    void SetUp() override
    {
        router.SetQueueDumpWriter(&WriteQueueDumpAsGpx);  // as the Garmin map server does
        map.AddListener(&listener);
        ASSERT_TRUE(map.Open(kvtest::TestDataPath("data/garmin/routing_tiles.img").wstring(), L"", false));
    }
    ProjectContent Read(const std::string& path)
    {
        ProjectContent content;
        FilterGPX filter;
        EXPECT_TRUE(filter.Import(std::wstring(path.begin(), path.end()).c_str(), &content)) << path;
        return content;
    }

    GarminRouter router;
    GarminRouterListener listener{router};
    GarminMapSet map;
    const PathProfileFoot foot{false, false, false};
    // Across the three tiles, the source between two junctions.
    const GarminPosition source{47.7001, 9.5031};
    const GarminPosition destination{47.7299, 9.6139};
};

// A budget that forces compactions: every frame writes its own file, which
// the GPX reader of this system and gpsbabel read; the first holds one track
// per start entry from "Src" at the asked-for source; the figures are the
// entry's costs in metres. The route is the one found without dumps.
TEST_F(RouterDumps, EveryFrameWritesItsOpenList)
{
    kvtest::TempFolder folder("kv-dumps");
    std::vector<GarminPosition> plain, dumped;
    ASSERT_EQ(router.FindRoute(foot, source, destination, plain), GarminRouter::Found);
    const GarminPosition snapped = plain.back();
    std::uint64_t entries = 4;
    for (; entries < 400; entries += 2) {
        router.SetFrameBudget(entries * 72);
        plain.clear();
        router.FindRoute(foot, source, destination, plain);
        if (router.GetLastStats().frames >= 13)
            break;
    }
    const GarminRouter::SearchStats stats = router.GetLastStats();
    ASSERT_GE(stats.frames, 13u) << "no budget gives 13 frames";
    const int status = router.FindRoute(foot, source, destination, plain);

    const std::string base = folder.Path("q");
    router.SetDumpBase(std::wstring(base.begin(), base.end()));
    EXPECT_EQ(router.FindRoute(foot, source, destination, dumped), status);
    ASSERT_EQ(router.GetLastStats().frames, stats.frames);
    ASSERT_EQ(dumped.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_TRUE(dumped[i].lat == plain[i].lat && dumped[i].lon == plain[i].lon) << i;

    for (std::size_t k = 0; k < stats.frames; ++k) {
        const std::string path = Narrow(GarminRouter::FormatDumpPath(std::wstring(base.begin(), base.end()), k));
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(Narrow(GarminRouter::FormatDumpPath(
        std::wstring(base.begin(), base.end()), stats.frames))));

    const ProjectContent first = Read(folder.Path("q.00.gpx"));
    EXPECT_EQ(first.name, L"Links");
    ASSERT_EQ(first.tracks.GetCount(), 2u);  // both ways along the source's street
    for (std::size_t i = 0; i < first.tracks.GetCount(); ++i) {
        const Track& track = *first.tracks[i];
        SCOPED_TRACE(Narrow(track.name));
        TraceName name;
        ASSERT_TRUE(ParseTraceName(track.name, name));
        EXPECT_EQ(name.from, L"Src");
        EXPECT_EQ(name.to.find(L"5210000"), 0u);
        EXPECT_EQ(name.to.find_first_not_of(L"0123456789abcdef", 9), std::wstring::npos);
        EXPECT_GE(name.to.size(), 8u + 1u + 8u);
        EXPECT_LT(name.arc, 2u);
        EXPECT_EQ(track.colour, 0xFF000000u);
        ASSERT_EQ(track.GetCount(), 1u);
        ASSERT_EQ(track[0]->GetCount(), 2u);
        const Waypoint& a = *(*track[0])[0];
        const Waypoint& b = *(*track[0])[1];
        EXPECT_NEAR(a.lat, source.lat, 1e-8);
        EXPECT_NEAR(a.lon, source.lon, 1e-8);
        EXPECT_TRUE(a.name.empty());
        // A start entry's g is its stub's length; f adds the straight line
        // from the stub's end to the snapped destination (4.8 m units).
        EXPECT_EQ(name.g, name.length);
        EXPECT_NEAR(name.f - name.g, GreatCircleDistance(b.lon, b.lat, snapped.lon, snapped.lat), 4.8);
        EXPECT_NEAR(name.g, GreatCircleDistance(a.lon, a.lat, b.lon, b.lat), 0.1 * name.g + 10.0);
    }
    const ProjectContent twelfth = Read(folder.Path("q.12.gpx"));
    EXPECT_GT(twelfth.tracks.GetCount(), 0u);
    for (std::size_t i = 0; i < twelfth.tracks.GetCount(); ++i) {
        TraceName name;
        EXPECT_TRUE(ParseTraceName(twelfth.tracks[i]->name, name)) << Narrow(twelfth.tracks[i]->name);
        EXPECT_GE(name.f, name.g);
    }

    if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed";
    for (const char* file : {"q.00.gpx", "q.12.gpx"}) {
        const std::string out = folder.Path(std::string(file) + ".csv");
        const std::string command = "gpsbabel -t -i gpx -f '" + folder.Path(file) + "' -o unicsv -F '" + out + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_GT(std::filesystem::file_size(out), 0u);
    }
}

// A dump that cannot be written is passed over: the search goes on.
TEST_F(RouterDumps, AnUnwritableDumpLeavesTheSearchAlone)
{
    kvtest::TempFolder folder("kv-dumps");
    std::vector<GarminPosition> plain, dumped;
    ASSERT_EQ(router.FindRoute(foot, source, destination, plain), GarminRouter::Found);
    const std::string base = folder.Path("missing/q");
    router.SetDumpBase(std::wstring(base.begin(), base.end()));
    ASSERT_EQ(router.FindRoute(foot, source, destination, dumped), GarminRouter::Found);
    EXPECT_EQ(dumped.size(), plain.size());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

// A search of more than a hundred frames: the mainland's streets towards an
// island whose ferry is avoided, under a budget small enough. Every frame
// has its own file, frame 100 as q.100.gpx, which the GPX reader and
// gpsbabel read.
TEST_F(RouterDumps, TheHundredthFrameHasAFileOfItsOwn)
{
    kvtest::TempFolder folder("kv-dumps");
    const PathProfileFoot noFerry{false, true, false};
    const GarminPosition island{47.7320, 9.6272};  // the island street
    std::vector<GarminPosition> route;
    ASSERT_EQ(router.FindRoute(foot, source, island, route), GarminRouter::Found);
    route.clear();
    ASSERT_EQ(router.FindRoute(noFerry, source, island, route), GarminRouter::NoRoute);
    std::uint64_t entries = 4;
    for (; entries < 2000; entries += (entries + 7) / 8) {
        router.SetFrameBudget(entries * 72);
        router.FindRoute(noFerry, source, island, route);
        if (router.GetLastStats().frames > 100)
            break;
    }
    const std::size_t frames = router.GetLastStats().frames;
    ASSERT_GT(frames, 100u) << "no budget gives 101 frames";

    const std::string base = folder.Path("q");
    router.SetDumpBase(std::wstring(base.begin(), base.end()));
    EXPECT_EQ(router.FindRoute(noFerry, source, island, route), GarminRouter::OutOfMemory);
    ASSERT_EQ(router.GetLastStats().frames, frames);
    std::set<std::string> expected, written;
    for (std::size_t k = 0; k < frames; ++k)
        expected.insert(std::filesystem::path(
            Narrow(GarminRouter::FormatDumpPath(std::wstring(base.begin(), base.end()), k))).filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, expected);
    ASSERT_TRUE(written.count("q.100.gpx"));

    const ProjectContent hundredth = Read(folder.Path("q.100.gpx"));
    EXPECT_EQ(hundredth.name, L"Links");
    ASSERT_GT(hundredth.tracks.GetCount(), 0u);
    for (std::size_t i = 0; i < hundredth.tracks.GetCount(); ++i) {
        TraceName name;
        EXPECT_TRUE(ParseTraceName(hundredth.tracks[i]->name, name)) << Narrow(hundredth.tracks[i]->name);
        EXPECT_GE(name.f, name.g);
    }

    if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed";
    const std::string out = folder.Path("q.100.csv");
    const std::string command = "gpsbabel -t -i gpx -f '" + folder.Path("q.100.gpx") + "' -o unicsv -F '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_GT(std::filesystem::file_size(out), 0u);
}

} // namespace
