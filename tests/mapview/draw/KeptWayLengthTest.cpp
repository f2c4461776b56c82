// The kept caption length: bit for bit the model's sums, long ways summed off
// the asking thread, a change of the points or the options summed anew.
#include "mapview/draw/KeptWayLength.h"

#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapTrackItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A seeded walk of n points in segments of the given sizes (0: an empty segment).
void MakeTrack(Track& track, unsigned seed, const std::vector<std::size_t>& sizes)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> step(0.0, 0.01);
    double lon = 8.0;
    double lat = 47.0;
    for (std::size_t size : sizes) {
        auto* segment = new TrkSeg;
        for (std::size_t i = 0; i < size; ++i) {
            auto* p = new Waypoint;
            p->lon = lon += step(random);
            p->lat = lat += step(random);
            segment->Append(p);
        }
        track.Append(segment);
    }
}

std::vector<const Wpts*> Lists(const Track& track)
{
    return std::vector<const Wpts*>(track.begin(), track.end());
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Asks until the sum has arrived: the test waits for the event, not a clock.
double WaitFor(KeptWayLength& kept, const std::vector<const Wpts*>& lists, bool joined, GeodesyMethod method)
{
    double length = 0.0;
    while (!kept.Find(lists, joined, method, &length))
        std::this_thread::yield();
    return length;
}

TEST(KeptWayLength, SumsAsTheModelDoesToTheLastBit)
{
    const struct {
        const char* name;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"one point", {1}},
        {"short, three segments with an empty one", {300, 0, 200, 5}},
        {"long, one segment", {KeptWayLength::LongWay + 10}},
        {"long, segments", {9000, 0, 7000, 6000, 1}},
        {"copied over several asks, a step ending inside a segment", {100'000, 0, 50'000, 1}},
        // Asks copy 32,768 points each: the first and second end where a segment ends.
        {"steps ending where segments end", {32'768, 100, 0, 32'668, 1, 40'000}},
    };
    for (const auto& c : cases) {
        Track track;
        MakeTrack(track, 7, c.sizes);
        for (GeodesyMethod method : {GeodesyMethod::Ellipsoid, GeodesyMethod::GreatCircle}) {
            KeptWayLength joined;
            KeptWayLength apart;
            EXPECT_TRUE(SameBits(WaitFor(joined, Lists(track), true, method), track.GetLength(method))) << c.name;
            EXPECT_TRUE(SameBits(WaitFor(apart, Lists(track), false, method), track.GetSegmentsLength(method)))
                << c.name;
        }
    }
}

TEST(KeptWayLength, LongWaysArriveLaterAndChangesAreSummedAnew)
{
    Track track;
    MakeTrack(track, 3, {KeptWayLength::LongWay, 100});
    const GeodesyMethod method = GeodesyMethod::Ellipsoid;
    KeptWayLength kept;
    double length = -1.0;
    // A long way is not summed on the asking thread.
    EXPECT_FALSE(kept.Find(Lists(track), false, method, &length));
    EXPECT_EQ(length, -1.0);
    const double first = WaitFor(kept, Lists(track), false, method);
    EXPECT_TRUE(SameBits(first, track.GetSegmentsLength(method)));

    // Another option or more points: a new sum; points moved in place are
    // seen only once told.
    EXPECT_TRUE(SameBits(WaitFor(kept, Lists(track), true, method), track.GetLength(method)));
    auto* extra = new Waypoint;
    extra->lon = 9.0;
    extra->lat = 48.0;
    track[1]->Append(extra);
    EXPECT_TRUE(SameBits(WaitFor(kept, Lists(track), true, method), track.GetLength(method)));
    (*track[0])[5]->lon += 0.5;
    const double stale = WaitFor(kept, Lists(track), true, method);
    EXPECT_FALSE(SameBits(stale, track.GetLength(method)));
    kept.Forget();
    EXPECT_TRUE(SameBits(WaitFor(kept, Lists(track), true, method), track.GetLength(method)));

    // Forgetting while a sum is under way drops that sum.
    (*track[0])[6]->lon += 0.5;
    kept.Forget();
    EXPECT_FALSE(kept.Find(Lists(track), true, method, &length));
    kept.Forget();
    EXPECT_TRUE(SameBits(WaitFor(kept, Lists(track), true, method), track.GetLength(method)));
}

TEST(KeptWayLength, TrackCaptionShowsOnceTheLengthIsKnown)
{
    RecordingDocCtrl doc;
    Track track;
    MakeTrack(track, 5, {KeptWayLength::LongWay + 1});
    CMapTrackItem item(&doc, &track);
    std::wstring caption;
    while (!item.GetCaption(&caption))
        std::this_thread::yield();
    EXPECT_NE(caption.find(L"(" + std::to_wstring(KeptWayLength::LongWay + 1) + L")"), std::wstring::npos)
        << testing::PrintToString(caption);
}

} // namespace
