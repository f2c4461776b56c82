#include "FakeMapItem.h"
#include "support/mapview/draw/PictureOutput.h"

#include "mapview/core/MapServerDecorators.h"
#include "mapview/widget/MapView.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"
#include "mapview/draw/ScaleBar.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/widget/FakeStencil.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kvtest::FakeMapItem;

namespace {

// A host that writes down what reaches it.
class RecordingHost : public IMapViewHost {
public:
    std::vector<std::string> hookCalls;
    std::vector<CMapItem*> lastList;
    bool lastCut = false;

    void OnDeleteItems(const std::vector<CMapItem*>& items, bool cut) override
    {
        hookCalls.push_back("delete");
        lastList = items;
        lastCut = cut;
    }
    void OnOpenItemLink(const std::vector<CMapItem*>& items) override
    {
        hookCalls.push_back("link");
        lastList = items;
    }
    void OnItemProperties(const std::vector<CMapItem*>& items) override
    {
        hookCalls.push_back("properties");
        lastList = items;
    }
    void OnCopyItems(const std::vector<CMapItem*>& items) override
    {
        hookCalls.push_back("copy");
        lastList = items;
    }
    // The names of the items the host was told were selected.
    std::string told;
    void OnItemSelected(CMapItem* item) override { told += static_cast<FakeMapItem*>(item)->Name(); }
};

// A scale bar that covers a fixed rectangle, to see what lies on top.
class BlockScaleBar : public CScaleBar {
public:
    explicit BlockScaleBar(QRect rect) : m_rect(rect) {}
    bool Draw(QPainter* painter, IMapServer*) override
    {
        painter->fillRect(m_rect, Qt::black);
        return true;
    }
    void SetUnitSystem(int) override {}

private:
    QRect m_rect;
};

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetHost(&host);
        view.SetMapServer(&server);
        view.resize(400, 300);
        server.SetBackground(0xE0E0E0);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(server.GetClientRect(), (Rect{0, 0, 400, 300}));
    }

    FakeMapItem* Add(const std::string& name, Rect rect, COLORREF colour = 0xFF0000)
    {
        auto* item = new FakeMapItem(name, rect, colour, &log);
        EXPECT_TRUE(view.InsertItem(item));
        return item;
    }

    QImage Render() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::vector<std::string> log;
    LinearMapServer server;
    RecordingHost host;
    CMapView view;
};

std::string Names(const std::vector<CMapItem*>& items)
{
    std::string names;
    for (CMapItem* item : items)
        names += static_cast<FakeMapItem*>(item)->Name();
    return names;
}

std::string Selected(const CMapView& view)
{
    std::string names;
    for (CMapItem* item : view.GetItems()) {
        if (item->IsSelected())
            names += static_cast<FakeMapItem*>(item)->Name();
    }
    return names;
}

TEST_F(MapViewTest, ItemListKeepsOrderAndRefusesDuplicatesAndStrangers)
{
    FakeMapItem* a = Add("a", {0, 0, 10, 10});
    FakeMapItem* c = Add("c", {0, 0, 10, 10});
    auto* b = new FakeMapItem("b", {0, 0, 10, 10}, 0, &log);
    EXPECT_TRUE(view.InsertItem(b, c));
    EXPECT_FALSE(view.InsertItem(a));
    EXPECT_EQ(Names(view.GetItems()), "abc");

    FakeMapItem stranger("x", {0, 0, 1, 1}, 0, nullptr);
    EXPECT_FALSE(view.RemoveItem(&stranger, false));

    // Taken out without deleting: the selected flag stays, the selection forgets it.
    view.ToggleItemSelection(b);
    EXPECT_TRUE(view.RemoveItem(b, false));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(view.GetSelection().empty());
    EXPECT_EQ(Names(view.GetItems()), "ac");
    delete b;

    bool destroyed = false;
    a->destroyed = &destroyed;
    view.DeleteAllItems();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(view.GetItems().empty());
}

