// The server edit dialog: the refusals of empty fields, the test download
// through the settings' proxy and its failure.
#include "dialogs/raster/DlgServerNameEdit.h"
#include "dialogs/raster/TileCtrl.h"

#include "support/services/WebTiles.h"

#include "app/settings/AppSettings.h"
#include "support/qt/ClickLater.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Widens char by char without decoding, which is right for ASCII only; a host and port fit that.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

TEST(DlgServerNameEdit, EmptyFieldsAreRefusedBeforeOkOrTest)
{
    AppSettings settings;
    const DownloadServer old{L"Old", L"http://old/{{z}}"};
    struct Case {
        const char* title;
        const char* url;
        const wchar_t* message;
    } const cases[] = {
        {"", "http://x/{{z}}", L"The title must not be empty."},
        {"", "", L"The title must not be empty."},
        {"T", "", L"The URL must not be empty."},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, filled from old, so no text or result carries over from the
        // case before.
        CDlgServerNameEdit dialog(nullptr, settings, L"Edit Download Server", &old);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Download Server"));
        EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("Old"));
        dialog.TitleEdit()->setText(QString::fromLatin1(c.title));
        dialog.UrlEdit()->setText(QString::fromLatin1(c.url));
        // Created inside the loop, so the count of two is exactly one box from accept() followed
        // by one from Test().
        qttest::MessageBoxCapture boxes;
        dialog.accept();
        EXPECT_FALSE(dialog.Test());
        ASSERT_EQ(boxes.shown.size(), 2u) << c.title << "|" << c.url;
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[1].text, c.message);
        // Rejected is also the result a QDialog starts with, so this shows that the refused
        // accept() did not end the dialog with success.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The fields hold the case's texts by now, yet the entry is still the old one: edits reach
        // it only through an accept() that succeeds.
        EXPECT_EQ(dialog.GetEntry(), old);
        EXPECT_FALSE(dialog.Preview()->IsValid());
    }
    // Without an entry to edit, the dialog takes a new one. The comma and the percent sign in the
    // title must come back unchanged.
    CDlgServerNameEdit dialog(nullptr, settings, L"");
    dialog.TitleEdit()->setText(QStringLiteral("New, 100%"));
    dialog.UrlEdit()->setText(QStringLiteral("http://n/{{z}}/{{x}}/{{y}}"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetEntry(), (DownloadServer{L"New, 100%", L"http://n/{{z}}/{{x}}/{{y}}"}));
}

TEST(DlgServerNameEdit, TestFetchesTheFirstTileThroughTheProxy)
{
    LocalWebServer proxy;
    // The route names only the path, although a request sent to a proxy carries the whole URL.
    proxy.Route("/0/0/0.png", LocalWebServer::Reply().Body(webtiles::TilePng(0, 0, 0, 64)));
    AppSettings settings;
    settings.ProxyHost = Wide(proxy.HostPort());
    CDlgServerNameEdit dialog(nullptr, settings, L"New Download Server");
    dialog.TitleEdit()->setText(QStringLiteral("Local"));
    // Names under .invalid are reserved and never resolve, so the tile can arrive only if the
    // request goes through the proxy.
    dialog.UrlEdit()->setText(QStringLiteral("http://tiles.invalid/{{z}}/{{x}}/{{y}}.png"));
    qttest::MessageBoxCapture boxes;
    ASSERT_TRUE(dialog.Test());
    EXPECT_TRUE(boxes.shown.empty());
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // All three placeholders become 0, the single tile of the lowest zoom level. The target is a
    // full URL, the form HTTP clients use towards a proxy.
    EXPECT_EQ(requests[0].target, "http://tiles.invalid/0/0/0.png");
    EXPECT_EQ(dialog.Preview()->GetMosaicWidth(), 64);
    EXPECT_EQ(dialog.Preview()->GetTileCount(), 1u);
    // A test does not end the dialog or change its entry.
    EXPECT_EQ(dialog.GetEntry(), DownloadServer());

    // A tile the server does not have is reported with its cause; the
    // preview no longer shows the tile of before.
    dialog.UrlEdit()->setText(QStringLiteral("http://tiles.invalid/missing/{{z}}.png"));
    // Only {{z}} is filled in here, giving /missing/0.png, for which no route was set.
    EXPECT_FALSE(dialog.Test());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Unable to download a test tile.\nHTTP status 404.");
    EXPECT_EQ(dialog.Preview()->GetTileCount(), 0u);
    EXPECT_FALSE(dialog.Preview()->IsValid());
}

