// The raster map download dialog against tiles served on 127.0.0.1: which
// tiles a query asks for and in what order, missed tiles, the fair-use
// refusal, the field checks, the zoom buttons, the remembered server, and
// what Save Map and Save Image write.
#include "dialogs/raster/DlgMapDownload.h"
#include "dialogs/raster/TileCtrl.h"

#include "support/services/WebTiles.h"

#include "app/docapi/MapUpdate.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/FilePrompt.h"
#include "platform/files/PathBytes.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Sheet.h"
#include "support/TestSupport.h"
#include "support/qt/ClickLater.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::wstring Wide(const std::string& text)
{
    return PathToWide(text);
}

// The dialog with its file prompt answered by the test and a cancel the
// test can ask for.
class TestDialog : public CDlgMapDownload {
public:
    using CDlgMapDownload::CDlgMapDownload;

    std::wstring answer;                 // the file the prompt returns
    std::vector<std::wstring> proposed;  // what each prompt proposed
    std::function<bool(CDlgPumpProgress&)> cancelWhen;
    bool realPrompt = false;             // the program's own prompt is shown

protected:
    std::wstring PromptFile(unsigned titleId, const std::wstring& name, const wchar_t* defaultExt,
                            const wchar_t* filter, int* filterIndex, const wchar_t* folderKey) override
    {
        if (realPrompt)
            return CDlgMapDownload::PromptFile(titleId, name, defaultExt, filter, filterIndex, folderKey);
        // The proposed name is kept so that a test can check it. As long as a test sets no answer
        // the empty one goes back, which the dialog takes as a cancelled prompt.
        proposed.push_back(name);
        return answer;
    }
    bool Pump(CDlgPumpProgress& progress) override
    {
        // A true result cancels the work in progress. The test's condition is asked first, and if
        // it does not hold the dialog's own pump decides, so a click on a real Cancel button still
        // counts.
        return (cancelWhen && cancelWhen(progress)) || CDlgMapDownload::Pump(progress);
    }
};

// Stands in for the program's map views and records which map files the dialog reports after
// saving, and with what value.
struct RecordingUpdate : IMapUpdate {
    std::vector<std::pair<std::wstring, int>> ends;
    int begins = 0;
    bool viewShowsMaps = true; // false: no map view holds the map asked for
    bool BeginMapUpdate(void*) override
    {
        ++begins;
        return false;
    }
    bool EndMapUpdate(void* map, int value) override
    {
        // The untyped pointer leads to the map's path. The path is copied, so the record stays
        // valid whatever becomes of the caller's string.
        ends.emplace_back(*static_cast<std::wstring*>(map), value);
        // True means that a view shows the map. It needs both a value other than 0 and a view able
        // to show it.
        return value != 0 && viewShowsMaps;
    }
};

class DlgMapDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(profile.UseIniFile(profileFolder.Path("profile.ini")));
        DownloadServerList list;
        // The server in use is the second of the list, so a dialog that ignored the remembered URL
        // and took the first would be noticed.
        list.Add({L"Other", L"http://127.0.0.1:1/{{z}}/{{x}}/{{y}}.png"});
        list.Add({L"Local", webtiles::UrlTemplate(server)});
        settings.DownloadServers = list.Serialize();
        // The server is remembered by its URL template, which holds the address the test server
        // got for this run.
        ProfileWriteString(profile, L"Appearance\\DlgMapDownload", L"ServerUrl", webtiles::UrlTemplate(server));
    }

    std::unique_ptr<TestDialog> Open(double lat, double lon, int width, int height, int zoom)
    {
        MapTileQuery query;
        query.Set(lat, lon, width, height, zoom);
        return std::make_unique<TestDialog>(nullptr, settings, profile, &query, &update);
    }

    // The paths asked for, in the order in which the server received them.
    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.Requests())
            out.push_back(r.target);
        return out;
    }

    LocalWebServer server;
    AppSettings settings;
    // Declared before the profile, so that the folder with the ini file is removed only after the
    // profile is gone.
    kvtest::TempFolder profileFolder;
    Profile profile;
    RecordingUpdate update;
};

