// The calls the route and waypoint items make to the document for the
// editing tools, with a recording document over a linear map server: what is
// asked for, and what the item answers when the document refuses.
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Route.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapWptItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QImage>
#include <QPainter>

namespace {

// Makes a point that lies exactly under pixel x, y of the linear map, so the tests can think in
// pixels. It comes from new, so the caller must pass it on to something that keeps it: a route,
// the waypoint list or a unique_ptr.
Waypoint* PointAt(const LinearMapServer& server, int x, int y)
{
    auto* p = new Waypoint;
    p->lon = server.LongitudeAt(x);
    p->lat = server.LatitudeAt(y);
    return p;
}

// Two routes of the project: A along y 250 (three points, the last two on
// one pixel) and B, a short vertical one above A's middle.
class RouteEditCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* a = new Route;
        a->name = L"A";
        // The points have indices 0 to 3, and 2 and 3 share the pixel at x 700. That shows which
        // of the two a hit test chooses.
        for (int x : {100, 400, 700, 700})
            a->Append(PointAt(server, x, 250));
        auto* b = new Route;
        b->name = L"B";
        b->Append(PointAt(server, 250, 100));
        b->Append(PointAt(server, 250, 200));
        doc.project.routes.Append(a);
        doc.project.routes.Append(b);
        // The items point into the document's project. They are declared after doc, so they are
        // destroyed before it.
        itemA = std::make_unique<CMapRouteItem>(&doc, a);
        itemB = std::make_unique<CMapRouteItem>(&doc, b);
    }
    Route& A() { return *doc.project.routes[0]; }
    Route& B() { return *doc.project.routes[1]; }
    // Reduces the recorded calls to their names, in order, so that a whole sequence can be
    // compared at once.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordingDocCtrl::Call& call : doc.calls)
            names.push_back(call.name);
        return names;
    }

    LinearMapServer server;
    RecordingDocCtrl doc;
    std::unique_ptr<CMapRouteItem> itemA;
    std::unique_ptr<CMapRouteItem> itemB;
};

using Calls = std::vector<std::string>;

// Each edit must pass on the document's answer as its own. The document is asked about the list of
// routes, not a single route: a split names its route by index, while link and branch name both
// routes as a set of children.
TEST_F(RouteEditCalls, SplitLinkAndBranchAnswerWhatTheDocumentAnswered)
{
    itemA->SetSelected(true);
    itemB->SetSelected(true);
    const MetaItem routes = MetaItem::RouteList(&doc.project.routes);
    struct Case {
        const char* what;
        std::function<bool()> run;
        std::string call;
        IndexSet children;
        std::int64_t index;
    };
    // The positions lie on A or within two pixels of it. For example, 250, 252 is just below the
    // leg from x 100 to 400, so the split is found on route 0.
    const Case cases[] = {
        {"split", [&] { return itemA->SplitAt(&server, Point{250, 252}); }, "SplitItem", {}, 0},
        {"link B's last onto A's first",
         [&] { return itemA->LinkTo(&server, Point{100, 250}, itemB.get(), B().back()); }, "LinkPoints", {0, 1}, 0},
        {"branch from B's last onto A",
         [&] { return itemA->BranchTo(&server, Point{250, 251}, itemB.get(), B().back()); }, "BranchPoints",
         {0, 1}, 0},
    };
    for (const Case& c : cases) {
        for (const bool agreed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (agreed ? ", agreed" : ", refused"));
            doc.calls.clear();
            // This is what the document will answer to the calls that follow.
            doc.result = agreed;
            EXPECT_EQ(c.run(), agreed);
            // The changed route is selected only when there is one.
            EXPECT_EQ(Names(), (agreed ? Calls{c.call, "SelectItem"} : Calls{c.call}));
            // Stops here if nothing was recorded, since the next lines read the first call.
            ASSERT_FALSE(doc.calls.empty());
            EXPECT_EQ(doc.calls[0].item, routes);
            EXPECT_EQ(doc.calls[0].children, c.children);
            EXPECT_EQ(doc.calls[0].index, c.index);
            // Holds after a refusal as well as after a success.
            EXPECT_EQ(itemA->GetEditState(), 0);
        }
    }
    // The split of the second route is at its index.
    doc.calls.clear();
    // The last round of the loop left the document refusing.
    doc.result = true;
    // B runs down x 250 from y 100 to 200, so this position is one pixel beside its leg.
    EXPECT_TRUE(itemB->SplitAt(&server, Point{251, 150}));
    ASSERT_EQ(Names(), (Calls{"SplitItem", "SelectItem"}));
    EXPECT_EQ(doc.calls[0].index, 1);
}

