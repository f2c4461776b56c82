// Track, route and waypoint items keep their points' plane coordinates between
// paints: the pixels must be the ones a direct conversion gives, whatever the
// view, and a new projection or changed points must be seen. Lines far
// outside the window are thinned without changing what the window shows.
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "platform/core/HitTest.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "mapview/draw/ProjMapServer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <thread>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

Waypoint* NewPoint(double lon, double lat)
{
    auto* p = new Waypoint;
    p->lon = lon;
    p->lat = lat;
    return p;
}

// What the item must answer: every point converted by the server, NoPixel
// where it refuses, consecutive duplicates dropped.
std::vector<Point> DirectPixels(IMapServer& server, const Wpts& points)
{
    std::vector<Point> pixels;
    for (const Waypoint* p : points) {
        Point q;
        if (!server.GeoToPixelPt(p->lon, p->lat, &q, true))
            q = NoPixel;
        if (pixels.empty() || pixels.back() != q)
            pixels.push_back(q);
    }
    return pixels;
}

// Holds the shared projection worker until opened: jobs posted meanwhile
// wait behind its own one-point job, so they stay under way for as long as a
// test needs them to, however fast the machine.
class WorkerGate {
public:
    WorkerGate()
    {
        m_job = std::make_shared<PlaneProjectionJob>(std::make_unique<Projector>(m_open.get_future().share()),
                                                     std::vector<double>{8.0, 47.0});
        PlaneProjectionJob::Post(m_job);
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;
    ~WorkerGate() { Open(); }

    void Open()
    {
        if (!m_opened) {
            m_opened = true;
            m_open.set_value();
        }
    }

private:
    struct Projector : IPlaneProjector {
        explicit Projector(std::shared_future<void> open) : open(std::move(open)) {}
        bool GeoToPlane(double longitude, double latitude, double* x, double* y) override
        {
            open.wait();
            *x = longitude;
            *y = latitude;
            return true;
        }
        std::shared_future<void> open;
    };

    std::promise<void> m_open;
    bool m_opened = false;
    std::shared_ptr<PlaneProjectionJob> m_job;
};

struct TrackFixture {
    RecordingDocCtrl doc;
    Track track;
    std::unique_ptr<CMapTrackItem> item;

    // A seeded random walk over the given area, with the odd point that no
    // projection shows (NaN, beyond a pole).
    explicit TrackFixture(unsigned seed, double lon0, double lat0, double spread, std::size_t n = 3000)
    {
        std::mt19937 random(seed);
        std::normal_distribution<double> step(0.0, spread);
        auto* segment = new TrkSeg;
        double lon = lon0;
        double lat = lat0;
        for (std::size_t i = 0; i < n; ++i) {
            lon += step(random);
            lat = std::clamp(lat + step(random), -89.9, 89.9);
            if (i % 997 == 500)
                segment->Append(NewPoint(std::nan(""), lat));
            else if (i % 1499 == 700)
                segment->Append(NewPoint(lon, 95.0));
            else
                segment->Append(NewPoint(lon, lat));
        }
        track.Append(segment);
        item = std::make_unique<CMapTrackItem>(&doc, &track);
    }
    const TrkSeg& Segment() const { return *track[0]; }
};

struct Projection {
    const wchar_t* text;
};

TEST(PlaneCacheTest, KeptCoordinatesGiveTheDirectPixelsInEveryView)
{
    const wchar_t* projections[] = {
        L"+proj=moll +ellps=WGS84 +over +lon_0=0",
        L"+proj=merc +ellps=WGS84 +over +lon_0=0",
        nullptr, // the built-in default
        L"+proj=ortho +ellps=WGS84 +lat_0=47 +lon_0=8",
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        TrackFixture fixture(seed, 8.0, 47.0, 0.02);
        for (const wchar_t* projection : projections) {
            SCOPED_TRACE(projection != nullptr ? std::string(projection, projection + std::wcslen(projection))
                                               : std::string("default"));
            ProjMapServer server;
            ASSERT_TRUE(server.SetProjection(projection, -180.0, 180.0, -90.0, 90.0));
            server.SetClientRect({0, 0, 1920, 1080});
            struct View {
                int scale;
                int scrollX;
                int scrollY;
            };
            for (const View& view : {View{50000000, 0, 0}, View{25000, 0, 0}, View{25000, 700, -300},
                                     View{2500000, -5000, 4000}}) {
                ASSERT_TRUE(server.SetCenter(8.0, 47.0));
                ASSERT_TRUE(server.SetScale(view.scale, 1.0));
                server.ScrollBy(view.scrollX, view.scrollY);
                EXPECT_EQ(fixture.item->ProjectPointList(&server, fixture.Segment()),
                          DirectPixels(server, fixture.Segment()))
                    << "scale " << view.scale;
            }
        }
    }
}

TEST(PlaneCacheTest, NewProjectionAndChangedPointsAreProjectedAnew)
{
    TrackFixture fixture(7, -3.0, 40.0, 0.05, 500);
    TrkSeg& segment = *fixture.track[0];
    ProjMapServer server;
    server.SetClientRect({0, 0, 800, 600});
    ASSERT_TRUE(server.SetCenter(-3.0, 40.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));
    fixture.item->ProjectPointList(&server, segment);

    // Another projection with the same text is still another plane.
    ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=10", -180.0, 180.0, -90.0, 90.0));
    ASSERT_TRUE(server.SetCenter(-3.0, 40.0));
    EXPECT_EQ(fixture.item->ProjectPointList(&server, segment), DirectPixels(server, segment));

    // Points added at the end are seen without being told.
    segment.Append(NewPoint(-2.0, 41.0));
    EXPECT_EQ(fixture.item->ProjectPointList(&server, segment), DirectPixels(server, segment));

    // A point moved in place is seen once the item is told (the map view
    // tells it on the document's hints).
    segment[10]->lon += 0.5;
    fixture.item->ForgetProjection();
    EXPECT_EQ(fixture.item->ProjectPointList(&server, segment), DirectPixels(server, segment));
}

// The pixels inside the rectangle that drawing the path sets.
QImage Rasterise(const std::vector<Point>& pixels, const QSize& size, const QPen& pen = QPen(Qt::black, 3))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(pen);
    QPolygon run;
    auto flush = [&]() {
        if (run.size() > 1)
            painter.drawPolyline(run);
        else if (run.size() == 1)
            painter.drawPoint(run[0]);
        run.clear();
    };
    for (const Point& p : pixels) {
        if (p == NoPixel)
            flush();
        else
            run << QPoint(p.x, p.y);
    }
    flush();
    painter.end();
    return image;
}