QRgb RenderedAt(const CTileCtrl& tiles, int x, int y)
{
    QImage out;
    const QRect pixel(x, y, 1, 1);
    // Renders a single pixel of the mosaic. A failure gives 0, which no expected colour equals,
    // since qRgb() always sets the alpha byte.
    if (tiles.RenderRect(out, &pixel, nullptr, nullptr) != 0)
        return 0;
    const std::uint8_t* p = out.constScanLine(0);
    // The row holds blue, green and red in that order, so the bytes are taken backwards.
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

// At zoom 2 the world is 1024 pixels wide and its centre lies at 512. A window of 600 x 300 thus
// spans about 212 to 811 across and 362 to 661 down. Divided by 256 this gives columns 0 to 3 and
// rows 1 to 2, 8 tiles in all.
TEST_F(DlgMapDownloadTest, QueryFetchesTheWindowsTilesColumnByColumnAndKeepsWhatCame)
{
    // 600 x 300 pixels about (0, 0) at zoom 2: columns 0..3, rows 1..2.
    webtiles::ServeTiles(server, 2, 0, 4, 1, 3);
    // Drops the routes just set up, so that the loop can serve the same tiles without (3, 2).
    server.ClearRoutes();
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y < 3; ++y)
            if (!(x == 3 && y == 2))
                server.Route(webtiles::TilePath(2, x, y), LocalWebServer::Reply().Body(webtiles::TilePng(2, x, y)));
    auto dialog = Open(0, 0, 600, 300, 2);
    EXPECT_EQ(dialog->ServerCombo()->currentIndex(), 1);
    qttest::MessageBoxCapture boxes;
    // One missed tile is enough for a false result, although the seven others are kept and shown.
    EXPECT_FALSE(dialog->Query());
    std::vector<std::string> expected;
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y < 3; ++y)
            expected.push_back(webtiles::TilePath(2, x, y));
    EXPECT_EQ(Targets(), expected);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Not all tiles could be downloaded.\n1 of 8 tiles failed, the first: HTTP status 404.");
    // After a query the text gives the tiles really covered, 4 x 2. The estimate shown before a
    // query can be higher.
    EXPECT_EQ(dialog->SizeText()->text(), QStringLiteral("600x300 px, 8 tiles"));

    const MapTileInfoWebMercator* info = dialog->GetTileInfo();
    ASSERT_NE(info, nullptr);
    const CTileCtrl& preview = *dialog->Preview();
    EXPECT_EQ(preview.GetTileCount(), 7u);
    // The points fall into four different tiles. (43, 299) is world column 212 + 43 = 255, the
    // last one of tile column 0, so a mosaic shifted by one pixel would show here.
    for (const auto& [x, y] : {std::pair{0, 0}, {599, 0}, {300, 150}, {43, 299}})
        EXPECT_EQ(RenderedAt(preview, x, y), webtiles::PixelColour(2, x + info->GetLeft(), y + info->GetTop()))
            << x << "," << y;
    // The missed tile (3, 2) leaves its place empty.
    EXPECT_EQ(RenderedAt(preview, 599, 299), qRgb(235, 235, 235));
}

TEST_F(DlgMapDownloadTest, ATileServerThatStallsLeavesTheWindowFreeAndCancelEndsTheWait)
{
    // The first tile comes, the second is held for ten minutes.
    server.Route(webtiles::TilePath(2, 0, 1), LocalWebServer::Reply().Body(webtiles::TilePng(2, 0, 1)));
    server.Route(webtiles::TilePath(2, 0, 2), LocalWebServer::Reply().Body(webtiles::TilePng(2, 0, 2)).Delay(600000));
    auto dialog = Open(0, 0, 600, 300, 2);
    bool eventWhileWaiting = false;
    qttest::WhenModalShown cancel([&](QDialog* progress) {
        // Waits until the second request has reached the server, so that Cancel comes in the
        // middle of the held tile and not before it.
        while (server.Requests().size() < 2)
            QThread::msleep(5);
        // An event of the window thread while the request waits; it cancels.
        qttest::ClickLater(progress, QStringLiteral("Cancel"), eventWhileWaiting);
    });
    qttest::MessageBoxCapture boxes;
    EXPECT_FALSE(dialog->Query());
    EXPECT_TRUE(cancel.Done());
    EXPECT_TRUE(eventWhileWaiting);
    // A cancel is the user's own choice, so it brings no message about missing tiles.
    EXPECT_TRUE(boxes.shown.empty());
    // The six tiles after the held one are not asked for any more.
    EXPECT_EQ(Targets(), (std::vector<std::string>{webtiles::TilePath(2, 0, 1), webtiles::TilePath(2, 0, 2)}));
    // The tile that came is shown.
    EXPECT_EQ(dialog->Preview()->GetTileCount(), 1u);
    const MapTileInfoWebMercator* info = dialog->GetTileInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(RenderedAt(*dialog->Preview(), 0, 0), webtiles::PixelColour(2, info->GetLeft(), info->GetTop()));
}