TEST_F(MapViewTest, NextAndPreviousSelectionWrapAround)
{
    struct Case {
        const char* selectedBefore;
        bool next;
        const char* selectedAfter;
    };
    const Case cases[] = {
        {"", true, "a"},      // nothing selected: the first
        {"abcd", true, "a"},  // every one selected: the first alone
        {"b", true, "c"},     // the one after the selected one
        {"d", true, "a"},     // the last selected: wraps to the front
        {"bd", true, "a"},    // after the last selected, which is the last: first unselected
        {"ad", true, "b"},    // ... skipping a selected one at the front
        {"", false, "d"},     // previous, nothing selected: the last
        {"a", false, "d"},    // the first selected: wraps to the last
        {"c", false, "b"},    // the one before
        {"ab", false, "d"},   // before the first selected, at the front: last unselected
        {"ad", false, "c"},   // ... skipping a selected one at the end
    };
    FakeMapItem* items[] = {Add("a", {0, 0, 1, 1}), Add("b", {0, 0, 1, 1}), Add("c", {0, 0, 1, 1}),
                            Add("d", {0, 0, 1, 1})};
    for (const Case& c : cases) {
        view.ClearSelection();
        for (FakeMapItem* item : items) {
            if (std::string(c.selectedBefore).find(item->Name()) != std::string::npos)
                view.ToggleItemSelection(item);
        }
        EXPECT_TRUE(c.next ? view.SelectNextItem() : view.SelectPreviousItem());
        EXPECT_EQ(Selected(view), c.selectedAfter) << c.selectedBefore << (c.next ? " next" : " previous");
        EXPECT_EQ(view.GetSelection().size(), 1u);
    }

    view.DeleteAllItems();
    EXPECT_FALSE(view.SelectNextItem());
    EXPECT_FALSE(view.SelectPreviousItem());
}

TEST_F(MapViewTest, ClickOnOverlappingItemsCyclesFromTheTopDown)
{
    Add("a", {50, 50, 150, 150});
    Add("b", {100, 100, 200, 200});
    Add("c", {120, 120, 220, 220});
    Add("d", {300, 10, 350, 60});
    view.show();
    const QPoint overlap(130, 130);
    std::string order;
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, overlap);
        order += Selected(view);
    }
    EXPECT_EQ(order, "cbac");
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_TRUE(view.GetTools().Current().GetPicks().empty());

    // The only item hit and already selected gets the click itself.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 30));
    EXPECT_EQ(Selected(view), "d");
    log.clear();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 30));
    EXPECT_EQ(log, std::vector<std::string>{"d:clickSelected"});

    // Nothing hit clears the selection.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 290));
    EXPECT_EQ(Selected(view), "");

    // SelectItemAt takes the topmost item.
    EXPECT_TRUE(view.SelectItemAt(Point{130, 130}));
    EXPECT_EQ(Selected(view), "c");
    EXPECT_FALSE(view.SelectItemAt(Point{5, 290}));
    EXPECT_EQ(Selected(view), "c");
}

TEST_F(MapViewTest, RemovingAnItemDuringAnActionDropsEveryReferenceToIt)
{
    FakeMapItem* a = Add("a", {50, 50, 150, 150});
    FakeMapItem* b = Add("b", {100, 100, 200, 200});
    view.ToggleItemSelection(b);
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    ASSERT_TRUE(view.IsActionRunning());
    ASSERT_EQ(view.GetTools().Current().GetPicks().size(), 2u);

    bool destroyed = false;
    b->destroyed = &destroyed;
    EXPECT_TRUE(view.RemoveItem(b, true));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(view.GetTools().Current().GetPicks(), std::vector<CMapItem*>{a});
    EXPECT_TRUE(view.GetSelection().empty());

    // Ending the action touches only what is left (the sanitizer watches).
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_EQ(Selected(view), "a");
}