TEST(PlaneCacheTest, CullingKeepsWhatTheRectangleShows)
{
    const Rect keep{0, 0, 300, 200};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-900, 1200);
    std::uniform_int_distribution<int> jitter(-40, 40);
    for (int round = 0; round < 40; ++round) {
        std::vector<Point> pixels;
        Point p{coordinate(random), coordinate(random)};
        for (int i = 0; i < 400; ++i) {
            p.x += jitter(random) * (round % 4 + 1);
            p.y += jitter(random) * (round % 4 + 1);
            pixels.push_back(i % 97 == 50 ? NoPixel : p);
        }
        std::vector<Point> culled = pixels;
        CullPixelPath(culled, keep);
        ASSERT_EQ(culled.front(), pixels.front());
        ASSERT_EQ(culled.back(), pixels.back());
        EXPECT_EQ(std::count(culled.begin(), culled.end(), NoPixel), std::count(pixels.begin(), pixels.end(), NoPixel));
        // Pen width and caps reach a few pixels over the rectangle's edge.
        const QRect inner(8, 8, keep.Width() - 16, keep.Height() - 16);
        EXPECT_EQ(Rasterise(culled, QSize(keep.Width(), keep.Height())).copy(inner),
                  Rasterise(pixels, QSize(keep.Width(), keep.Height())).copy(inner))
            << "round " << round;
    }

    // A long excursion beyond one edge shrinks to the pixels at its ends.
    std::vector<Point> excursion{{10, 10}, {-50, 10}, {-60, 20}, {-70, 30}, {-80, 40}, {-50, 50}, {10, 50}};
    CullPixelPath(excursion, keep);
    EXPECT_EQ(excursion, (std::vector<Point>{{10, 10}, {-50, 10}, {-50, 50}, {10, 50}}));
}