TEST_F(DlgMapDownloadTest, TilesComeWithTheSettingsCertificateFileAndAStalledTileEndsAtTheirTimeOut)
{
    // The tiles of 600 x 300 pixels about (0, 0) at zoom 2 over HTTPS; tile
    // (1, 1) is held for half a minute: longer than the settings' time-out,
    // shorter than the built-in minute, so that only a client that ignored
    // the setting would get it.
    LocalWebServer secure(LocalWebServer::Https);
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y < 3; ++y) {
            LocalWebServer::Reply reply = LocalWebServer::Reply().Body(webtiles::TilePng(2, x, y));
            // Only tile (1, 1) is delayed; the seven others are answered at once.
            secure.Route(webtiles::TilePath(2, x, y), x == 1 && y == 1 ? reply.Delay(30000) : reply);
        }
    DownloadServerList list;
    list.Add({L"Secure", webtiles::UrlTemplate(secure)});
    settings.DownloadServers = list.Serialize();
    // Makes the secure server the remembered one, so the dialog opens with it selected.
    ProfileWriteString(profile, L"Appearance\\DlgMapDownload", L"ServerUrl", webtiles::UrlTemplate(secure));
    // The server's certificate is trusted only through the settings.
    settings.CaBundle = Wide(LocalWebServer::CertificatePath());
    settings.TileTimeoutSecs = 5;
    auto dialog = Open(0, 0, 600, 300, 2);
    qttest::MessageBoxCapture boxes;
    // Returns (not never): the held tile fails at the time-out and the
    // download goes on with the tiles after it.
    EXPECT_FALSE(dialog->Query());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Not all tiles could be downloaded.\n1 of 8 tiles failed, the first: time-out.");
    // All eight tiles were asked for, so the time-out cost one tile and did not end the download.
    EXPECT_EQ(secure.Requests().size(), 8u);
    EXPECT_EQ(dialog->Preview()->GetTileCount(), 7u);
}

TEST_F(DlgMapDownloadTest, FairUseLimitRefusesLargeQueriesUnlessZero)
{
    // Each tile is refused at once: this test counts the requests and needs no pictures.
    server.Route("*", LocalWebServer::Reply().Status(404));
    // 2048 pixels are 8 tiles, but the window starts inside a tile and so touches 9 in each
    // direction: 9 x 9 = 81, more than the 50 allowed.
    auto dialog = Open(10.5, 10.5, 2048, 2048, 10);
    {
        qttest::MessageBoxCapture boxes;
        EXPECT_FALSE(dialog->Query());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"You are about to download 81 tiles from the server.\nThe fair use policy only "
                                       L"allows 50 tiles.\nSo please reduce width and height of the query.");
        // The limit is checked before the first request, so a refused query puts no load on the
        // server.
        EXPECT_TRUE(server.Requests().empty());
    }
    // A limit of 0 means no limit.
    settings.DownloadFairUseTileLimit = 0;
    auto unlimited = Open(10.5, 10.5, 2048, 2048, 10);
    qttest::MessageBoxCapture boxes;
    // The result does not matter here, as every tile fails with 404; the capture above takes the
    // message that follows.
    unlimited->Query();
    EXPECT_EQ(server.Requests().size(), 81u);
}

TEST_F(DlgMapDownloadTest, BadFieldsAreNamedAndNothingIsFetched)
{
    // Any tile would be served, so an empty request list below can only mean that the dialog did
    // not ask.
    server.Route("*", LocalWebServer::Reply().Body(webtiles::TilePng(1, 0, 0)));
    // Both poles are refused because the Mercator projection puts them at infinity. Text that is
    // no number and a number that is too small have separate messages.
    struct Case {
        const char* centre;
        const char* width;
        const char* height;
        const wchar_t* message;
    } const cases[] = {
        {"90, 10", "100", "100",
         L"Center [lat,lon]: Invalid value, the latitude must be less than 90\u00b0 and greater than -90\u00b0"},
        {"-90, 10", "100", "100",
         L"Center [lat,lon]: Invalid value, the latitude must be less than 90\u00b0 and greater than -90\u00b0"},
        {"somewhere", "100", "100", L"Center [lat,lon]: Invalid value"},
        {"10, 10", "12a", "100", L"Width/height [px]: Invalid value"},
        {"10, 10", "100", "", L"Width/height [px]: Invalid value"},
        {"10, 10", "0", "100", L"Width/height [px]: Invalid value, width and height must be greater than 0"},
        {"10, 10", "100", "-5", L"Width/height [px]: Invalid value, width and height must be greater than 0"},
    };
    auto dialog = Open(0, 0, 100, 100, 1);
    for (const Case& c : cases) {
        dialog->CentreEdit()->setText(QString::fromUtf8(c.centre));
        dialog->WidthEdit()->setText(QString::fromUtf8(c.width));
        dialog->HeightEdit()->setText(QString::fromUtf8(c.height));
        // A new capture in each pass, so the count of one holds for that case alone.
        qttest::MessageBoxCapture boxes;
        EXPECT_FALSE(dialog->Query());
        ASSERT_EQ(boxes.shown.size(), 1u) << c.centre;
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, L"Raster Map Download");
    }
    EXPECT_TRUE(server.Requests().empty());
    // The tile info exists only after a query with valid fields.
    EXPECT_EQ(dialog->GetTileInfo(), nullptr);

    // 89.9 is taken; the rows above the world are not asked for.
    dialog->CentreEdit()->setText(QStringLiteral("89.9, 0"));
    dialog->WidthEdit()->setText(QStringLiteral("100"));
    // At zoom 1 the world is 512 pixels high and latitude 89.9 lies about 318 pixels above its top
    // edge. The 800 pixels reach from about 718 above that edge to 82 below it, so row 0 is the
    // only real one. The width of 100 straddles the middle at 256, hence columns 0 and 1.
    dialog->HeightEdit()->setText(QStringLiteral("800"));
    qttest::MessageBoxCapture boxes;
    EXPECT_TRUE(dialog->Query());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/1/0/0.png", "/1/1/0.png"}));
}