TEST_F(MapViewTest, SelectedItemsGoToTheHooksTopmostFirst)
{
    FakeMapItem* a = Add("a", {0, 0, 10, 10});
    Add("b", {0, 0, 10, 10});
    FakeMapItem* c = Add("c", {0, 0, 10, 10});

    view.DeleteSelectedItems(false);
    EXPECT_EQ(host.hookCalls, std::vector<std::string>{"delete"});
    EXPECT_TRUE(host.lastList.empty());

    view.ToggleItemSelection(a);
    view.ToggleItemSelection(c);
    view.DeleteSelectedItems(true);
    EXPECT_EQ(Names(host.lastList), "ca");
    EXPECT_TRUE(host.lastCut);
    view.CopySelectedItems();
    view.OpenSelectedItemLink();
    view.ShowSelectedItemProperties();
    EXPECT_EQ(host.hookCalls, (std::vector<std::string>{"delete", "delete", "copy", "link", "properties"}));
    EXPECT_EQ(Names(host.lastList), "ca");
    // The view neither removes nor deletes them.
    EXPECT_EQ(view.GetItems().size(), 3u);

    // Nothing is handed over while a mouse action runs.
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    host.hookCalls.clear();
    view.DeleteSelectedItems(false);
    view.CopySelectedItems();
    EXPECT_TRUE(host.hookCalls.empty());
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
}

TEST_F(MapViewTest, HostIsToldOfTheLastItemASelectionChangeSelects)
{
    struct Case {
        const char* name;
        const char* selectedBefore;
        std::function<void(CMapView&, const std::vector<FakeMapItem*>&)> change;
        const char* told;
        const char* selectedAfter;
    };
    const Case cases[] = {
        {"toggle on", "", [](CMapView& v, const auto& i) { v.ToggleItemSelection(i[0]); }, "a", "a"},
        {"toggle off", "a", [](CMapView& v, const auto& i) { v.ToggleItemSelection(i[0]); }, "", ""},
        {"quiet toggle", "", [](CMapView& v, const auto& i) { v.ToggleItemSelection(i[0], true); }, "", "a"},
        {"group: last selected", "b",
         [](CMapView& v, const auto& i) { v.ToggleSelection({i[0], i[1], i[2]}); }, "c", "ac"},
        {"group: last one unselected", "b", [](CMapView& v, const auto& i) { v.ToggleSelection({i[0], i[1]}); },
         "a", "a"},
        {"group: all unselected", "ab", [](CMapView& v, const auto& i) { v.ToggleSelection({i[0], i[1]}); }, "",
         ""},
        {"click", "a", [](CMapView& v, const auto&) { v.SelectItemAt(Point{5, 5}); }, "c", "c"},
        {"next", "", [](CMapView& v, const auto&) { v.SelectNextItem(); }, "a", "a"},
        {"previous", "", [](CMapView& v, const auto&) { v.SelectPreviousItem(); }, "c", "c"},
        {"clear", "ab", [](CMapView& v, const auto&) { v.ClearSelection(); }, "", ""},
    };
    const std::vector<FakeMapItem*> items = {Add("a", {0, 0, 10, 10}), Add("b", {0, 0, 10, 10}),
                                             Add("c", {0, 0, 10, 10})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.ClearSelection();
        for (FakeMapItem* item : items) {
            if (std::string(c.selectedBefore).find(item->Name()) != std::string::npos)
                view.ToggleItemSelection(item, true);
        }
        host.told.clear();
        c.change(view, items);
        EXPECT_EQ(host.told, c.told);
        EXPECT_EQ(Selected(view), c.selectedAfter);
    }
}