// A path is stroked without its points that lie, with their neighbours,
// beyond the pen's reach outside the window: the window shows the pixels of
// stroking them all, whatever the pen's width.
TEST(PlaneCacheTest, StrokingSkipsOnlyPointsBeyondThePensReach)
{
    const Rect client{0, 0, 300, 200};
    LinearMapServer server(client);
    RecordingDocCtrl doc;
    Route route;
    CMapRouteItem item(&doc, &route);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> step(-5, 5);
    for (int width : {1, 3, 6, 13}) {
        const QPen pen(QBrush(Qt::black), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (int round = 0; round < 8; ++round) {
            // A walk along the window's edges, in and out by a few pixels.
            std::vector<Point> pixels;
            Point p{-3, 100};
            for (int i = 0; i < 1500; ++i) {
                p.x = std::clamp(p.x + step(random), -14, 314);
                p.y = std::clamp(p.y + step(random), -14, 214);
                if (p.x > 12 && p.x < 288 && p.y > 12 && p.y < 188)
                    p = i % 2 == 0 ? Point{-2, p.y} : Point{p.x, 203};
                pixels.push_back(p);
            }
            QImage drawn(client.Width(), client.Height(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            {
                QPainter painter(&drawn);
                painter.setPen(pen);
                MapPathForgetPosition();
                item.DrawPath(&painter, &server, pixels.data(), pixels.size(), false);
            }
            std::vector<Point> merged = pixels;
            MergeNearPixels(merged);
            EXPECT_TRUE(drawn == Rasterise(merged, drawn.size(), pen)) << "width " << width << " round " << round;
        }
    }
}

// Dark pixels of one picture with no dark pixel of the other within one pixel.
int DarkPixelsFarFrom(const QImage& image, const QImage& other)
{
    int far = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int ox = x + dx;
                    const int oy = y + dy;
                    near = ox >= 0 && oy >= 0 && ox < other.width() && oy < other.height() &&
                           qGray(other.pixel(ox, oy)) < 128;
                }
            }
            if (!near)
                ++far;
        }
    }
    return far;
}

TEST(PlaneCacheTest, MergedNearPixelsCoverTheSamePixelsGiveOrTakeOne)
{
    // Dense walks, as a long track gives at world scale: most steps stay
    // within a pixel or two.
    const QSize size(240, 160);
    std::mt19937 random(23);
    std::uniform_int_distribution<int> step(-2, 2);
    for (int round = 0; round < 12; ++round) {
        std::vector<Point> pixels;
        Point p{120, 80};
        for (int i = 0; i < 3000; ++i) {
            p.x = std::clamp(p.x + step(random) * (round % 3 + 1), 5, size.width() - 6);
            p.y = std::clamp(p.y + step(random), 5, size.height() - 6);
            pixels.push_back(i % 701 == 300 ? NoPixel : p);
        }
        DropRepeatedPixels(pixels);
        std::vector<Point> merged = pixels;
        MergeNearPixels(merged);
        ASSERT_LT(merged.size(), pixels.size()) << "round " << round;
        EXPECT_EQ(merged.front(), pixels.front());
        EXPECT_EQ(merged.back(), pixels.back());
        EXPECT_EQ(std::count(merged.begin(), merged.end(), NoPixel), std::count(pixels.begin(), pixels.end(), NoPixel));
        for (const int width : {1, 3, 6}) {
            QPen pen(Qt::black, width);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            const QImage before = Rasterise(pixels, size, pen);
            const QImage after = Rasterise(merged, size, pen);
            EXPECT_EQ(DarkPixelsFarFrom(after, before), 0) << "round " << round << ", pen " << width;
            EXPECT_EQ(DarkPixelsFarFrom(before, after), 0) << "round " << round << ", pen " << width;
        }
    }

    // The ends of every run stay, and nothing is merged across a break.
    struct Case {
        std::vector<Point> pixels;
        std::vector<Point> merged;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {5, 5}}, {{0, 0}, {1, 1}, {2, 2}, {5, 5}}},
        {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},
        {{{0, 0}, {1, 0}, NoPixel, {1, 1}, {1, 2}, {2, 2}}, {{0, 0}, {1, 0}, NoPixel, {1, 1}, {2, 2}}},
        {{{0, 0}, {0, -1}, {-1, -1}, {-1, -2}, {-3, -3}}, {{0, 0}, {-1, -1}, {-3, -3}}},
    };
    for (const Case& c : cases) {
        std::vector<Point> merged = c.pixels;
        MergeNearPixels(merged);
        EXPECT_EQ(merged, c.merged);
    }
}