TEST_F(DlgMapDownloadTest, ZoomButtonsKeepTheCoveredArea)
{
    auto dialog = Open(47, 8, 1000, 800, 12);
    // The estimate allows for a window that starts inside a tile: 1000 pixels need 4 tiles and one
    // more, and so do 800, which gives 5 x 5 = 25.
    EXPECT_EQ(dialog->SizeText()->text(), QStringLiteral("1000x800 px, 25 tiles"));
    // One level deeper shows the same ground with twice the pixels each way, so both sizes double
    // along with the zoom.
    dialog->ZoomIn();
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("2000"));
    EXPECT_EQ(dialog->HeightEdit()->text(), QStringLiteral("1600"));
    // The position in the scale list is the zoom level itself.
    EXPECT_EQ(dialog->ScaleCombo()->currentIndex(), 13);
    EXPECT_EQ(dialog->ScaleCombo()->currentText(), QStringLiteral("1:50000 (z=13)"));
    dialog->ZoomOut();
    dialog->ZoomOut();
    // Two steps out halve the width twice, from 2000 to 500, and lead from level 13 to 11.
    EXPECT_EQ(dialog->WidthEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(dialog->ScaleCombo()->currentIndex(), 11);

    // At the first level there is nothing to zoom out to, and at level 18 nothing to zoom in to.
    // The button then has to leave the size alone too, or the covered area would change.
    auto world = Open(0, 0, 256, 256, 0);
    world->ZoomOut();
    EXPECT_EQ(world->WidthEdit()->text(), QStringLiteral("256"));
    EXPECT_EQ(world->ScaleCombo()->currentIndex(), 0);
    auto deepest = Open(0, 0, 256, 256, 18);
    deepest->ZoomIn();
    EXPECT_EQ(deepest->WidthEdit()->text(), QStringLiteral("256"));
}