TEST_F(MapViewTest, UnfinishedMapIsRepaintedEvery200Milliseconds)
{
    server.SetIncomplete(true);
    Render();
    EXPECT_TRUE(view.GetIncompleteTimer().isActive());
    EXPECT_EQ(view.GetIncompleteTimer().interval(), 200);
    EXPECT_TRUE(view.GetIncompleteTimer().isSingleShot());
    const int draws = server.GetDrawCount();
    // The tick repaints, which finds the map unfinished again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.GetDrawCount() >= draws + 2; }, 10000));

    server.SetIncomplete(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.GetIncompleteTimer().isActive(); }, 10000));

    // A server that fails is never polled, whatever it claims.
    server.SetDrawResult(false);
    server.SetIncomplete(true);
    Render();
    EXPECT_FALSE(view.GetIncompleteTimer().isActive());
}

TEST_F(MapViewTest, PaintingOrderHaloUnderItemsScaleBarAndMarkerOnTop)
{
    // b lies over a; a is selected, so it is drawn after b, its halo first.
    FakeMapItem* a = Add("a", {60, 60, 160, 160}, 0x0000FF);
    Add("b", {120, 120, 220, 220}, 0xFF0000);
    view.ToggleItemSelection(a);
    BlockScaleBar bar(QRect(200, 200, 40, 40));
    view.SetScaleBar(&bar);
    view.SetMarker(server.LongitudeAt(100), server.LatitudeAt(250), 1, false);

    log.clear();
    const QImage image = Render();
    kvtest::SavePicture(image, "mapview-layers");
    EXPECT_EQ(log, (std::vector<std::string>{"b:draw", "a:halo", "a:draw"}));

    // The halo is combined with what lies below: grey AND light green.
    EXPECT_EQ(image.pixel(57, 100), qRgb(0xE0 & 127, 0xE0 & 255, 0xE0 & 127));
    // ... and with b's blue where it overlaps it; it never covers a itself.
    EXPECT_EQ(image.pixel(163, 150), qRgb(0 & 127, 0 & 255, 255 & 127));
    EXPECT_EQ(image.pixel(150, 150), qRgb(255, 0, 0));
    // The selected item lies over the unselected one.
    EXPECT_EQ(image.pixel(140, 140), qRgb(255, 0, 0));
    // The scale bar over the items, the marker (red circles and cross) over everything.
    EXPECT_EQ(image.pixel(210, 210), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100 + 10, 250), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(100, 250 - 18), qRgb(255, 0, 0));
}

TEST_F(MapViewTest, StencilOverlayIsCombinedByAndUnderTheStencilOnlyWhileDrawing)
{
    // A selected item's halo comes first; the stencil's overlay must start white.
    FakeMapItem* a = Add("a", {20, 200, 60, 240}, 0x0000FF);
    view.ToggleItemSelection(a);
    auto owned = std::make_unique<kvtest::FakeStencil>(nullptr);
    kvtest::FakeStencil* stencil = owned.get();
    stencil->overlayRect = QRect(100, 100, 60, 60);
    stencil->drawRect = QRect(120, 120, 20, 20);
    view.SetStencil(std::move(owned));

    const QRgb grey = qRgb(0xE0, 0xE0, 0xE0);
    const QRgb greyAndGreen = qRgb(0xE0 & 0x7F, 0xE0, 0xE0 & 0x7F);
    // Not drawing yet: the stencil paints nothing.
    EXPECT_EQ(Render().pixel(110, 110), grey);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
    ASSERT_TRUE(view.IsDrawingRunning());
    struct Case {
        bool answer;
        QPoint at;
        QRgb expected;
    };
    const Case cases[] = {
        {true, {110, 110}, greyAndGreen}, // the overlay shows through AND
        {true, {130, 130}, qRgb(0, 0, 0xFF)}, // the stencil lies over its overlay
        {true, {300, 250}, grey},             // nothing else of the overlay
        {true, {17, 220}, greyAndGreen},      // the item's halo is still there
        {true, {40, 220}, qRgb(0xFF, 0, 0)},  // and the item over it
        {false, {110, 110}, grey},            // an overlay the stencil denies is dropped
        {false, {130, 130}, qRgb(0, 0, 0xFF)},
    };
    for (const Case& c : cases) {
        stencil->overlayResult = c.answer;
        const QImage image = Render();
        EXPECT_EQ(image.pixel(c.at), c.expected) << c.answer << " at " << c.at.x() << "," << c.at.y();
    }
    stencil->overlayResult = true;
    kvtest::SavePicture(Render(), "mapview-stencil-overlay");

    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_FALSE(view.IsDrawingRunning());
    const QImage after = Render();
    EXPECT_EQ(after.pixel(110, 110), grey);
    EXPECT_EQ(after.pixel(130, 130), grey);
}

