// The view keeps the picture of the map between paints: moving the marker, a
// rubber rectangle or the line a stencil draws to the cursor repaints only
// their rectangles over it. What the view then shows must be exactly what a
// whole paint draws, and the map server must not draw again; any other change
// must still repaint everything.

#include "FakeMapItem.h"

#include "garmintools/router/RouteOffer.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackStencil.h"
#include "mapview/widget/MapView.h"
#include "support/garmintools/router/InertProfile.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/PictureOutput.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kvtest::FakeMapItem;

namespace {

class KeptPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetMapServer(&server);
        view.resize(400, 300);
        server.SetBackground(0xE0E0E0);
        view.InsertItem(new FakeMapItem("a", {40, 40, 160, 120}, 0xFF0000, &log));
        view.InsertItem(new FakeMapItem("b", {200, 150, 380, 280}, 0x00A000, &log));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        Settle();
    }

    // Lets the posted repaints run: done when no paint is pending any more.
    void Settle()
    {
        for (int quiet = 0; quiet < 3;) {
            const int before = Paints();
            QCoreApplication::processEvents();
            quiet = Paints() == before ? quiet + 1 : 0;
        }
    }
    int Paints() const { return view.GetFullPaintCount() + view.GetOverlayPaintCount(); }

    // What a whole paint of the view's state draws.
    QImage Truth()
    {
        QImage image(view.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.OnDraw(&painter);
        return image;
    }

    // The shown picture equals a whole paint; the first differing pixel otherwise.
    std::string Differences()
    {
        const QImage shown = view.GetShownPicture();
        const QImage truth = Truth();
        if (shown.size() != truth.size())
            return "sizes differ";
        for (int y = 0; y < truth.height(); ++y) {
            for (int x = 0; x < truth.width(); ++x) {
                if (shown.pixel(x, y) != truth.pixel(x, y)) {
                    kvtest::SavePicture(shown, "kept-picture-shown");
                    kvtest::SavePicture(truth, "kept-picture-truth");
                    return std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }

    double Lon(int x) const { return server.LongitudeAt(x + 0.5); }
    double Lat(int y) const { return server.LatitudeAt(y + 0.5); }

    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Send(QEvent::MouseMove, Qt::NoButton, buttons, at);
    }
    void Click(QPoint at)
    {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }

    // Runs the change and expects one repaint of the overlays alone, the map
    // not drawn again and the picture shown that of a whole paint.
    void ExpectOverlayRepaint(const std::string& what, const std::function<void()>& change)
    {
        SCOPED_TRACE(what);
        const int draws = server.GetDrawCount();
        const int overlayPaints = view.GetOverlayPaintCount();
        const int fullPaints = view.GetFullPaintCount();
        change();
        Settle();
        EXPECT_EQ(view.GetOverlayPaintCount(), overlayPaints + 1);
        EXPECT_EQ(view.GetFullPaintCount(), fullPaints);
        EXPECT_EQ(server.GetDrawCount(), draws);
        EXPECT_EQ(Differences(), "");
    }

    std::vector<std::string> log;
    LinearMapServer server;
    CMapView view;
};

TEST_F(KeptPicture, MovedMarkerRepaintsOverTheKeptMapInEveryLook)
{
    for (const int look : {0, 1}) {
        view.SetMarkerLook(look);
        ExpectOverlayRepaint("marker look " + std::to_string(look) + " set", [&] {
            view.SetMarker(Lon(100), Lat(80), 1, false);
            view.InvalidateOverlays();
        });
        // Across the two items and back: the marker leaves no trace on them.
        for (const QPoint to : {QPoint(300, 200), QPoint(150, 110), QPoint(20, 20)}) {
            ExpectOverlayRepaint("marker look " + std::to_string(look) + " moved", [&] {
                view.SetMarker(Lon(to.x()), Lat(to.y()), 1, false);
                view.InvalidateOverlays();
            });
        }
        ExpectOverlayRepaint("marker hidden", [&] {
            view.SetMarkerKind(0);
            view.InvalidateOverlays();
        });
    }
}

// The information box of live tracking: its symbol follows the position and
// its text box changes and moves to another corner when the symbol comes
// under it, each time over the kept map.
TEST_F(KeptPicture, InformationBoxRepaintsOverTheKeptMap)
{
    struct Step {
        const char* name;
        int kind;
        QPoint at;
        double course;
        const wchar_t* text;
    };
    const Step steps[] = {
        {"shown", 2, QPoint(300, 200), 1e25, L"sat: \t7\nspd: \t4.0 km/h\n"},
        {"moved with a course", 2, QPoint(250, 150), 45.0, L"sat: \t7\nspd: \t12.5 km/h\n"},
        {"under the text box", 2, QPoint(30, 20), 90.0, L"sat: \t8\nspd: \t12.5 km/h\n"},
        {"longer text", 2, QPoint(40, 30), 90.0, L"sat: \t8\nlat: \t47.123456\nlon: \t8.123456\n"},
        {"back to the right", 2, QPoint(350, 250), 180.0, L"sat: \t8\n"},
        {"position unknown", 1, QPoint(0, 0), 1e25, L"sat: \t---\n"},
        {"without text", 2, QPoint(120, 90), 1e25, L""},
        {"hidden", 0, QPoint(120, 90), 1e25, L""},
    };
    for (const Step& step : steps) {
        ExpectOverlayRepaint(step.name, [&] {
            MapInfoBox info;
            if (step.kind != 1) {
                info.longitude = Lon(step.at.x());
                info.latitude = Lat(step.at.y());
            }
            info.course = step.course;
            info.text = step.text;
            view.SetInfoBox(info, step.kind);
        });
    }
}

TEST_F(KeptPicture, ChangesOfTheMapRepaintEverythingEvenWithTheMarkerMovedAlongside)
{
    view.SetMarker(Lon(100), Lat(80), 1, false);
    view.InvalidateOverlays();
    Settle();
    // An item comes and the marker moves before the view paints again: the
    // whole view is painted, the map included.
    const int draws = server.GetDrawCount();
    view.InsertItem(new FakeMapItem("c", {100, 60, 140, 100}, 0x0000FF, &log));
    view.update();
    view.SetMarker(Lon(120), Lat(90), 1, false);
    view.InvalidateOverlays();
    Settle();
    EXPECT_EQ(server.GetDrawCount(), draws + 1);
    EXPECT_EQ(Differences(), "");

    // In a view so small that the marker covers all of it, asking for the
    // marker's rectangles is no proof that nothing else changed.
    view.resize(40, 40);
    Settle();
    view.SetMarker(Lon(20), Lat(20), 1, false);
    view.InvalidateOverlays();
    Settle();
    const int before = server.GetDrawCount();
    view.InsertItem(new FakeMapItem("d", {0, 0, 30, 30}, 0x000000, &log));
    view.update();
    view.SetMarker(Lon(21), Lat(20), 1, false);
    view.InvalidateOverlays();
    Settle();
    EXPECT_EQ(server.GetDrawCount(), before + 1);
    EXPECT_EQ(Differences(), "");
}

TEST_F(KeptPicture, ResizesShowWholePaintsAndLeaveCopiesOfThePictureAlone)
{
    // The pictures' memory is used again across resizes: every size shows
    // what a whole paint draws, and a copy of a picture shown before keeps
    // its pixels while the view paints on.
    view.SetMarker(Lon(100), Lat(80), 1, false);
    Settle();
    QImage held = view.GetShownPicture();
    const QImage before = held.copy();
    const QSize sizes[] = {{600, 420}, {300, 200}, {520, 380}, {40, 40}, {640, 480}, {400, 300}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        view.resize(size);
        Settle();
        ASSERT_EQ(view.GetShownPicture().size(), size);
        EXPECT_EQ(Differences(), "");
        EXPECT_TRUE(held == before);
    }
    held = QImage();
    view.resize(620, 460);
    Settle();
    EXPECT_EQ(Differences(), "");
}

TEST_F(KeptPicture, RubberRectanglesFollowTheMouseOverTheKeptMap)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        QPoint from;
    };
    const Case cases[] = {
        {"rectangle selection", [&] { view.EnterMode(CMapView::ModeSelect); }, QPoint(10, 280)},
        {"zoom rectangle", [&] { view.EnterMode(CMapView::ModeZoom); }, QPoint(20, 20)},
    };
    for (const Case& c : cases) {
        c.enter();
        Settle();
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, c.from);
        Settle();
        for (const QPoint to : {QPoint(150, 130), QPoint(390, 290), QPoint(60, 200), QPoint(12, 282)}) {
            ExpectOverlayRepaint(std::string(c.name) + " to " + std::to_string(to.x()),
                                 [&] { Move(to, Qt::LeftButton); });
        }
        view.CancelToolAction();
        Settle();
        EXPECT_EQ(Differences(), "") << c.name << " cancelled";
    }
}