TEST_F(DlgMapDownloadTest, TypedSizesAtTheEdgesOfTheNumbersGiveSaneCountsAndZooms)
{
    // The estimate before a query and the zoom in on what was typed: a size
    // near the largest number must not wrap round to a negative count or
    // size, and a size below 1 (which no query takes) gives no tiles and is
    // not zoomed.
    struct Case {
        const char* width;
        const char* height;
        // The expected counts follow one rule: n pixels take n / 256 tiles, rounded up, plus one.
        // 257 gives 2 + 1 = 3 and 1 gives 1 + 1 = 2, so 257 x 1 makes 6. The largest size gives
        // 8388609 each way, whose product needs 64 bits.
        const char* sizeText;
        const char* zoomedWidth;  // after Zoom in
        const char* zoomedHeight;
        // The scale stays at 12 where zooming is refused. 1073741823 doubles to 2147483646, which
        // still fits an int, while 1073741824 would become 2147483648, one too many. If one side
        // cannot be doubled, neither side changes.
        int zoomedScale;
    } const cases[] = {
        {"2147483647", "2147483647", "2147483647x2147483647 px, 70368760954881 tiles", "2147483647", "2147483647", 12},
        {"2147483647", "1", "2147483647x1 px, 16777218 tiles", "2147483647", "1", 12},
        {"1073741823", "1", "1073741823x1 px, 8388610 tiles", "2147483646", "2", 13},
        {"1073741824", "1", "1073741824x1 px, 8388610 tiles", "1073741824", "1", 12},
        {"257", "1", "257x1 px, 6 tiles", "514", "2", 13},
        {"0", "300", "0x300 px, 0 tiles", "0", "300", 12},
        {"300", "-1", "300x-1 px, 0 tiles", "300", "-1", 12},
        {"-2147483648", "-2147483648", "-2147483648x-2147483648 px, 0 tiles", "-2147483648", "-2147483648", 12},
        {"-1500000000", "256", "-1500000000x256 px, 0 tiles", "-1500000000", "256", 12},
    };
    auto dialog = Open(47, 8, 256, 256, 12);
    for (const Case& c : cases) {
        // Back to level 12 in each pass, as a case that could be zoomed has left the list at 13.
        dialog->ScaleCombo()->setCurrentIndex(12);
        dialog->WidthEdit()->setText(QString::fromLatin1(c.width));
        dialog->HeightEdit()->setText(QString::fromLatin1(c.height));
        EXPECT_EQ(dialog->SizeText()->text().toStdString(), c.sizeText) << c.width << "x" << c.height;
        dialog->ZoomIn();
        EXPECT_EQ(dialog->WidthEdit()->text().toStdString(), c.zoomedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(dialog->HeightEdit()->text().toStdString(), c.zoomedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(dialog->ScaleCombo()->currentIndex(), c.zoomedScale) << c.width << "x" << c.height;
    }
    // Zoom out halves nothing below 1 either (halved, -3 would show as a
    // huge unsigned number).
    dialog->ScaleCombo()->setCurrentIndex(12);
    dialog->WidthEdit()->setText(QStringLiteral("-3"));
    dialog->HeightEdit()->setText(QStringLiteral("256"));
    dialog->ZoomOut();
    // A width below 1 stops the whole step: the level stays where it was as well.
    EXPECT_EQ(dialog->WidthEdit()->text().toStdString(), "-3");
    EXPECT_EQ(dialog->ScaleCombo()->currentIndex(), 12);
}

TEST_F(DlgMapDownloadTest, TheLastServerComesBackByItsUrl)
{
    DownloadServerList list;
    list.Add({L"First", L"http://a/{{z}}"});
    list.Add({L"Renamed", L"http://b/{{z}}"});
    settings.DownloadServers = list.Serialize();
    // The remembered URL belongs to the second entry. It is found by URL, so neither the entry's
    // name nor its place in the list matters.
    ProfileWriteString(profile, L"Appearance\\DlgMapDownload", L"ServerUrl", L"http://b/{{z}}");
    {
        auto dialog = Open(0, 0, 10, 10, 0);
        EXPECT_EQ(dialog->ServerCombo()->currentText(), QStringLiteral("Renamed"));
        EXPECT_EQ(dialog->UrlText()->text(), QStringLiteral("http://b/{{z}}"));
        // Choosing another server changes the URL shown at once.
        dialog->ServerCombo()->setCurrentIndex(0);
        EXPECT_EQ(dialog->UrlText()->text(), QStringLiteral("http://a/{{z}}"));
        dialog->TitleEdit()->setText(QStringLiteral("Kept"));
        // Leaving by reject() stores the server and the title all the same, as the next dialog
        // shows.
        dialog->reject();
    }
    EXPECT_EQ(ProfileGetString(profile, L"Appearance\\DlgMapDownload", L"ServerUrl", L""), L"http://a/{{z}}");
    auto again = Open(0, 0, 10, 10, 0);
    EXPECT_EQ(again->ServerCombo()->currentIndex(), 0);
    EXPECT_EQ(again->TitleEdit()->text(), QStringLiteral("Kept"));

    settings.DownloadServers = L"";
    auto none = Open(0, 0, 10, 10, 0);
    qttest::MessageBoxCapture boxes;
    EXPECT_FALSE(none->Query());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              L"There is no download server configured in Menu-Options-Preferences-Calibration/Download.");
}

TEST_F(DlgMapDownloadTest, SaveMapWritesTheMosaicCalibrated)
{
    kvtest::TempFolder folder;
    // The ranges exclude their ends, so this serves columns 3 and 4 and rows 3 and 4. At zoom 3
    // the world is 2048 pixels wide, and 300 x 200 about its centre spans 874 to 1173 by 924 to
    // 1123, which lies in just these four tiles.
    webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
    // With 24 bits the map stays in true colour, so its pixels can be compared exactly with those
    // of the tiles.
    settings.DownloadBitsPerPixel = 24;
    auto dialog = Open(0, 0, 300, 200, 3);
    {
        qttest::MessageBoxCapture boxes;
        EXPECT_FALSE(dialog->SaveMap());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"Unable to save an empty map.");
    }
    ASSERT_TRUE(dialog->Query());
    dialog->TitleEdit()->setText(QStringLiteral("Tiles 3/4: <\"x\">"));
    EXPECT_FALSE(dialog->SaveMap()); // the prompt is cancelled
    ASSERT_EQ(dialog->proposed.size(), 1u);
    // The slash, the colon, the angle brackets and the quotes each become an underscore in the
    // proposed file name, while spaces stay.
    EXPECT_EQ(dialog->proposed[0], L"Tiles 3_4_ __x__");

    const std::string path = folder.Path("download.mph");
    dialog->answer = Wide(path);
    ASSERT_TRUE(dialog->SaveMap());
    EXPECT_EQ(dialog->GetSavedMapPath(), Wide(path));
    ASSERT_EQ(update.ends.size(), 1u);
    // One update with the value 1: the map was saved and is to be shown.
    EXPECT_EQ(update.ends[0], std::make_pair(Wide(path), 1));
    {
        // Saved once, the map's path is proposed; the existing map is kept on Cancel.
        qttest::MessageBoxCapture boxes({MessageResult::Cancel});
        EXPECT_FALSE(dialog->SaveMap());
        EXPECT_EQ(dialog->proposed.back(), Wide(path));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"The map already exists, overwrite?");
        // The refused overwrite sent no second update.
        EXPECT_EQ(update.ends.size(), 1u);
    }

    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(Wide(path)));
    const Top50HeaderRecord& r = sheet.GetRecord();
    // The sheet holds whole tiles: 300 x 200 pixels in 2 x 1.
    ASSERT_EQ(r.tilesAcross, 2u);
    // The sheet has its own grid, which starts at the mosaic's top-left corner, so one row is
    // enough although the picture came from two rows of web tiles.
    ASSERT_EQ(r.tilesDown, 1u);
    ASSERT_EQ(r.bitsPerPixel, 24u);
    const MapTileInfoWebMercator& info = *dialog->GetTileInfo();
    std::vector<std::uint8_t> tile(r.tileBytes);
    ASSERT_EQ(sheet.ReadTile(tile.data(), tile.size(), 0, 0), tile.size());
    // Pixels per radian at zoom 3, about 326: the world's 2048 pixels cover a full circle.
    const double k = 2048 / (2 * std::numbers::pi);
    // The points stay within 256 x 200, as only the sheet's first tile was read.
    for (const auto& [x, y] : {std::pair{0, 0}, {255, 0}, {17, 199}, {130, 100}}) {
        // True-colour tiles hold a red, a green and a blue plane.
        const std::size_t at = static_cast<std::size_t>(y) * r.tileWidth + x;
        // The colour planes follow one another, so green lies one plane behind red and blue two.
        const std::size_t plane = static_cast<std::size_t>(r.tileWidth) * r.tileHeight;
        EXPECT_EQ(qRgb(tile[at], tile[plane + at], tile[2 * plane + at]), webtiles::PixelColour(3, x + info.GetLeft(), y + info.GetTop()))
            << x << "," << y;
        double lon = 0, lat = 0;
        ASSERT_TRUE(sheet.GetHeader().PixelToGeo(x, y, lon, lat, true));
        // Undoes the Web Mercator projection. X is the longitude in radians counted from the
        // middle of the world. Y grows to the north while pixel rows grow to the south, hence the
        // subtraction, and atan(sinh(Y)) turns it into the latitude.
        const double X = (x + info.GetLeft()) / k - std::numbers::pi;
        const double Y = std::numbers::pi - (y + info.GetTop()) / k;
        EXPECT_NEAR(lon, X * 180 / std::numbers::pi, 1e-6) << x << "," << y;
        EXPECT_NEAR(lat, std::atan(std::sinh(Y)) * 180 / std::numbers::pi, 1e-6) << x << "," << y;
    }
}