bool AnyDark(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

TEST(PlaneCacheTest, ProjectorOfAnotherThreadAnswersAsTheServer)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lon(-400.0, 400.0);
    std::uniform_real_distribution<double> lat(-95.0, 95.0);
    for (const wchar_t* projection : {L"+proj=moll +ellps=WGS84 +over +lon_0=0", L"+proj=merc +ellps=WGS84 +lon_0=10"}) {
        auto server = std::make_unique<ProjMapServer>();
        ASSERT_TRUE(server->SetProjection(projection, -200.0, 200.0, -85.0, 85.0));
        std::unique_ptr<IPlaneProjector> projector = server->MakePlaneProjector();
        ASSERT_NE(projector, nullptr);
        std::vector<std::array<double, 4>> expected;
        for (int i = 0; i < 2000; ++i) {
            const double position[2] = {i % 500 == 3 ? std::nan("") : lon(random), lat(random)};
            double x = 0.0;
            double y = 0.0;
            const bool shown = server->GeoToPlane(position[0], position[1], &x, &y);
            expected.push_back({position[0], position[1], shown ? x : std::nan(""), shown ? y : 0.0});
        }
        server.reset(); // the projector does not depend on the server
        std::thread([&] {
            for (const auto& [lon, lat, x, y] : expected) {
                double px = 0.0;
                double py = 0.0;
                const bool shown = projector->GeoToPlane(lon, lat, &px, &py);
                ASSERT_EQ(shown, !std::isnan(x)) << lon << " " << lat;
                if (shown) {
                    ASSERT_EQ(px, x);
                    ASSERT_EQ(py, y);
                }
            }
        }).join();
    }
}

TEST(PlaneCacheTest, LongTracksAreProjectedOnTheWorkerAndDrawnOnceReady)
{
    ProjMapServer server;
    server.SetClientRect({0, 0, 400, 300});
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));
    QImage image(400, 300, QImage::Format_RGB32);
    auto draw = [&](CMapTrackItem& item, bool* incomplete) {
        image.fill(Qt::white);
        QPainter painter(&image);
        item.Draw(&painter, &server, nullptr, incomplete, nullptr);
    };
    const std::size_t n = CMapItem::WorkerProjectionMinimum + 5000;

    // The paint after loading draws without the track and says it is
    // unfinished; once the worker is done the next paint draws it all.
    TrackFixture fixture(21, 8.0, 47.0, 0.002, n);
    bool incomplete = false;
    WorkerGate gate;
    draw(*fixture.item, &incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_TRUE(fixture.item->IsProjectionPending());
    EXPECT_FALSE(AnyDark(image));
    gate.Open();
    PlaneProjectionJob::WaitUntilIdle();
    incomplete = false;
    draw(*fixture.item, &incomplete);
    EXPECT_FALSE(incomplete);
    EXPECT_FALSE(fixture.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));
    EXPECT_EQ(fixture.item->ProjectPointList(&server, fixture.Segment()), DirectPixels(server, fixture.Segment()));

    // A new projection while the worker is busy: the late result is not taken.
    TrackFixture second(22, 8.0, 47.0, 0.002, n);
    incomplete = false;
    draw(*second.item, &incomplete);
    ASSERT_TRUE(server.SetProjection(L"+proj=merc +ellps=WGS84 +lon_0=0", -180.0, 180.0, -85.0, 85.0));
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    draw(*second.item, &incomplete);
    PlaneProjectionJob::WaitUntilIdle();
    EXPECT_EQ(second.item->ProjectPointList(&server, second.Segment()), DirectPixels(server, second.Segment()));

    // A drawing that must be finished (printing) projects at once, and one
    // that finds a job under way waits for it.
    TrackFixture printed(23, 8.0, 47.0, 0.002, n);
    draw(*printed.item, nullptr);
    EXPECT_FALSE(printed.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));
    TrackFixture waited(24, 8.0, 47.0, 0.002, n);
    incomplete = false;
    draw(*waited.item, &incomplete);
    draw(*waited.item, nullptr);
    EXPECT_FALSE(waited.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));

    // With a projection notice (a view's) the drawing is not reported
    // unfinished: the notice is told when the worker is done (at once when it
    // is done already), and the next paint draws the track; a detached
    // notice tells nobody.
    std::atomic<int> told{0};
    auto notice = std::make_shared<ProjectionArrivalNotice>([&told] { ++told; });
    TrackFixture noticed(26, 8.0, 47.0, 0.002, n);
    noticed.item->SetProjectionNotice(notice);
    incomplete = false;
    WorkerGate noticeGate;
    draw(*noticed.item, &incomplete);
    EXPECT_FALSE(incomplete);
    EXPECT_TRUE(noticed.item->IsProjectionPending());
    EXPECT_EQ(told.load(), 0);
    EXPECT_FALSE(AnyDark(image));
    noticeGate.Open();
    PlaneProjectionJob::WaitUntilIdle();
    EXPECT_GE(told.load(), 1);
    draw(*noticed.item, &incomplete);
    EXPECT_FALSE(noticed.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));
    notice->Detach();
    const int before = told.load();
    TrackFixture detached(27, 8.0, 47.0, 0.002, n);
    detached.item->SetProjectionNotice(notice);
    draw(*detached.item, &incomplete);
    PlaneProjectionJob::WaitUntilIdle();
    EXPECT_EQ(told.load(), before);
    EXPECT_FALSE(incomplete);

    // Short tracks are projected at once, as before.
    TrackFixture shortTrack(25, 8.0, 47.0, 0.002, 1000);
    incomplete = false;
    draw(*shortTrack.item, &incomplete);
    EXPECT_FALSE(incomplete);
    EXPECT_TRUE(AnyDark(image));
}

