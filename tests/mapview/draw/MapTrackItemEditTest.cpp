// Editing the track item with a recording document on a linear map: the
// routed drag piece, the drawing while legs are routed, the document calls
// and their answers.
#include "support/garmintools/router/InertProfile.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/VectorRouteOffer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Track.h"
#include "mapview/draw/MapTrackItem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Profile = kvtest::router::InertProfile;


// Edits a selected track item and checks the routed piece, the paint and the document calls. A
// drag takes over a routing context, and its legs are routed on a worker thread by a script set on
// the server. Tests therefore wait for the worker, or hold it with a flag, before they look at the
// result. The finished legs are joined into one piece that stands in for the dragged point until
// the drag is cancelled. Split, link, branch and sync go to the recording document, whose answer
// the item passes on.
std::unique_ptr<RoutingContext> Context()
{
    auto context = std::make_unique<RoutingContext>();
    context->profile = std::make_unique<Profile>();
    return context;
}

// A track of one segment of six points 50 pixels apart on row 250, from x = 100,
// in the project of the recording document.
class TrackEditItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        track = AddTrack(L"T", 250, 6);
        item = std::make_unique<CMapTrackItem>(&doc, track);
        item->SetSelected(true);
        // Replaces the failure reporter with one that does nothing, so a failed leg stays without
        // a message during the tests.
        item->GetLegRouter().SetFailureReporter([](const std::wstring&) {});
    }

    // Point i is at column 100 + 50 * i, so point 3 is at 250. The project takes ownership of the
    // track, and the returned pointer is valid as long as the track stays in that list.
    Track* AddTrack(const wchar_t* name, int y, int points)
    {
        auto t = std::make_unique<Track>();
        t->name = name;
        auto segment = std::make_unique<TrkSeg>();
        for (int i = 0; i < points; ++i) {
            auto p = std::make_unique<Waypoint>();
            p->lon = server.LongitudeAt(100 + 50 * i);
            p->lat = server.LatitudeAt(y);
            segment->Append(std::move(p));
        }
        t->Append(std::move(segment));
        // The raw pointer has to be read before the move, which leaves t empty.
        Track* raw = t.get();
        doc.project.tracks.Append(std::move(t));
        return raw;
    }

    Waypoint& PointOf(std::size_t i) { return *(*(*track)[0])[i]; }

    // Members are destroyed in reverse order: the item goes first, then the document with the
    // track, then the server. The item thus never outlives what it points to.
    LinearMapServer server;
    RecordingDocCtrl doc;
    Track* track = nullptr;
    std::unique_ptr<CMapTrackItem> item;
};