TEST_F(DlgMapDownloadTest, AMapNoViewCanShowIsNamedWithTheBaseFolder)
{
    kvtest::TempFolder folder;
    webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
    settings.DownloadBitsPerPixel = 24;
    const std::string path = folder.Path("elsewhere.mph");
    // The beginning that both messages share: the file's name without its folder, then the folder
    // on a line of its own.
    const std::wstring saved = L"The map \"elsewhere.mph\" was saved in the folder\n"
                               + Wide(path.substr(0, path.rfind('/')))
                               + L"\nbut cannot be shown: raster maps are shown from the raster base folder and the "
                                 L"folders in it";
    const std::wstring advice =
        L"\n\nSave the map there, or choose its folder as the base folder in Options > Preferences > Raster Map.";
    struct Case {
        const char* what;
        // The message needs a map that was to be shown and a view that cannot show it. The last
        // two cases each lack one of these and stay silent.
        bool gotoMap;
        bool viewShowsMaps;
        std::wstring baseFolder;
        std::wstring box; // empty: none
    };
    const Case cases[] = {
        {"saved outside the base folder", true, false, L"/maps/raster",
         saved + L", which is\n/maps/raster" + advice},
        {"no base folder chosen", true, false, L"", saved + L", and no base folder is chosen." + advice},
        {"the view shows it", true, true, L"/maps/raster", L""},
        {"not to be shown", false, false, L"/maps/raster", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.DownloadGotoMap = c.gotoMap;
        settings.Top50Dir = c.baseFolder;
        update.viewShowsMaps = c.viewShowsMaps;
        DeleteTop50MapFiles(Wide(path)); // no question about overwriting
        auto dialog = Open(0, 0, 300, 200, 3);
        ASSERT_TRUE(dialog->Query());
        dialog->answer = Wide(path);
        qttest::MessageBoxCapture boxes;
        // The file has been written in all four cases, so saving succeeds even where the map
        // cannot be shown.
        EXPECT_TRUE(dialog->SaveMap());
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.box);
            EXPECT_EQ(boxes.shown[0].caption, L"Save Map");
        }
    }
}