// Test says why it failed after the message of its own: a server that is
// not running, one without the tile, one whose picture is refused, with the
// reason; each time the preview is emptied of the tile that came before.
TEST(DlgServerNameEdit, AFailedTestNamesItsCauseAndClearsThePreview)
{
    LocalWebServer server;
    server.Route("/good/0/0/0.png", LocalWebServer::Reply().Body(webtiles::TilePng(0, 0, 0, 64)));
    // Half of the bytes keep the PNG signature at the start, so the data is recognised as a
    // picture and fails only later, as incomplete. The HTML page, by contrast, fails at
    // recognition.
    const std::string cut = webtiles::TilePng(0, 0, 0, 64);
    server.Route("/cut/0/0/0.png", LocalWebServer::Reply().Body(cut.substr(0, cut.size() / 2)));
    server.Route("/page/0/0/0.png", LocalWebServer::Reply().Body("<html><body>Service unavailable</body></html>"));
    // The base URL already ends in a slash: "good/..." is appended directly and must match the
    // route /good/0/0/0.png.
    const std::string base = server.BaseUrl();
    const struct {
        std::string url;
        const wchar_t* text;
    } cases[] = {
        // Port 1 of 127.0.0.1: nobody listens there.
        {"http://127.0.0.1:1/{{z}}/{{x}}/{{y}}.png", L"Unable to download a test tile.\nNo connection."},
        {base + "missing/{{z}}/{{x}}/{{y}}.png", L"Unable to download a test tile.\nHTTP status 404."},
        {base + "page/{{z}}/{{x}}/{{y}}.png",
         L"Unable to download a test tile.\nNo PNG, JPEG, GIF, WebP or BMP picture."},
        {base + "cut/{{z}}/{{x}}/{{y}}.png", L"Unable to download a test tile.\nThe picture is cut short."},
    };
    AppSettings settings;
    // One dialog serves all the cases, so each failure meets a preview that already holds a tile.
    CDlgServerNameEdit dialog(nullptr, settings, L"New Download Server");
    dialog.TitleEdit()->setText(QStringLiteral("Local"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The capture also spans the good download, so the single box expected below proves that
        // the success showed none.
        qttest::MessageBoxCapture boxes;
        dialog.UrlEdit()->setText(QString::fromStdString(base + "good/{{z}}/{{x}}/{{y}}.png"));
        // Without this tile in place, the empty preview checked at the end of the loop would prove
        // nothing.
        ASSERT_TRUE(dialog.Test());
        ASSERT_EQ(dialog.Preview()->GetTileCount(), 1u);
        dialog.UrlEdit()->setText(QString::fromStdString(c.url));
        EXPECT_FALSE(dialog.Test());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(dialog.Preview()->GetTileCount(), 0u);
        EXPECT_FALSE(dialog.Preview()->IsValid());
    }
}

TEST(DlgServerNameEdit, AServerThatStallsLeavesTheWindowFreeAndCancelEndsTheTest)
{
    LocalWebServer server;
    // The delayed reply holds a good tile, so a false result from Test() comes from the cancel and
    // not from the picture.
    server.Route("/0/0/0.png", LocalWebServer::Reply().Body(webtiles::TilePng(0, 0, 0, 64)).Delay(600000));
    AppSettings settings;
    CDlgServerNameEdit dialog(nullptr, settings, L"New Download Server");
    dialog.TitleEdit()->setText(QStringLiteral("Local"));
    dialog.UrlEdit()->setText(QString::fromStdString(server.BaseUrl() + "{{z}}/{{x}}/{{y}}.png"));
    bool eventWhileWaiting = false;
    // Has to be set up before Test(), which does not return until the download ends or is
    // cancelled.
    qttest::WhenModalShown cancel([&](QDialog* progress) {
        // Waits until the server has recorded the request, so that the cancel meets a download
        // under way. Cancelling sooner could leave the request list empty and break the count of
        // one below.
        while (server.Requests().empty())
            QThread::msleep(5);
        // An event of the window thread while the request waits; it cancels.
        qttest::ClickLater(progress, QStringLiteral("Cancel"), eventWhileWaiting);
    });
    qttest::MessageBoxCapture boxes;
    EXPECT_FALSE(dialog.Test());
    EXPECT_TRUE(cancel.Done());
    EXPECT_TRUE(eventWhileWaiting);
    // A cancel makes Test() return false like a failure does, but it is the user's own choice and
    // brings up no message.
    EXPECT_TRUE(boxes.shown.empty());
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // With no proxy set, the target is the bare path, unlike the full URL in the proxy test.
    EXPECT_EQ(requests[0].target, "/0/0/0.png");
    EXPECT_FALSE(dialog.Preview()->IsValid());
}