TEST_F(TrackEditItem, TheRoutedPieceRepeatsNoPositionAndNoAnchor)
{
    struct Case {
        const char* what;
        double startOffset; // of leg A's first position from the previous anchor (degrees)
        double endOffset;   // of leg B's last position from the next anchor
        std::size_t pieceSize;
    };
    // A leg end within 2e-8 degrees of its anchor is treated as the anchor and dropped. With both
    // ends dropped, the piece is A's middle, the drag position and B's middle: 3 points. An end
    // 3e-8 off is kept and makes it 4.
    const Case cases[] = {
        {"both legs end on the anchors", 0.0, 0.0, 3},
        {"within 2e-8 degrees is on the anchor", 1.5e-8, -1.9e-8, 3},
        {"further off is a point of its own", 3e-8, 0.0, 4},
        {"further off at the end", 0.0, -5e-8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.routeScript = [&c, this](const double from[2], const double to[2], RouteContinueCallback, void*) {
            // Leg A starts at point 1, leg B ends at point 3.
            const bool legA = from[1] == PointOf(1).lon;
            // Positions are pairs of latitude and longitude, so from[1] is the longitude that
            // tells the legs apart. Each offset applies only to the end at the track; the ends at
            // the drag position stay exact.
            const double start = legA ? c.startOffset : 0.0;
            const double end = legA ? 0.0 : c.endOffset;
            // The middle position is moved 0.1 degrees in latitude, far beyond the tolerance, so
            // it cannot be dropped as a repeat of an end.
            std::vector<std::pair<double, double>> entries{{from[0] + start, from[1] + start},
                                                           {(from[0] + to[0]) / 2 + 0.1, (from[1] + to[1]) / 2},
                                                           {to[0] + end, to[1] + end}};
            return RouteResult(std::make_unique<VectorOffer>(std::move(entries)));
        };
        std::unique_ptr<RoutingContext> context = Context();
        ASSERT_TRUE(item->BeginDrag(&server, Point{200, 250}, context));
        EXPECT_EQ(context, nullptr);
        item->DragTo(&server, Point{210, 200}, true);
        // The legs are computed on another thread; without this wait the state and the piece could
        // be read before they are complete.
        item->GetLegRouter().WaitForWorker();
        ASSERT_EQ(item->GetLegRouter().GetState(), LegRouter::Done);
        TrkSeg piece;
        item->BuildDragPiece(piece);
        ASSERT_EQ(piece.size(), c.pieceSize);
        // The drag position appears once, between the legs' middle positions.
        std::size_t atDrag = 0;
        for (const Waypoint* p : piece)
            atDrag += p->lon == server.LongitudeAt(210) && p->lat == server.LatitudeAt(200) ? 1 : 0;
        // Leg A ends and leg B starts at the drag position, so simply joining them would give it
        // twice.
        EXPECT_EQ(atDrag, 1u);
        // Drawing: the hidden and moved points give nothing but the piece,
        // and the count matches what is written.
        Point pixels[8];
        // A null buffer asks only for the count. The second call with room for 8 must return the
        // same number, or a caller that sizes its buffer by the first call would go wrong.
        const unsigned count = item->ProjectPoint(&server, &PointOf(2), nullptr, 0);
        EXPECT_EQ(count, c.pieceSize);
        EXPECT_EQ(item->ProjectPoint(&server, &PointOf(2), pixels, 8), count);
        EXPECT_EQ(item->ProjectPoint(&server, &PointOf(3), nullptr, 0), 1u);
        // Drops the routed legs, so the next case starts from the unchanged track and routes with
        // its own offsets.
        item->CancelDrag();
        EXPECT_EQ(item->GetLegRouter().GetLegCount(), 0u);
    }
}

TEST_F(TrackEditItem, WhileLegsAreRoutedThePaintIsUnfinishedAndAPrintoutWaits)
{
    // Written on one thread and read on another, hence atomic. The first shows that the script has
    // been entered, the second lets it finish.
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    server.routeScript = [&](const double from[2], const double to[2], RouteContinueCallback callback, void* user) {
        started = true;
        while (!release) {
            // The callback is polled while waiting, so a cancelled drag can still end a script
            // that is being held.
            if (!callback(nullptr, 0, user))
                return RouteResult(RouteStatus::Cancelled);
            std::this_thread::yield();
        }
        std::vector<std::pair<double, double>> entries{
            {from[0], from[1]}, {(from[0] + to[0]) / 2 + 0.1, (from[1] + to[1]) / 2}, {to[0], to[1]}};
        return RouteResult(std::make_unique<VectorOffer>(std::move(entries)));
    };
    std::unique_ptr<RoutingContext> context = Context();
    ASSERT_TRUE(item->BeginDrag(&server, Point{200, 250}, context));
    item->DragTo(&server, Point{210, 200}, true);
    // Only once the script has been entered is it certain that a leg is in progress; it then stays
    // so until release is set.
    while (!started)
        std::this_thread::yield();
    ASSERT_TRUE(item->GetLegRouter().IsBusy());

    QImage image(800, 500, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        bool incomplete = false;
        LabelRectList labels;
        // With a flag to set, Draw does not wait: it paints what it has and reports the picture as
        // incomplete.
        EXPECT_TRUE(item->Draw(&painter, &server, nullptr, &incomplete, &labels));
        EXPECT_TRUE(incomplete);
    }
    // A printout (no flag to set) waits for the legs and draws them.
    std::thread releaser([&release] { release = true; });
    {
        QPainter painter(&image);
        // This call blocks until the legs are done, so release has to come from the other thread.
        // Setting it after Draw on this thread would never be reached.
        EXPECT_TRUE(item->Draw(&painter, &server, nullptr, nullptr, nullptr));
    }
    releaser.join();
    EXPECT_EQ(item->GetLegRouter().GetState(), LegRouter::Done);
    // Both legs are in the picture now: two middle positions and the drag position.
    EXPECT_EQ(item->ProjectPoint(&server, &PointOf(2), nullptr, 0), 3u);
    item->CancelDrag();
}

TEST_F(TrackEditItem, SplitLinkAndBranchAnswerWhatTheDocumentAnswered)
{
    Track* other = AddTrack(L"S", 150, 2);
    CMapTrackItem source(&doc, other);
    source.SetSelected(true);
    // The recording document only logs the calls and gives the set answer, so the second pass
    // meets the same unsplit and unlinked tracks as the first.
    for (const bool agreed : {true, false}) {
        SCOPED_TRACE(agreed ? "agreed" : "refused");
        doc.result = agreed;
        doc.calls.clear();
        // On the leg between points 1 and 2.
        EXPECT_EQ(item->SplitAt(&server, Point{175, 250}), agreed);
        EXPECT_EQ(item->LinkTo(&server, Point{100, 250}, &source, other->back()->back()), agreed);
        EXPECT_EQ(item->BranchTo(&server, Point{175, 250}, &source, other->front()->front()), agreed);
        EXPECT_EQ(doc.Count("SplitItem"), 1u);
        EXPECT_EQ(doc.Count("LinkPoints"), 1u);
        EXPECT_EQ(doc.Count("BranchPoints"), 1u);
        // Each agreed edit is followed by one selection, three in all. After a refusal the
        // selection must stay as it was.
        EXPECT_EQ(doc.Count("SelectItem"), agreed ? 3u : 0u);
    }
    // Nothing under the cursor: no call at all.
    doc.calls.clear();
    EXPECT_FALSE(item->SplitAt(&server, Point{175, 400}));
    EXPECT_FALSE(item->BranchTo(&server, Point{175, 400}, &source, other->front()->front()));
    EXPECT_TRUE(doc.calls.empty());
}

TEST_F(TrackEditItem, SplitWayHandsTheSplitPositionToBothParts)
{
    TrackSegmentHit hit;
    ASSERT_TRUE(item->HitSegment(&server, Point{175, 250}, &hit));
    Track first, second;
    CMapTrackItem::SplitWay(first, second, *track, hit);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The split lies between points 1 and 2. The first part gets points 0, 1 and the split
    // position, the second gets the split position and points 2 to 5: 3 + 5 = 8, two more than the
    // track had.
    ASSERT_EQ(first[0]->size(), 3u);
    ASSERT_EQ(second[0]->size(), 5u);
    EXPECT_EQ(first[0]->back()->lon, server.LongitudeAt(175));
    EXPECT_EQ(second[0]->front()->lon, server.LongitudeAt(175));
    EXPECT_EQ((*second[0])[1]->lon, PointOf(2).lon);
}

TEST_F(TrackEditItem, SyncSelectsThePointOrTheLegStartUnderTheCursor)
{
    struct Case {
        const char* what;
        Point at;
        bool found;
        int index;
    };
    // Column 250 is 100 + 50 * 3, so point 3 is hit directly. Column 275 is midway to point 4, and
    // the leg answers with its start, again 3.
    const Case cases[] = {
        {"on point 3", {250, 250}, true, 3},
        {"on the leg from point 3", {275, 252}, true, 3},
        {"beside the track", {275, 300}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.calls.clear();
        // CanSyncAt only asks: the single SelectPoint counted below has to come from SyncAt.
        EXPECT_EQ(item->CanSyncAt(&server, c.at), c.found);
        EXPECT_EQ(item->SyncAt(&server, c.at), c.found);
        if (!c.found) {
            EXPECT_TRUE(doc.calls.empty());
            continue;
        }
        ASSERT_EQ(doc.Count("SelectPoint"), 1u);
        EXPECT_EQ(doc.calls.back().item, MetaItem::TrackSegment((*track)[0], track));
        EXPECT_EQ(doc.calls.back().index, c.index);
    }
}

} // namespace