TEST_F(DlgMapDownloadTest, CancelledColourReductionShowsNothingAndKeepsTheTrueColourMap)
{
    kvtest::TempFolder folder;
    webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
    // With 8 bits SaveMap() reduces the colours in a step of its own, and that is the step
    // cancelled further down.
    settings.DownloadBitsPerPixel = 8;
    auto dialog = Open(0, 0, 300, 200, 3);
    ASSERT_TRUE(dialog->Query());
    const std::string path = folder.Path("reduced.mph");
    dialog->answer = Wide(path);
    // Holds one answer, for the overwrite question of the second save; the first save asks
    // nothing.
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    ASSERT_TRUE(dialog->SaveMap());
    {
        // The sheet lives in this block so that the file is closed again before the second save
        // replaces it.
        Top50Sheet sheet;
        ASSERT_TRUE(sheet.Open(Wide(path)));
        EXPECT_EQ(sheet.GetRecord().bitsPerPixel, 8u);
    }
    dialog->cancelWhen = [](CDlgPumpProgress& progress) {
        // The title picks out the colour reduction, so the steps before it run to their end. The
        // window is tested first because the progress may not have one yet.
        return progress.GetWindow() && progress.GetWindow()->windowTitle() == QStringLiteral("Reduce color depth");
    };
    dialog->SaveMap(); // over the old map: asked, and OK
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"The map already exists, overwrite?");
    ASSERT_EQ(update.ends.size(), 2u);
    EXPECT_EQ(update.ends[0].second, 1);
    // The value 0 goes out after the cancel, so no view is sent to the map.
    EXPECT_EQ(update.ends[1].second, 0);
    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(Wide(path)));
    EXPECT_EQ(sheet.GetRecord().bitsPerPixel, 24u);
    std::vector<std::uint8_t> tile(sheet.GetRecord().tileBytes);
    // The second tile is read as well, to show that the true-colour file is complete and not cut
    // off by the cancel.
    EXPECT_EQ(sheet.ReadTile(tile.data(), tile.size(), 1, 0), tile.size());
}

TEST_F(DlgMapDownloadTest, SaveImageSplitsWhenThePictureIsTooLarge)
{
    kvtest::TempFolder folder;
    webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
    auto dialog = Open(0, 0, 300, 200, 3);
    ASSERT_TRUE(dialog->Query());
    const MapTileInfoWebMercator& info = *dialog->GetTileInfo();
    dialog->answer = Wide(folder.Path("whole.png"));
    ASSERT_TRUE(dialog->SaveImage());
    QImage whole(QString::fromStdString(folder.Path("whole.png")));
    ASSERT_EQ(whole.size(), QSize(300, 200));
    // The masks drop the alpha byte, so the colours are compared alone.
    EXPECT_EQ(whole.pixel(299, 199) & 0xFFFFFF, webtiles::PixelColour(3, 299 + info.GetLeft(), 199 + info.GetTop()) & 0xFFFFFF);

    // One pixel less than the picture has, so 59999 is the largest limit that still forces a
    // split.
    dialog->maxPicturePixels = 300 * 200 - 1;
    dialog->answer = Wide(folder.Path("part.png"));
    {
        qttest::MessageBoxCapture boxes({MessageResult::No});
        EXPECT_FALSE(dialog->SaveImage());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // After No there is no part file either, and SaveImage() reports false.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path("part_0000_0000.png"))));
    }
    qttest::MessageBoxCapture boxes({MessageResult::Yes});
    ASSERT_TRUE(dialog->SaveImage());
    EXPECT_EQ(boxes.shown[0].text, L"The image is too large to save it to a single file.\n\nWant to split into tiles?");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path("part.png"))));
    // The parts are named after the chosen file, with the column first and then the row.
    QImage left(QString::fromStdString(folder.Path("part_0000_0000.png")));
    QImage right(QString::fromStdString(folder.Path("part_0001_0000.png")));
    // The 300 pixels are shared out evenly, 150 to each part, and the height needs no cut.
    ASSERT_EQ(left.size(), QSize(150, 200));
    ASSERT_EQ(right.size(), QSize(150, 200));
    // The right part begins at column 150 of the whole picture, so no column is lost or doubled at
    // the seam.
    EXPECT_EQ(right.pixel(0, 0) & 0xFFFFFF, webtiles::PixelColour(3, 150 + info.GetLeft(), info.GetTop()) & 0xFFFFFF);

    // A format that takes only palettes gets a reduced picture.
    dialog->maxPicturePixels = 0;
    // With the limit at 0 the 60000 pixels go into one file again, without a question.
    dialog->answer = Wide(folder.Path("palette.gif"));
    ASSERT_TRUE(dialog->SaveImage());
    QFile gif(QString::fromStdString(folder.Path("palette.gif")));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    // Both versions of the format, GIF87a and GIF89a, begin with these four characters.
    EXPECT_EQ(gif.read(4), QByteArray("GIF8"));
}