// A list longer than a copy step is copied for the worker a step per
// drawing: until the copy is whole and projected it is left out and the
// view's notice asks for the next drawing at once. A use outside a drawing
// neither copies nor projects meanwhile, a drawing that must be finished
// projects at once, and changed points start the copy anew.
TEST(PlaneCacheTest, LongTracksAreCopiedForTheWorkerAStepPerDrawing)
{
    ProjMapServer server;
    server.SetClientRect({0, 0, 400, 300});
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));
    QImage image(400, 300, QImage::Format_RGB32);
    auto draw = [&](CMapTrackItem& item, bool* incomplete) {
        image.fill(Qt::white);
        QPainter painter(&image);
        item.Draw(&painter, &server, nullptr, incomplete, nullptr);
    };
    std::atomic<int> told{0};
    auto notice = std::make_shared<ProjectionArrivalNotice>([&told] { ++told; });
    const std::size_t n = 2 * CMapItem::ProjectionCopyStep + 1000;

    TrackFixture fixture(31, 8.0, 47.0, 0.002, n);
    fixture.item->SetProjectionNotice(notice);
    {
        WorkerGate gate;
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            told = 0;
            bool incomplete = false;
            draw(*fixture.item, &incomplete);
            EXPECT_FALSE(incomplete);
            EXPECT_TRUE(fixture.item->IsProjectionPending());
            EXPECT_FALSE(AnyDark(image));
            // The copy goes on: the next drawing is asked for at once; the
            // last step starts the job, which tells once it is done.
            EXPECT_EQ(told.load(), step < 2 ? 1 : 0);
            EXPECT_TRUE(fixture.item->ProjectPointList(&server, fixture.Segment()).empty());
        }
    }
    PlaneProjectionJob::WaitUntilIdle();
    EXPECT_EQ(told.load(), 1);
    bool incomplete = false;
    draw(*fixture.item, &incomplete);
    EXPECT_FALSE(fixture.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));
    EXPECT_EQ(fixture.item->ProjectPointList(&server, fixture.Segment()), DirectPixels(server, fixture.Segment()));

    // Printing in the middle of a copy draws the whole list.
    TrackFixture printed(32, 8.0, 47.0, 0.002, n);
    printed.item->SetProjectionNotice(notice);
    draw(*printed.item, &incomplete);
    EXPECT_TRUE(printed.item->IsProjectionPending());
    draw(*printed.item, nullptr);
    EXPECT_FALSE(printed.item->IsProjectionPending());
    EXPECT_TRUE(AnyDark(image));
    EXPECT_EQ(printed.item->ProjectPointList(&server, printed.Segment()), DirectPixels(server, printed.Segment()));

    // A point added in the middle of a copy: the copy starts anew and the
    // pixels are those of the new list.
    TrackFixture changed(33, 8.0, 47.0, 0.002, n);
    changed.item->SetProjectionNotice(notice);
    draw(*changed.item, &incomplete);
    changed.track[0]->Append(NewPoint(8.01, 47.01));
    for (int paints = 0; paints < 10 && changed.item->IsProjectionPending(); ++paints) {
        draw(*changed.item, &incomplete);
        PlaneProjectionJob::WaitUntilIdle();
    }
    draw(*changed.item, &incomplete);
    EXPECT_FALSE(changed.item->IsProjectionPending());
    EXPECT_EQ(changed.item->ProjectPointList(&server, changed.Segment()), DirectPixels(server, changed.Segment()));
    notice->Detach();
}