// Drawing a route or a track: the line to the cursor, the point markers and
// the direction arrows drawn over the kept map, with the stencil's own
// clipped drawing, must give the pixels of a whole paint.
TEST_F(KeptPicture, StencilLineToTheCursorRepaintsOverTheKeptMap)
{
    RecordingDocCtrl doc;
    doc.arrowsShow = true;
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<CMapStencil>()> make;
    };
    const Kind kinds[] = {
        {"route", [&] { return std::make_unique<CMapRouteStencil>(&doc, 148, 33308); }},
        {"track", [&] { return std::make_unique<CMapTrackStencil>(&doc, 149, 33303); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        view.SetStencil(kind.make());
        Settle();
        // A zigzag of positions, so that the line to the cursor crosses
        // earlier legs, markers and arrows.
        for (const QPoint at : {QPoint(20, 20), QPoint(380, 40), QPoint(30, 150), QPoint(370, 260), QPoint(200, 30)})
            Click(at);
        Settle();
        EXPECT_EQ(Differences(), "");
        for (const QPoint to :
             {QPoint(200, 280), QPoint(5, 5), QPoint(395, 150), QPoint(205, 35), QPoint(100, 200), QPoint(380, 40)})
            ExpectOverlayRepaint("move to " + std::to_string(to.x()) + "," + std::to_string(to.y()), [&] { Move(to); });
        // A click takes the cursor's position: it lies where the line ended.
        ExpectOverlayRepaint("click", [&] { Click(QPoint(380, 40)); });
        ExpectOverlayRepaint("move after the click", [&] { Move(QPoint(60, 290)); });
        kvtest::SavePicture(view.GetShownPicture(), std::string("kept-picture-drawing-") + kind.name);
        // Taking a position back changes what lies behind the line: a whole paint.
        const int fullPaints = view.GetFullPaintCount();
        QTest::keyClick(&view, Qt::Key_Backspace);
        Settle();
        EXPECT_EQ(view.GetFullPaintCount(), fullPaints + 1);
        EXPECT_EQ(Differences(), "");
        view.StopDrawing();
        Settle();
        EXPECT_EQ(Differences(), "");
    }
}

// A computed leg of (latitude, longitude) entries.
class ListOffer : public IRouteOffer {
public:
    explicit ListOffer(std::vector<std::pair<double, double>> entries) : m_entries(std::move(entries)) {}
    std::size_t GetCount() const override { return m_entries.size(); }
    const double* GetElement(std::size_t i) const override { return &m_entries[i].first; }
    bool GetAt(std::size_t i, double* latitude, double* longitude) const override
    {
        *latitude = m_entries[i].first;
        *longitude = m_entries[i].second;
        return i < m_entries.size();
    }

private:
    std::vector<std::pair<double, double>> m_entries;
};

// With Ctrl the leg to the cursor is routed: a winding line of many short
// steps. Dropping it by a move without Ctrl must clear all of it.
TEST_F(KeptPicture, RoutedLegIsClearedWhenDropped)
{
    RecordingDocCtrl doc;
    bool ctrl = false;
    auto owned = std::make_unique<CMapRouteStencil>(&doc, 148, 33308);
    CMapRouteStencil* stencil = owned.get();
    stencil->SetModifierSource([&ctrl](bool* c, bool* s) {
        *c = ctrl;
        *s = false;
    });
    using Profile = kvtest::router::InertProfile;
    stencil->SetRoutingContext(std::make_unique<Profile>(), 201, 202);
    server.routeScript = [this](const double from[2], const double[2], RouteContinueCallback, void*) {
        std::vector<std::pair<double, double>> leg{{from[0], from[1]}};
        for (int i = 1; i <= 300; ++i)
            leg.emplace_back(Lat(60 + (i * 7) % 180), Lon(60 + i));
        return RouteResult(std::make_unique<ListOffer>(std::move(leg)));
    };
    view.SetStencil(std::move(owned));
    Click(QPoint(50, 50));
    ctrl = true;
    Move(QPoint(360, 240));
    stencil->WaitForWorker();
    ASSERT_EQ(stencil->GetLegState(), CMapWayStencil::LegRouted);
    // What the repaint of an unfinished picture does once the leg is there.
    view.update();
    Settle();
    EXPECT_EQ(Differences(), "");
    ctrl = false;
    ExpectOverlayRepaint("leg dropped", [&] { Move(QPoint(361, 240)); });
    EXPECT_EQ(stencil->GetLegState(), CMapWayStencil::LegDrawing);
    view.StopDrawing();
}

// A leg whose pen and arrowheads reach one pixel into the band repainted
// for the line to the cursor, though its own pixels lie just outside it.
TEST_F(KeptPicture, StrokesReachingIntoTheRepaintedBandAreDrawnThere)
{
    RecordingDocCtrl doc;
    doc.arrowsShow = true;
    view.SetStencil(std::make_unique<CMapRouteStencil>(&doc, 148, 33308));
    for (const QPoint at : {QPoint(20, 100), QPoint(300, 100), QPoint(300, 117)})
        Click(at);
    Move(QPoint(250, 117));
    Settle();
    // The band of the line along y = 117 begins at y = 101.
    for (const QPoint to : {QPoint(40, 117), QPoint(180, 117), QPoint(60, 117)})
        ExpectOverlayRepaint("move to " + std::to_string(to.x()), [&] { Move(to); });
    view.StopDrawing();
}

} // namespace