// A name typed without an extension is saved as a picture of the format the
// prompt's filter shows, or as PNG under all files, as the prompt added the
// extension; a name the prompt left without one gets it all the same.
// Where saving fails, the message says why.
TEST_F(DlgMapDownloadTest, SaveImageTakesTheShownFormatAndNamesWhyItFailed)
{
    kvtest::TempFolder folder;
    webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
    auto dialog = Open(0, 0, 300, 200, 3);
    ASSERT_TRUE(dialog->Query());
    // The real prompt opens in this folder, so that the bare names typed below end up there.
    ProfileWriteString(profile, L"Settings", L"MapExportDir", Wide(folder.Path()));
    // The first bytes of a file tell its real format whatever its extension says. The lengths are
    // given because the arrays are compared byte for byte.
    const QByteArray png("\x89PNG", 4);
    const QByteArray jpeg("\xFF\xD8\xFF", 3);
    const QByteArray bmp("BM", 2);
    const struct {
        int filterIndex;     // MapExportType: the filter the prompt shows first
        const char* shown;   // the start of that filter's text
        const char* typed;   // the name typed into the prompt; nullptr: none shown
        const char* saved;
        // In the "named.png" case the typed extension wins over the JPEG filter. The last two
        // cases skip the prompt and let SaveImage() find the extension for a bare name from the
        // filter index alone.
        const QByteArray* start;
    } cases[] = {
        {0, "all files", "first", "first.png", &png},
        {11, "JPEG JFIF Compliant", "photo", "photo.jpg", &jpeg},
        {2, "Windows or OS/2 Bitmap", "bitmap", "bitmap.bmp", &bmp},
        {11, "JPEG JFIF Compliant", "named.png", "named.png", &png},
        {11, nullptr, "plain", "plain.jpg", &jpeg},
        {1, nullptr, "other", "other.png", &png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        ProfileWriteInt(profile, L"Settings", L"MapExportType", c.filterIndex);
        dialog->realPrompt = c.shown != nullptr;
        // Used only where the test answers for the prompt; the real one returns what is typed into
        // it below.
        dialog->answer = Wide(folder.Path(c.typed));
        QString shown;
        qttest::WhenModalShown prompt(
            [&](QDialog* dialogShown) {
                auto* files = dynamic_cast<CFileDialogWithHelpBtn*>(dialogShown);
                // An ASSERT leaves only this callback, not the test.
                ASSERT_NE(files, nullptr);
                shown = files->selectedNameFilter();
                files->selectFile(QString::fromUtf8(c.typed));
                files->accept();
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("FilePrompt"));
        qttest::MessageBoxCapture boxes;
        EXPECT_TRUE(dialog->SaveImage());
        EXPECT_TRUE(boxes.shown.empty());
        // Without the real prompt the callback has nothing to run on, so its results are checked
        // only where a filter is expected.
        if (c.shown) {
            EXPECT_TRUE(prompt.Done());
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.shown))) << shown.toStdString();
        }
        QFile saved(QString::fromStdString(folder.Path(c.saved)));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.read(c.start->size()), *c.start);
        EXPECT_EQ(QImage(saved.fileName()).size(), QSize(300, 200));
        // Compares the characters, not the pointers. Where an extension was added, no file may be
        // left under the bare name.
        if (std::string_view(c.typed) != c.saved) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(folder.Path(c.typed))));
        }
    }

    // Failures: the folder is a file, or is missing; the extension is of no
    // format, or of one the image library only reads.
    folder.Write("file.txt", "x");
    const struct {
        std::string path;
        std::wstring cause;
    } failures[] = {
        {folder.Path("file.txt/map.png"), L"Not a directory."},
        {folder.Path("gone/map.png"), L"No such file or directory."},
        {folder.Path("map.xyz"), L"No picture format has the extension \".xyz\"."},
        {folder.Path("map.cut"), L"The image library cannot write Dr. Halo pictures."},
    };
    // Back to the test's own answer, as these paths go to SaveImage() just as they are.
    dialog->realPrompt = false;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        dialog->answer = Wide(f.path);
        qttest::MessageBoxCapture boxes;
        EXPECT_FALSE(dialog->SaveImage());
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message names the full path first and ends with the cause: the system's own words
        // for the two folder errors, the dialog's for the two formats.
        EXPECT_EQ(boxes.shown[0].text, Wide(f.path) + L"\n\nFailed to save image.\n" + f.cause);
        // A failed save leaves no file behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(f.path)));
    }
}