// Every request here fails in the item itself: it returns false and the document hears nothing.
TEST_F(RouteEditCalls, NothingIsAskedOfTheDocumentWithoutATarget)
{
    // This route is not in the project's list, so it has no index that could be passed to the
    // document. Its item does have a document, which separates this case from the next item.
    Route stranger;
    stranger.Append(PointAt(server, 100, 400));
    stranger.Append(PointAt(server, 300, 400));
    CMapRouteItem outside(&doc, &stranger);
    outside.SetSelected(true);
    // The route itself is a proper one of the project; only the document is missing.
    CMapRouteItem noDocument(nullptr, &A());
    noDocument.SetSelected(true);
    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    // The order matters. The first case needs A unselected and aims right at its leg, so only the
    // selection is lacking. The second selects A, and it stays selected for all that follow. A
    // position at y 270 is 20 pixels below A, too far to hit.
    const Case cases[] = {
        {"split of an unselected route", [&] { return itemA->SplitAt(&server, Point{250, 250}); }},
        {"split beside the legs", [&] { itemA->SetSelected(true); return itemA->SplitAt(&server, Point{250, 270}); }},
        {"split of a route outside the project", [&] { return outside.SplitAt(&server, Point{200, 400}); }},
        {"split without a document", [&] { return noDocument.SplitAt(&server, Point{250, 250}); }},
        {"link onto itself", [&] { return itemA->LinkTo(&server, Point{100, 250}, itemA.get(), A().back()); }},
        {"link from outside the project", [&] { return itemA->LinkTo(&server, Point{100, 250}, &outside, stranger.back()); }},
        {"branch onto itself", [&] { return itemA->BranchTo(&server, Point{250, 250}, itemA.get(), A().back()); }},
        {"branch beside the legs", [&] { return itemA->BranchTo(&server, Point{250, 270}, itemB.get(), B().back()); }},
        {"sync beside the route", [&] { return itemA->SyncAt(&server, Point{250, 270}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.calls.clear();
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(doc.calls.empty());
    }
}

TEST_F(RouteEditCalls, EndsLinkTargetsAndSyncPoints)
{
    Waypoint* end = nullptr;
    // The position is exactly on A's first point, so the missing selection alone decides.
    EXPECT_FALSE(itemA->HitTestEnd(&server, Point{100, 250}, &end)); // not selected
    itemA->SetSelected(true);
    itemB->SetSelected(true);
    struct EndCase {
        Point at;
        Waypoint* end; // null: none
    };
    // Only the two ends count: the inner point at x 400 gives none. At x 700 the last point is
    // reported, not its twin at index 2. A position off by one and two pixels still hits.
    const EndCase ends[] = {
        {{100, 250}, A()[0]}, {{700, 250}, A()[3]}, {{400, 250}, nullptr}, {{101, 252}, A()[0]}};
    for (const EndCase& c : ends) {
        // Cleared so that the point found in the previous case cannot pass for a result of this
        // one.
        end = nullptr;
        EXPECT_EQ(itemA->HitTestEnd(&server, c.at, &end), c.end != nullptr) << c.at.x;
        EXPECT_EQ(end, c.end) << c.at.x;
    }
    // The caller may pass null when it only wants to know whether there is a hit.
    EXPECT_TRUE(itemA->HitTestBranchStart(&server, Point{700, 250}, nullptr));

    // A link joins a first point to a last point only.
    EXPECT_TRUE(itemA->CanLinkTo(&server, Point{100, 250}, itemB.get(), B().back()));
    EXPECT_FALSE(itemA->CanLinkTo(&server, Point{100, 250}, itemB.get(), B().front()));
    EXPECT_TRUE(itemA->CanLinkTo(&server, Point{700, 250}, itemB.get(), B().front()));
    EXPECT_FALSE(itemA->CanLinkTo(&server, Point{400, 250}, itemB.get(), B().front()));
    EXPECT_FALSE(itemA->CanLinkTo(&server, Point{100, 250}, itemA.get(), A().back()));
    // A branch may start on a leg, between the points. Ten pixels below the line is already too
    // far.
    EXPECT_TRUE(itemA->CanBranchTo(&server, Point{250, 250}, itemB.get()));
    EXPECT_FALSE(itemA->CanBranchTo(&server, Point{250, 260}, itemB.get()));

    // Sync: the highest index under the cursor, else the leg's start.
    struct SyncCase {
        Point at;
        int index;
    };
    // At x 700 points 2 and 3 both match and 3 is chosen. At x 550 no point is near, so the leg
    // from point 1 (x 400) to point 2 (x 700) gives its start, 1.
    for (const SyncCase& c : {SyncCase{{700, 250}, 3}, SyncCase{{100, 250}, 0}, SyncCase{{550, 252}, 1}}) {
        doc.calls.clear();
        EXPECT_TRUE(itemA->CanSyncAt(&server, c.at));
        EXPECT_TRUE(itemA->SyncAt(&server, c.at));
        ASSERT_EQ(Names(), Calls{"SelectPoint"});
        // Unlike split and link, this call names the route itself, and the index is that of a
        // point within it.
        EXPECT_EQ(doc.calls[0].item, itemA->GetMetaItem());
        EXPECT_EQ(doc.calls[0].index, c.index) << c.at.x;
    }
    // Not while a point is dragged.
    auto context = std::make_unique<RoutingContext>();
    // The same first point answered the end and link tests above, so it is the running drag that
    // makes them fail now.
    ASSERT_TRUE(itemA->BeginDrag(&server, Point{400, 250}, context));
    EXPECT_FALSE(itemA->CanSyncAt(&server, Point{400, 250}));
    EXPECT_FALSE(itemA->HitTestEnd(&server, Point{100, 250}, nullptr));
    EXPECT_FALSE(itemA->CanLinkTo(&server, Point{100, 250}, itemB.get(), B().back()));
    itemA->CancelDrag();
}

// --- Waypoints ------------------------------------------------------------------

class WptEditCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another waypoint comes first, so that the one under test has index 1 and a call that
        // left its index at 0 would be noticed.
        doc.project.waypoints.Append(PointAt(server, 100, 100));
        doc.project.waypoints.Append(PointAt(server, 400, 250));
        point = doc.project.waypoints[1];
        point->name = L"Camp";
        point->elevation = 512.0;
        item = std::make_unique<CMapWptItem>(&doc, point);
    }

    LinearMapServer server;
    RecordingDocCtrl doc;
    Waypoint* point = nullptr;
    std::unique_ptr<CMapWptItem> item;
};

TEST_F(WptEditCalls, ADragShowsThePointAtTheCursorAndCommitsOneChange)
{
    auto context = std::make_unique<RoutingContext>();
    // A refused drag leaves the context with the caller, who can offer it to another item. It is
    // taken only when the drag begins, so the checks below expect it to be still there after each
    // refusal.
    EXPECT_FALSE(item->BeginDrag(&server, Point{400, 250}, context)); // not selected
    EXPECT_NE(context, nullptr);
    item->SetSelected(true);
    // Starts as true so that the false checked below must have been written by the call.
    bool exclusive = true;
    EXPECT_TRUE(item->CanDragAt(&server, Point{402, 251}, &exclusive));
    EXPECT_FALSE(exclusive);
    EXPECT_FALSE(item->BeginDrag(&server, Point{450, 250}, context)); // beside it
    // The position is right on the waypoint, so here only the failing conversion prevents the
    // drag.
    server.SetConvertible(false);
    EXPECT_FALSE(item->BeginDrag(&server, Point{400, 250}, context));
    server.SetConvertible(true);
    EXPECT_NE(context, nullptr);
    // Begun three pixels right of and two below the waypoint, so the marker checks can tell the
    // cursor's place from the waypoint's.
    ASSERT_TRUE(item->BeginDrag(&server, Point{403, 252}, context));
    EXPECT_EQ(context, nullptr); // a waypoint is never routed
    EXPECT_FALSE(item->CanSyncAt(&server, Point{403, 252}));

    // At once under the cursor, not where the waypoint was.
    auto markerAfterDraw = [&] {
        QImage image(800, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        item->Draw(&painter, &server, nullptr, nullptr, nullptr);
        return item->GetMarkerRect();
    };
    // The marker reaches 4 pixels left, 20 up, 11 right and 5 down from its position. At 403, 252
    // that gives 399, 232, 414, 257.
    EXPECT_EQ(markerAfterDraw(), (Rect{403 - 4, 252 - 20, 403 + 11, 252 + 5}));
    item->DragTo(&server, Point{500, 300}, false);
    EXPECT_EQ(markerAfterDraw(), (Rect{500 - 4, 300 - 20, 500 + 11, 300 + 5}));
    // While the drag goes on only the picture changes: the document has not been asked and the
    // waypoint keeps its coordinates.
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_EQ(point->lon, server.LongitudeAt(400));

    item->EndDrag(&server, Point{500, 300});
    // The whole drag ends in one call, which names the waypoint by its index in the list. The
    // waypoint's own position is still the old one, so the next drawing shows the marker back at
    // 400, 250.
    ASSERT_EQ(doc.calls.size(), 1u);
    EXPECT_EQ(doc.calls[0].name, "SetItem");
    EXPECT_EQ(doc.calls[0].item, MetaItem::WaypointList(&doc.project.waypoints));
    EXPECT_EQ(doc.calls[0].index, 1);
    EXPECT_EQ(markerAfterDraw(), (Rect{400 - 4, 250 - 20, 400 + 11, 250 + 5})); // the drag ended

    // A waypoint no longer in the list: the drag ends without a call.
    const std::unique_ptr<Waypoint> outside(PointAt(server, 300, 300));
    // Its waypoint was never in the project's list. The drag itself works, since it needs only the
    // position, but at the end there is no index to pass on. The count therefore stays at the one
    // call made before.
    CMapWptItem gone(&doc, outside.get());
    gone.SetSelected(true);
    context = std::make_unique<RoutingContext>();
    ASSERT_TRUE(gone.BeginDrag(&server, Point{300, 300}, context));
    gone.EndDrag(&server, Point{350, 300});
    EXPECT_EQ(doc.calls.size(), 1u);
    // CanSyncAt looks at the position and the selection, so it agrees here; SyncAt also needs the
    // index and fails.
    EXPECT_TRUE(gone.CanSyncAt(&server, Point{300, 300}));
    EXPECT_FALSE(gone.SyncAt(&server, Point{300, 300}));
    EXPECT_FALSE(gone.DeleteObject());
}

TEST_F(WptEditCalls, EraseDeleteAndSync)
{
    struct Case {
        const char* what;
        bool selected;
        std::function<bool()> run;
        std::string call; // empty: none
    };
    // The waypoint at 400, 250 is in the middle of the first rectangle and 100 pixels left of the
    // second.
    const Rect around{380, 230, 420, 270};
    const Rect beside{500, 230, 520, 270};
    const Rect offClient{900, 0, 1000, 600};
    const Point on{400, 250};
    const Case cases[] = {
        {"a click on it", true, [&] { return item->EraseAt(&server, &on); }, "DeleteItem"},
        {"a click, unselected", false, [&] { return item->EraseAt(&server, &on); }, ""},
        {"a click beside it", true, [&] { const Point p{450, 250}; return item->EraseAt(&server, &p); }, ""},
        {"a rectangle around it", true, [&] { return item->EraseInRect(&server, &around); }, "DeleteItem"},
        {"a rectangle beside it", true, [&] { return item->EraseInRect(&server, &beside); }, ""},
        {"a rectangle outside the client area", true, [&] { return item->EraseInRect(&server, &offClient); }, ""},
        {"sync on it", true, [&] { return item->SyncAt(&server, on); }, "SelectPoint"},
        {"sync, unselected", false, [&] { return item->SyncAt(&server, on); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.calls.clear();
        // Set for each case, so the cases do not depend on their order.
        item->SetSelected(c.selected);
        // The item must return true exactly when a call is expected.
        EXPECT_EQ(c.run(), !c.call.empty());
        if (c.call.empty()) {
            EXPECT_TRUE(doc.calls.empty());
            continue;
        }
        ASSERT_EQ(doc.calls.size(), 1u);
        EXPECT_EQ(doc.calls[0].name, c.call);
        EXPECT_EQ(doc.calls[0].item, MetaItem::WaypointList(&doc.project.waypoints));
        // A deletion names the waypoint as a set with one index, a selection as a plain index.
        if (c.call == "DeleteItem") {
            EXPECT_EQ(doc.calls[0].children, IndexSet{1});
            EXPECT_FALSE(doc.calls[0].flag);
        } else {
            EXPECT_EQ(doc.calls[0].index, 1);
        }
    }
    // DeleteObject gives the document's answer.
    doc.result = false;
    EXPECT_FALSE(item->DeleteObject());
    // Selected and hit, but with no document to ask, both ways of deleting return false.
    CMapWptItem noDocument(nullptr, point);
    noDocument.SetSelected(true);
    EXPECT_FALSE(noDocument.EraseAt(&server, &on));
    EXPECT_FALSE(noDocument.DeleteObject());
}

} // namespace