TEST_F(MapViewTest, ItemTimeLimitStopsDrawingAndShowsTheRedBox)
{
    for (int i = 0; i < 10; ++i)
        Add("i" + std::to_string(i), {20 + 30 * i, 150, 40 + 30 * i, 170});
    FakeMapItem* selected = Add("s", {20, 200, 40, 220});
    view.ToggleItemSelection(selected);
    std::uint64_t clock = 0;
    view.SetTickSource([&clock]() { return clock++; });
    view.SetItemDrawTimeLimit(3);

    log.clear();
    const QImage image = Render();
    kvtest::SavePicture(image, "mapview-too-many-items");
    EXPECT_TRUE(view.WasItemDrawingCut());
    // Three ticks: three items were drawn, the selected one never.
    EXPECT_EQ(log, (std::vector<std::string>{"i0:draw", "i1:draw", "i2:draw"}));
    // The box: red frame 10 pixels in, white inside.
    const QFontMetrics metrics(view.font());
    EXPECT_EQ(image.pixel(200, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(10, 10 + metrics.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 13), qRgb(255, 255, 255));
    // The text in red somewhere on the middle line of the box.
    bool redText = false;
    for (int x = 20; x < 380 && !redText; ++x) {
        for (int y = 14; y < 10 + metrics.height() + 8; ++y)
            redText = redText || (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100);
    }
    EXPECT_TRUE(redText);

    // A printed map (drawn through a picture) is never cut short.
    view.SetPrinting(true);
    log.clear();
    Render();
    view.SetPrinting(false);
    EXPECT_FALSE(view.WasItemDrawingCut());
    EXPECT_EQ(log.size(), 12u);

    // Without a limit every item is drawn.
    view.SetItemDrawTimeLimit(0);
    log.clear();
    Render();
    EXPECT_FALSE(view.WasItemDrawingCut());
    EXPECT_EQ(log.size(), 12u);
}

TEST_F(MapViewTest, OutOfMemoryShowsTheNoticeAndTheOtherLayers)
{
    Add("a", {300, 200, 340, 240}, 0xFF0000);
    view.SetMarker(server.LongitudeAt(100), server.LatitudeAt(250), 1, false);
    server.SetOutOfMemory(true);
    server.SetIncomplete(true);
    const QImage image = Render();
    kvtest::SavePicture(image, "mapview-out-of-memory");
    EXPECT_FALSE(view.GetIncompleteTimer().isActive());
    EXPECT_EQ(image.pixel(320, 220), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(110, 250), qRgb(255, 0, 0));
    // The notice: dark text on white in the middle.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    bool text = false;
    for (int x = 0; x < 400 && !text; ++x) {
        for (int y = 120; y < 180; ++y)
            text = text || qGray(image.pixel(x, y)) < 100;
    }
    EXPECT_TRUE(text);
}

TEST_F(MapViewTest, MarkerIsDrawnOnlyWhenSetAndInside)
{
    view.SetMarker(server.LongitudeAt(100), server.LatitudeAt(100), 0, false);
    EXPECT_EQ(Render().pixel(110, 100), qRgb(0xE0, 0xE0, 0xE0));
    EXPECT_FALSE(view.SetMarker(server.LongitudeAt(1000), server.LatitudeAt(100), 1, false));
    bool visible = true;
    view.GetMarker(nullptr, nullptr, nullptr, &visible);
    EXPECT_FALSE(visible);
    EXPECT_TRUE(view.SetMarker(server.LongitudeAt(100), server.LatitudeAt(100), 1, false));
    EXPECT_EQ(view.SetMarkerColor(0x00FF00), 0xFF000000u);
    EXPECT_EQ(Render().pixel(110, 100), qRgb(0, 255, 0));
    view.SetMarkerLook(1);
    const QImage image = Render();
    EXPECT_EQ(image.pixel(390, 100), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(100, 290), qRgb(0, 255, 0));
}

TEST_F(MapViewTest, InfoBoxMovesAcrossOnlyBeyondAQuarterSymbol)
{
    MapInfoBox info;
    // A box tall and wide enough to lie over the symbol near the middle.
    info.text = L"Speed over ground of the vessel\t12 km/h\nHeight\t300 m\na\nb\nc\nd\ne\nf";
    // The symbol under the box in the top-left corner: stays left while it
    // is no more than 18 pixels left of the centre (200).
    info.longitude = server.LongitudeAt(190);
    info.latitude = server.LatitudeAt(140);
    view.SetInfoBox(info, 2);
    Render();
    EXPECT_EQ(view.GetInfoBox().GetPlacement(), 0);
    info.longitude = server.LongitudeAt(181);
    view.SetInfoBox(info, 2);
    kvtest::SavePicture(Render(), "mapview-infobox");
    EXPECT_EQ(view.GetInfoBox().GetPlacement(), 2);
    // Back only beyond 18 pixels right of the centre.
    info.longitude = server.LongitudeAt(215);
    view.SetInfoBox(info, 2);
    Render();
    EXPECT_EQ(view.GetInfoBox().GetPlacement(), 2);
    info.longitude = server.LongitudeAt(219);
    view.SetInfoBox(info, 2);
    Render();
    EXPECT_EQ(view.GetInfoBox().GetPlacement(), 0);

    // Kind 1 with no text: only the symbol at the centre.
    EXPECT_TRUE(view.SetInfoBox(MapInfoBox{}, 1));
    const QImage image = Render();
    EXPECT_EQ(image.pixel(5, 5), qRgb(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(image.pixel(200 - 39, 150), qRgb(0, 0, 0x9F));
}

} // namespace

namespace {

TEST_F(MapViewTest, SwitchingServersHandsOverTheClientRectangleAndTheSnappingServer)
{
    SnappingMapServer snapping;
    view.AttachSnappingServer(&snapping);
    EXPECT_EQ(snapping.GetServer(), &server);

    LinearMapServer other(Rect{0, 0, 10, 10});
    view.SetMapServer(&other);
    EXPECT_EQ(view.GetMapServer(), &other);
    EXPECT_EQ(other.GetClientRect(), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(snapping.GetServer(), &other);

    // The same server again only brings the snapping server in line.
    snapping.SetServer(nullptr);
    view.SetMapServer(&other);
    EXPECT_EQ(snapping.GetServer(), &other);
    view.SetMapServer(&server);
    view.AttachSnappingServer(nullptr);
}

TEST_F(MapViewTest, DeleteAllItemsResetsMarkerAndInformationBox)
{
    Add("a", {0, 0, 10, 10});
    view.SetMarker(server.LongitudeAt(50), server.LatitudeAt(60), 1, false);
    MapInfoBox info;
    info.text = L"x";
    info.course = 90;
    view.SetInfoBox(info, 1);
    view.DeleteAllItems();
    double lon = 0;
    double lat = 0;
    std::uint8_t kind = 9;
    view.GetMarker(&lon, &lat, &kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(lon, server.LongitudeAt(50)); // the position stays
    EXPECT_EQ(lat, server.LatitudeAt(60));
    EXPECT_EQ(view.GetInfoBox().GetKind(), 0);
    EXPECT_EQ(view.GetInfoBox().GetInfo().course, 1e25);
    EXPECT_TRUE(view.GetInfoBox().GetInfo().text.empty());
}

} // namespace