// A projection that arrives while a drawing goes on is taken by the next
// pass that asks for the list, and the passes before went without it: the
// drawing still counts as unfinished (or tells the view's notice at once).
TEST(PlaneCacheTest, AProjectionArrivingDuringADrawingStillGetsTheListRedrawn)
{
    struct ListDrawingItem : CMapTrackItem {
        using CMapTrackItem::CMapTrackItem;
        using CMapItem::BeginListDrawing;
        using CMapItem::EndListDrawing;
    };
    ProjMapServer server;
    server.SetClientRect({0, 0, 400, 300});
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));
    for (const bool withNotice : {false, true}) {
        SCOPED_TRACE(withNotice ? "with a notice" : "without a notice");
        TrackFixture fixture(31, 8.0, 47.0, 0.002, CMapItem::WorkerProjectionMinimum + 100);
        ListDrawingItem item(&fixture.doc, &fixture.track);
        std::atomic<int> told{0};
        auto notice = std::make_shared<ProjectionArrivalNotice>([&told] { ++told; });
        if (withNotice)
            item.SetProjectionNotice(notice);
        WorkerGate gate;
        bool incomplete = false;
        item.BeginListDrawing(&incomplete);
        EXPECT_TRUE(item.ProjectPointList(&server, fixture.Segment()).empty()); // the halo: not there yet
        gate.Open();
        PlaneProjectionJob::WaitUntilIdle();
        EXPECT_EQ(item.ProjectPointList(&server, fixture.Segment()), DirectPixels(server, fixture.Segment()));
        item.EndListDrawing(&incomplete);
        EXPECT_FALSE(item.IsProjectionPending());
        EXPECT_EQ(incomplete, !withNotice);
        EXPECT_EQ(told.load(), withNotice ? 1 : 0);
        notice->Detach();
    }
}

// The worker's projections give way to the window thread, which paints
// meanwhile: they run at the background threads' nice value.
TEST(PlaneCacheTest, TheWorkerGivesWayToTheWindowThread)
{
    struct NiceProjector : IPlaneProjector {
        explicit NiceProjector(std::atomic<int>& nice) : nice(nice) {}
        bool GeoToPlane(double longitude, double latitude, double* x, double* y) override
        {
            nice.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
            *x = longitude;
            *y = latitude;
            return true;
        }
        std::atomic<int>& nice;
    };
    const int mine = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::atomic<int> nice{-100};
    auto job = std::make_shared<PlaneProjectionJob>(std::make_unique<NiceProjector>(nice),
                                                    std::vector<double>{8.0, 47.0});
    PlaneProjectionJob::Post(job);
    PlaneProjectionJob::WaitUntilIdle();
    ASSERT_TRUE(job->IsDone());
    // Left alone when the tests already run below it.
    EXPECT_EQ(nice.load(), std::max(mine, 10));
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mine);
}

// The worker hands out the room for the pixels with its pages written: the
// window thread fills a long list's pixels into it without clearing fresh
// pages (8 MB for a million points) in one of its turns.
TEST(PlaneCacheTest, TheWorkerWritesThePixelRoom)
{
    struct Projector : IPlaneProjector {
        bool GeoToPlane(double longitude, double latitude, double* x, double* y) override
        {
            *x = longitude;
            *y = latitude;
            return true;
        }
    };
    constexpr std::size_t Points = 300'000;
    auto job = std::make_shared<PlaneProjectionJob>(std::make_unique<Projector>(),
                                                    std::vector<double>(2 * Points, 1.0));
    PlaneProjectionJob::Post(job);
    PlaneProjectionJob::WaitUntilIdle();
    ASSERT_TRUE(job->IsDone());
    EXPECT_EQ(job->TakePlane().size(), 2 * Points);
    const std::vector<Point> room = job->TakePixelRoom();
    ASSERT_EQ(room.size(), Points);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(room.data()) / page * page;
    const auto to = reinterpret_cast<std::uintptr_t>(room.data() + room.size());
    std::vector<unsigned char> resident((to - from + page - 1) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    EXPECT_TRUE(std::all_of(resident.begin(), resident.end(), [](unsigned char p) { return (p & 1) != 0; }));
}

// A route draws its points where converting each gives, and while a point
// is dragged or one is inserted, where the edit puts it.
TEST(PlaneCacheTest, RoutePixelsAreThoseOfEachPointInEveryViewAndEdit)
{
    RecordingDocCtrl doc;
    Route route;
    const TrackFixture walk(11, 8.0, 47.0, 0.05, 300);
    for (const Waypoint* p : walk.Segment())
        route.Append(NewPoint(p->lon, p->lat));
    CMapRouteItem item(&doc, &route);
    ProjMapServer server;
    server.SetClientRect({0, 0, 1920, 1080});
    // What the item's own conversion of each point gives.
    auto direct = [&]() {
        std::vector<Point> pixels;
        for (Waypoint* p : route) {
            Point q[2];
            const unsigned n = item.ProjectPoint(&server, p, q, 2);
            for (unsigned i = 0; i < n; ++i) {
                if (pixels.empty() || pixels.back() != q[i])
                    pixels.push_back(q[i]);
            }
        }
        return pixels;
    };
    std::unique_ptr<RoutingContext> context;
    const Point dragFrom = [&] {
        Point q;
        EXPECT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
        EXPECT_TRUE(server.SetCenter(8.0, 47.0));
        EXPECT_TRUE(server.SetScale(2500000, 1.0));
        EXPECT_TRUE(server.GeoToPixelPt(route[40]->lon, route[40]->lat, &q, true));
        return q;
    }();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"first", [] {}},
        {"scrolled", [&] { server.ScrollBy(300, -200); }},
        {"zoomed", [&] { ASSERT_TRUE(server.SetScale(25000, 1.0)); }},
        {"point moved and told", [&] {
             route[100]->lat += 0.2;
             item.ForgetProjection();
         }},
        {"another projection", [&] {
             ASSERT_TRUE(server.SetProjection(L"+proj=merc +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
             ASSERT_TRUE(server.SetCenter(8.0, 47.0));
             ASSERT_TRUE(server.SetScale(2500000, 1.0));
         }},
        {"point dragged", [&] {
             ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
             ASSERT_TRUE(server.SetCenter(8.0, 47.0));
             ASSERT_TRUE(server.SetScale(2500000, 1.0));
             item.SetSelected(true);
             ASSERT_TRUE(item.BeginDrag(&server, dragFrom, context));
             item.DragTo(&server, Point{dragFrom.x + 60, dragFrom.y + 45}, false);
         }},
        {"drag cancelled", [&] { item.CancelDrag(); }},
        {"point inserted", [&] {
             RouteSegmentHit hit;
             ASSERT_TRUE(item.HitSegment(&server, dragFrom, &hit));
             ASSERT_TRUE(item.BeginInsert(&server, dragFrom, context));
             item.InsertDragTo(&server, Point{dragFrom.x - 80, dragFrom.y}, false);
         }},
        {"insert cancelled", [&] { item.CancelInsert(); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(item.ProjectPointList(&server, route), direct()) << name;
    }
}

// A waypoint is drawn at its position in every view, wherever it moves to,
// and at the cursor while it is dragged.
TEST(PlaneCacheTest, WaypointIsDrawnAtItsPixelInEveryViewAndMove)
{
    RecordingDocCtrl doc;
    doc.labelsShow = false;
    Waypoint point;
    point.lon = 8.0;
    point.lat = 47.0;
    CMapWptItem item(&doc, &point);
    ProjMapServer server;
    server.SetClientRect({0, 0, 800, 600});
    QImage image(800, 600, QImage::Format_RGB32);
    // The flag's rectangle around the pixel that the position converts to.
    auto drawnAt = [&](double lon, double lat) {
        Point q;
        EXPECT_TRUE(server.GeoToPixelPt(lon, lat, &q, true));
        return Rect{q.x - 4, q.y - 20, q.x + 11, q.y + 5};
    };
    auto draw = [&]() {
        QPainter painter(&image);
        LabelRectList labels;
        const bool drawn = item.Draw(&painter, &server, nullptr, nullptr, &labels);
        return drawn ? item.GetMarkerRect() : Rect{};
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"first", [&] {
             ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
             ASSERT_TRUE(server.SetCenter(8.02, 47.01));
             ASSERT_TRUE(server.SetScale(100000, 1.0));
         }},
        {"scrolled", [&] { server.ScrollBy(-70, 35); }},
        {"zoomed", [&] { ASSERT_TRUE(server.SetScale(200000, 1.0)); }},
        {"moved without telling", [&] { point.lon += 0.01; }},
        {"another projection", [&] {
             ASSERT_TRUE(server.SetProjection(L"+proj=merc +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
             ASSERT_TRUE(server.SetCenter(8.02, 47.01));
         }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(draw(), drawnAt(point.lon, point.lat)) << name;
    }
    // Dragged: drawn under the cursor; cancelled: back at its position.
    item.SetSelected(true);
    Point at;
    ASSERT_TRUE(server.GeoToPixelPt(point.lon, point.lat, &at, true));
    std::unique_ptr<RoutingContext> context;
    ASSERT_TRUE(item.BeginDrag(&server, at, context));
    item.DragTo(&server, Point{at.x + 100, at.y - 50}, false);
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(server.PixelToGeoPt(Point{at.x + 100, at.y - 50}, &lon, &lat, true));
    EXPECT_EQ(draw(), drawnAt(lon, lat));
    item.CancelDrag();
    EXPECT_EQ(draw(), drawnAt(point.lon, point.lat));
}

// The drawing stencil keeps its positions' plane coordinates too.
class KeptStencil : public CMapRouteStencil {
public:
    KeptStencil() : CMapRouteStencil(nullptr, 148, 33308) {}
    std::vector<Position>& Positions() { return m_positions; }
    std::vector<Point> Pixels(IMapServer* server) const { return PositionPixels(server); }
    static std::vector<Point> Direct(IMapServer& server, const std::vector<Position>& positions)
    {
        std::vector<Point> pixels;
        for (const Position& p : positions) {
            Point q;
            pixels.push_back(server.GeoToPixelPt(p.longitude, p.latitude, &q, true) ? q : NoPixel);
        }
        return pixels;
    }
};

TEST(PlaneCacheTest, StencilPositionsGiveTheDirectPixelsAfterEveryChange)
{
    KeptStencil stencil;
    std::vector<KeptStencil::Position>& positions = stencil.Positions();
    std::mt19937 random(5);
    std::normal_distribution<double> step(0.0, 0.05);
    KeptStencil::Position p{8.0, 47.0};
    for (int i = 0; i < 2000; ++i) {
        p.longitude += step(random);
        p.latitude += step(random);
        positions.push_back(i == 700 ? KeptStencil::Position{std::nan(""), 47.0} : p);
    }
    ProjMapServer server;
    ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
    server.SetClientRect({0, 0, 1920, 1080});
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"first", [] {}},
        {"appended", [&] { positions.push_back({9.0, 48.0}); }},
        {"taken back", [&] { positions.pop_back(); positions.pop_back(); }},
        {"changed in the middle", [&] { positions[1000].longitude += 0.3; }},
        {"scrolled", [&] { server.ScrollBy(300, -200); }},
        {"zoomed", [&] { ASSERT_TRUE(server.SetScale(25000, 1.0)); }},
        {"emptied and filled", [&] { positions.assign(50, KeptStencil::Position{8.5, 47.5}); }},
        {"another projection", [&] {
             ASSERT_TRUE(server.SetProjection(L"+proj=merc +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
             ASSERT_TRUE(server.SetCenter(8.0, 47.0));
         }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_EQ(stencil.Pixels(&server), KeptStencil::Direct(server, positions)) << name;
    }
}

// Picking points of a big track uses the kept pixels: the same points as
// converting each one.
TEST(PlaneCacheTest, PointPicksOfATrackAreThoseOfDirectConversion)
{
    TrackFixture fixture(9, 8.0, 47.0, 0.01, 4000);
    ProjMapServer server;
    ASSERT_TRUE(server.SetProjection(L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0));
    server.SetClientRect({0, 0, 800, 600});
    ASSERT_TRUE(server.SetCenter(8.0, 47.0));
    ASSERT_TRUE(server.SetScale(2500000, 1.0));
    const TrkSeg& segment = fixture.Segment();
    auto direct = [&](const std::function<bool(Point)>& takes) {
        std::vector<std::size_t> picked;
        for (std::size_t i = 0; i < segment.size(); ++i) {
            Point q;
            if (server.GeoToPixelPt(segment[i]->lon, segment[i]->lat, &q, true) && takes(q))
                picked.push_back(i);
        }
        return picked;
    };
    auto indices = [](const std::vector<TrackPointHit>& hits) {
        std::vector<std::size_t> picked;
        for (const TrackPointHit& hit : hits)
            picked.push_back(hit.index);
        return picked;
    };
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, 799);
    std::uniform_int_distribution<int> y(0, 599);
    int hitsSeen = 0;
    for (int round = 0; round < 60; ++round) {
        // Half the clicks on a point of the track, half anywhere.
        Point at{x(random), y(random)};
        if (round % 2 == 0)
            server.GeoToPixelPt(segment[static_cast<std::size_t>(round) * 61]->lon,
                                segment[static_cast<std::size_t>(round) * 61]->lat, &at, true);
        std::vector<TrackPointHit> hits;
        fixture.item->HitPoints(&server, at, hits);
        const int radius = fixture.item->GetHitRadius();
        EXPECT_EQ(indices(hits), direct([&](Point q) { return HitTestPoint(q, at, radius); })) << round;
        hitsSeen += hits.empty() ? 0 : 1;

        const Rect box{at.x - 40, at.y - 30, at.x + 40, at.y + 30};
        hits.clear();
        fixture.item->PointsInRect(&server, &box, hits);
        const Rect area = box.Intersected(server.GetClientRect());
        EXPECT_EQ(indices(hits), direct([&](Point q) { return area.Contains(q); })) << round;
    }
    EXPECT_GT(hitsSeen, 20);
}

} // namespace
