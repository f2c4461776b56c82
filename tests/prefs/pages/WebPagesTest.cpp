// The Elevation, Online Search, Proxy and Update pages driven through the
// Preferences sheet by keyboard: what they store and refuse, and their tests
// of the web services, made through stand-ins or against a local server.
#include "app/settings/AppSettings.h"
#include "prefs/pages/PrefElevation.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/PrefPage.h"
#include "prefs/sheet/TreePropSheet.h"
#include "services/elevation/SeaLevelSource.h"
#include "services/http/GeoServerBase.h"
#include "services/places/EchoPlaceSource.h"
#include "services/places/GeoNameServer.h"
#include "services/update/ProgramUpdater.h"
#include "services/update/RecordingUpdateTransfer.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/services/LocalWebServer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using qttest::Type;
using TreePropSheet::CTreePropSheet;
using Reply = LocalWebServer::Reply;

namespace {

// Places of the pages in the sheet, counted from 0, as Run and GoTo take them. They have to follow
// the order of the page table: if a page moves there, Find looks on the wrong page and reports
// missing controls.
constexpr int RasterMapPage = 4;
constexpr int ProxyPage = 10;
constexpr int SearchPage = 12;
constexpr int ElevationPage = 15;
constexpr int UpdatePage = 18;

// Widens each byte by itself without decoding UTF-8, which is right for plain ASCII text such as
// the local server's addresses.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// An elevation source that answers as told.
class StandInSource : public GeoElevServer {
public:
    explicit StandInSource(bool available) : m_available(available) {}
    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"stand-in"; }
    bool GetElevation(double&, double, double) override { return false; }
    double GetGridSpacing() const override { return 0; }
    // The only answer that varies. GetElevation always returns false, yet a source made with true
    // passes its test, so the page's verdict rests on availability and not on a height.
    bool IsAvailable() override { return m_available; }

private:
    bool m_available;
};

// Like a user at the keyboard, each test works on a modal sheet: Run makes it on the settings
// copy, lets the action press, type and change pages, and returns whether OK closed it. The copy
// and the context have to be prepared before Run, because the sheet is made from them. Message
// boxes can be read both during the action and after it, since Texts switches from the running
// capture to the kept list.
class WebPagesTest : public ::testing::Test {
public:
    // Runs the sheet modally on the copy at the page; the action plays the
    // user. Message boxes are answered OK and recorded.
    bool Run(int startPage, const std::function<void()>& action)
    {
        qttest::MessageBoxCapture capture;
        // Lets the action read the boxes while the sheet is still open. The capture is local, so
        // the pointer is cleared again before the function returns.
        live = &capture;
        sheet = MakePreferencesSheet(nullptr, copy, startPage, context);
        // An action that ends without OK or Cancel leaves the closing to the watcher, which
        // rejects the sheet; tests that only press a Test button rely on this.
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        // Copied while the capture still exists; afterwards this list is the only record.
        shown = capture.shown;
        live = nullptr;
        return ok;
    }

    CPrefPage& Page() { return *sheet->GetPage(sheet->GetActiveIndex()); }

    template <class T>
    T* Find(const char* name)
    {
        // Returns the first control of that name on the shown page alone, so a test has to go to a
        // page before it looks for its fields.
        for (T* control : Page().findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name))
                return control;
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }
    QLineEdit* Field(const char* name) { return Find<QLineEdit>(name); }
    QListWidget* Sources() { return Find<QListWidget>("Elevation data sources"); }

    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void GoTo(int index)
    {
        // The selection asks for the page change, which the current page may refuse; where that
        // matters, the tests check the active index afterwards.
        sheet->GetTree()->setFocus();
        sheet->GetTree()->setCurrentItem(sheet->FindTreeItemOfPage(index));
    }
    // The rows of the source list: their source numbers, top first.
    std::vector<int> Rows()
    {
        // Each row carries its source number as item data, since its place in the list changes
        // with every move. A list that was not found gives an empty result, which then fails the
        // comparison.
        std::vector<int> rows;
        QListWidget* list = Sources();
        for (int i = 0; list != nullptr && i < list->count(); ++i)
            rows.push_back(list->item(i)->data(Qt::UserRole).toInt());
        return rows;
    }
    // The texts of the message boxes so far.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        // Inside Run the capture is still collecting and is read directly; outside it the pointer
        // is null and the kept copy is used.
        for (const MessageBoxRequest& box : live != nullptr ? live->shown : shown)
            texts.push_back(box.text);
        return texts;
    }

    AppSettings copy;
    PrefSheetContext context;
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<MessageBoxRequest> shown;
    // Not null only while Run is executing.
    qttest::MessageBoxCapture* live = nullptr;
};

TEST_F(WebPagesTest, SourcesAreListedByRankAndRenumberedInDisplayOrder)
{
    // Sources 2 and 5 share rank 1 and keep their source order; 3 is off.
    copy.ElevSources = {1 * 2, 3 * 2 + 1, 1 * 2 + 1, 7 * 2, 0 * 2 + 1, 1 * 2 + 1, 5 * 2 + 1, 6 * 2 + 1};
    ASSERT_TRUE(Run(ElevationPage, [&] {
        // Each word is rank * 2, plus 1 if the source is on. Source 4 has rank 0 and comes first;
        // 0, 2 and 5 share rank 1 and follow by number; then come 1, 6, 7 and 3 with ranks 3, 5, 6
        // and 7. Being off does not change a source's place.
        EXPECT_EQ(Rows(), (std::vector<int>{4, 0, 2, 5, 1, 6, 7, 3}));
        EXPECT_EQ(Sources()->currentRow(), 0);
        EXPECT_EQ(Sources()->item(2)->text().toStdWString(), CPrefElevation::SourceText(2));
        // Source 7 goes to the top: three times up from row 6, once more
        // than needed from row 0 changes nothing.
        Sources()->setCurrentRow(6);
        // Six clicks take the source from row 6 to row 0, which works only if the selection moves
        // along with it. The seventh click, below, finds it at the top already.
        for (int i = 0; i < 6; ++i)
            Click(Find<QAbstractButton>("Up"));
        Click(Find<QAbstractButton>("Up"));
        EXPECT_EQ(Sources()->currentRow(), 0);
        // Source 3 (last) cannot go down.
        Sources()->setCurrentRow(7);
        // The same limit at the other end: row and order must stay as they are.
        Click(Find<QAbstractButton>("Down"));
        EXPECT_EQ(Sources()->currentRow(), 7);
        PressOk();
    }));
    // Display order 7 4 0 2 5 1 6 3; 0 and 3 stay off.
    const std::array<int, 8> expected = {2 * 2, 5 * 2 + 1, 3 * 2 + 1, 7 * 2, 1 * 2 + 1, 4 * 2 + 1, 6 * 2 + 1, 0 * 2 + 1};
    // On OK the ranks become the display places 0 to 7, without the ties and gaps of the input.
    // Source 0, third and off, becomes 2 * 2 = 4; source 7, first and on, becomes 0 * 2 + 1 = 1.
    EXPECT_EQ(copy.ElevSources, expected);
}

TEST_F(WebPagesTest, SourcesAreReadAndStoredUnderTheKeysOfTheirRows)
{
    // The program's sources in reverse, so that a row's place is not the
    // place of its word in the settings, and one added source whose key the
    // settings do not keep: it is listed last, off, and stores nothing.
    std::vector<ElevationSourceEntry> table(ElevationSourceTable().rbegin(), ElevationSourceTable().rend());
    // Its key has no word among the eight of the settings, so nothing can be read for it and it
    // gets the last place, unticked.
    table.push_back({L"ElevSeaLevel", L"Sea level (test)", false, ElevationData::Web, SeaLevelSource::Make});
    context.elevationSources = table;
    // Source n at rank n, the odd ones off.
    copy.ElevSources = {0 * 2 + 1, 1 * 2, 2 * 2 + 1, 3 * 2, 4 * 2 + 1, 5 * 2, 6 * 2 + 1, 7 * 2};
    ASSERT_TRUE(Run(ElevationPage, [&] {
        // Row numbers here are places in the reversed table: the source with settings word 0 is
        // now entry 7, and its rank 0 puts it first. Pairing words with entries by position would
        // give 0 to 7 instead.
        EXPECT_EQ(Rows(), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0, 8}));
        QListWidget* list = Sources();
        for (int row = 0; row < 8; ++row) {
            // SourceText counts in the program's own order, so row n must carry the name of the
            // source that owns word n. Reading by key is what makes the two agree.
            EXPECT_EQ(list->item(row)->text().toStdWString(), CPrefElevation::SourceText(row)) << row;
            EXPECT_EQ(list->item(row)->checkState(), row % 2 == 0 ? Qt::Checked : Qt::Unchecked) << row;
        }
        EXPECT_EQ(list->item(8)->text(), QStringLiteral("Sea level (test)"));
        EXPECT_EQ(list->item(8)->checkState(), Qt::Unchecked);
        // The added source to the top and on; source 0 off.
        list->setCurrentRow(8);
        // Eight moves from row 8 to row 0 push each of the program's sources down by one.
        for (int i = 0; i < 8; ++i)
            Click(Find<QAbstractButton>("Up"));
        list->item(0)->setCheckState(Qt::Checked);
        // Row 1 now holds the source of word 0, which had been first.
        list->item(1)->setCheckState(Qt::Unchecked);
        PressOk();
    }));
    // The added source takes rank 0, so the stored ranks run from 1 to 8 and none of the words has
    // 0. Word 0 is 1 * 2 + 0 = 2 because that source was switched off; word 2 is 3 * 2 + 1 = 7.
    const std::array<int, 8> expected = {1 * 2, 2 * 2, 3 * 2 + 1, 4 * 2, 5 * 2 + 1, 6 * 2, 7 * 2 + 1, 8 * 2};
    EXPECT_EQ(copy.ElevSources, expected);
}

TEST_F(WebPagesTest, MinimumSampleDistanceIsAtLeastTenMetres)
{
    const struct {
        // The limit itself is accepted and 9.5 lies just below it. 1e400 is beyond the range of a
        // double and has to be refused like text that is no number.
        const char* typed;
        bool accepted;
    } cases[] = {{"9.5", false}, {"10", true}, {"abc", false}, {"1e400", false}, {"250.5", true}};
    for (const auto& c : cases) {
        // Starts each case from the defaults, so a refused entry must leave the default 300 rather
        // than the value of an earlier case.
        copy = AppSettings();
        const bool ok = Run(ElevationPage, [&] {
            Type(Field("Minimum sample distance [m]"), QString::fromLatin1(c.typed));
            PressOk();
            if (!c.accepted) {
                // A refusal puts the user back in the field. The action then ends with the sheet
                // open, so Run returns false.
                EXPECT_EQ(sheet->focusWidget(), Field("Minimum sample distance [m]")) << c.typed;
                EXPECT_EQ(sheet->GetActiveIndex(), ElevationPage);
            }
        });
        EXPECT_EQ(ok, c.accepted) << c.typed;
        EXPECT_EQ(copy.AscDscDist, c.accepted ? QString::fromLatin1(c.typed).toDouble() : 300.0) << c.typed;
        // Compared as a string, since comparing two character pointers would compare addresses.
        // Only the entry that is a number but too small has its message checked.
        if (c.typed == std::string("9.5")) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, L"Minimum sample distance must be at least 10m.");
        }
    }
}

TEST_F(WebPagesTest, EachDefaultButtonChangesOnlyItsFields)
{
    copy.AscDscThreshold = 7.25;
    copy.AscDscDist = 55.5;
    copy.AscDscSampleLimit = 17;
    copy.ElevTimeoutSecs = 30;
    copy.ElevSmoothDownload = false;
    copy.ElevGeonamesUsername = L"me";
    // Source 0 is last and off, the others are on with ranks 0 to 6, so the list differs from the
    // default order checked below.
    copy.ElevSources = {14, 1, 3, 5, 7, 9, 11, 13};
    copy.RegEntrySrtm1Path = L"/old1";
    ASSERT_TRUE(Run(ElevationPage, [&] {
        Type(Field("SRTM1 data"), QStringLiteral("/typed1"));
        Type(Field("SRTM3 data"), QStringLiteral("/typed3"));
        // Covers the three ascent and descent values only. The timeout still shows 30, which
        // proves that the source settings were left alone.
        Click(Find<QAbstractButton>("Default model values"));
        EXPECT_EQ(Field("Ascent/descent threshold [m]")->text(), QStringLiteral("5"));
        EXPECT_EQ(Field("Minimum sample distance [m]")->text(), QStringLiteral("300"));
        EXPECT_EQ(Field("Sample count limit per route/track")->text(), QStringLiteral("10000"));
        EXPECT_EQ(Find<QSpinBox>("Timeout [sec]")->value(), 30);
        // Resets the order, timeout, smoothing and account. The two data folders are on the same
        // page but not part of this button, so the typed paths stay and are stored by OK.
        Click(Find<QAbstractButton>("Default sources"));
        EXPECT_EQ(Field("SRTM1 data")->text(), QStringLiteral("/typed1"));
        EXPECT_EQ(Field("SRTM3 data")->text(), QStringLiteral("/typed3"));
        EXPECT_EQ(Rows(), (std::vector<int>{0, 7, 5, 1, 2, 3, 6, 4}));
        PressOk();
    }));
    EXPECT_EQ(copy.AscDscThreshold, 5.0);
    EXPECT_EQ(copy.AscDscDist, 300.0);
    EXPECT_EQ(copy.AscDscSampleLimit, 10000);
    EXPECT_EQ(copy.ElevTimeoutSecs, 5);
    EXPECT_TRUE(copy.ElevSmoothDownload);
    EXPECT_EQ(copy.ElevGeonamesUsername, L"");
    EXPECT_EQ(copy.ElevSources, AppSettings::DefaultElevSources());
    EXPECT_EQ(copy.RegEntrySrtm1Path, L"/typed1");
    EXPECT_EQ(copy.RegEntrySrtm3Path, L"/typed3");
}

TEST_F(WebPagesTest, SourceTestExplainsOnlyAFailure)
{
    bool available = false;
    std::vector<GeoElevServerArgs> made;
    std::vector<bool> models;
    // Takes the place of the real sources: it records the arguments the page passes and reads the
    // flag at the moment of each test, so the action can change the outcome between clicks.
    context.elevationFactory = [&](const GeoElevServerArgs& args) {
        made.push_back(args);
        // The map model is asked for only in a test of source 0, so one entry is expected although
        // three sources are made.
        if (args.source == 0)
            models.push_back(args.top50() != nullptr);
        return std::make_unique<StandInSource>(available);
    };
    // Each report begins with the quoted source name on a line of its own; the verdict and any
    // explanation follow.
    const std::wstring top50 = L"\"" + CPrefElevation::SourceText(0) + L"\"\nTest ";
    const std::wstring srtm3 = L"\"" + CPrefElevation::SourceText(5) + L"\"\nTest ";
    // A stored folder that the test must not use, because the field on the other page has been
    // emptied since.
    copy.Top50Dir = L"/stored/top50";
    ASSERT_FALSE(Run(RasterMapPage, [&] {
        // The base folder emptied on the Raster Map page, not confirmed.
        Type(Field("Base folder"), QString());
        GoTo(ElevationPage);
        // Typed but not confirmed, it still has to arrive in the options of the source made by the
        // click.
        Type(Find<QSpinBox>("Timeout [sec]"), QStringLiteral("17"));
        // In the default order row 0 is source 0 and row 2 is source 5, which explains the two
        // names expected.
        Sources()->setCurrentRow(0);
        Click(Find<QAbstractButton>("Test"));
        available = true;
        Sources()->setCurrentRow(2); // SRTM3 files, no folder: a prepared explanation
        Click(Find<QAbstractButton>("Test"));
        available = false;
        // Same source and same missing folder as the click before; only the availability differs,
        // so the explanation may depend on nothing but the failure.
        Click(Find<QAbstractButton>("Test"));
    }));
    ASSERT_EQ(Texts(), (std::vector<std::wstring>{
                           top50 + L"failed.\n\nNo base folder defined in \"Raster Map\" settings. The base folder is "
                                   L"required to identify the Top50 elevation data.",
                           srtm3 + L"passed.",
                           srtm3 + L"failed.\n\nNo SRTM3 data folder defined in this settings."}));
    EXPECT_EQ(shown[0].caption, L"Elevation Data Source Test");
    // One source is made for each click, and none is kept from an earlier test.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].source, 0);
    EXPECT_EQ(made[0].options.timeoutSecs, 17u);
    EXPECT_EQ(models, std::vector<bool>{false}); // no folder, no model
    EXPECT_EQ(made[1].source, 5);
}

TEST_F(WebPagesTest, OnlineSearchNeedsOneSiteAndItsFieldsFollowTheBoxes)
{
    // Nominatim stays on by default, so two sites are enabled at the start and switching off the
    // Google one still leaves a valid page.
    copy.SearchGeonames = false;
    copy.SearchGoogleMaps = true;
    ASSERT_TRUE(Run(SearchPage, [&] {
        QLineEdit* user = Field("Username");
        QLineEdit* key = Field("API key");
        // At the opening only the key follows its box.
        EXPECT_TRUE(user->isEnabled());
        EXPECT_TRUE(key->isEnabled());
        // The key was in use only for this site, so its field must go grey at once.
        Click(Find<QAbstractButton>("https://maps.googleapis.com"));
        EXPECT_FALSE(key->isEnabled());
        // Switches off the last site. With nothing to ask, the Test button is disabled, and the
        // page refuses to be left.
        Click(Find<QAbstractButton>("https://nominatim.openstreetmap.org"));
        EXPECT_FALSE(Find<QAbstractButton>("Test")->isEnabled());
        GoTo(ProxyPage);
        EXPECT_EQ(sheet->GetActiveIndex(), SearchPage);
        ASSERT_EQ(Texts(), (std::vector<std::wstring>{L"At least one search site should be enabled."}));
        // Leaves Nominatim as the only site. Both account fields become disabled, including the
        // user name that was enabled at the opening while its box was off.
        Click(Find<QAbstractButton>("Default"));
        EXPECT_TRUE(Find<QAbstractButton>("Test")->isEnabled());
        EXPECT_FALSE(user->isEnabled());
        EXPECT_FALSE(key->isEnabled());
        // Ticking a second site makes its account field usable before the name is typed; the OK
        // below then finds at least one site enabled.
        Click(Find<QAbstractButton>("http://www.geonames.org"));
        EXPECT_TRUE(user->isEnabled());
        Type(user, QStringLiteral("hiker"));
        PressOk();
    }));
    EXPECT_TRUE(copy.SearchNominatim);
    EXPECT_TRUE(copy.SearchGeonames);
    EXPECT_FALSE(copy.SearchGoogleMaps);
    EXPECT_EQ(copy.SearchGeonamesUsername, L"hiker");
}

// A place-search client of the local server: GeoNames answers nothing, so
// it fails; the others pass as told.
TEST_F(WebPagesTest, SearchTestReportsEachServiceWithItsOwnExplanation)
{
    // Each service gets its own path on one server, so its reply can be chosen separately.
    LocalWebServer server;
    server.Route("/nom/*", Reply().Body("<searchresults><place display_name=\"Berlin\" lat=\"52.5\" "
                                        "lon=\"13.4\"/></searchresults>"));
    server.Route("/gn/*", Reply().Body("<geonames></geonames>"));
    server.Route("/gg/*", Reply().Status(500));
    copy.NominatimBaseUrl = Wide(server.BaseUrl() + "nom/");
    copy.GeonamesBaseUrl = Wide(server.BaseUrl() + "gn/");
    copy.GoogleGeocodingBaseUrl = Wide(server.BaseUrl() + "gg/");
    copy.SearchNominatim = true;
    copy.SearchGeonames = true;
    copy.SearchGoogleMaps = true;
    // The key is set while the GeoNames account is left empty. So only GeoNames gets an account
    // explanation, and the Google failure shows its HTTP status alone.
    copy.SearchGoogleMapsKey = L"key";
    ASSERT_FALSE(Run(SearchPage, [&] { Click(Find<QAbstractButton>("Test")); }));
    // One box carries the results of all three services, and a failure in the middle does not stop
    // the ones after it.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Online Search Test");
    EXPECT_EQ(shown[0].text, L"\"nominatim.openstreetmap.org\"\nTest passed\n\n"
                             L"\"geonames.org\"\nTest failed\nNo GeoNames account defined in this settings.\n\n"
                             L"\"Google Maps Geocoding (maps.googleapis.com)\"\nTest failed: HTTP status 500\n\n");
}

// A service that fails is reported with its cause, as the search pane
// names it: not reached, its HTTP status, a reply that is no place list.
TEST_F(WebPagesTest, SearchTestNamesTheCauseOfEachFailure)
{
    LocalWebServer server;
    server.Route("/gn/*", Reply().Status(503));
    server.Route("/gg/*", Reply().Body("<html>busy</html>"));
    // Port 1 of 127.0.0.1: nobody listens there.
    copy.NominatimBaseUrl = L"http://127.0.0.1:1/";
    copy.GeonamesBaseUrl = Wide(server.BaseUrl() + "gn/");
    copy.GoogleGeocodingBaseUrl = Wide(server.BaseUrl() + "gg/");
    copy.SearchNominatim = copy.SearchGeonames = copy.SearchGoogleMaps = true;
    // Both accounts are filled in, so no line about a missing account joins the causes.
    copy.SearchGeonamesUsername = L"hiker";
    copy.SearchGoogleMapsKey = L"key";
    ASSERT_FALSE(Run(SearchPage, [&] { Click(Find<QAbstractButton>("Test")); }));
    ASSERT_EQ(shown.size(), 1u);
    // Three kinds of failure are kept apart: no connection, a status other than success, and a
    // reply that arrived but could not be read as places.
    EXPECT_EQ(shown[0].text, L"\"nominatim.openstreetmap.org\"\nTest failed: no connection\n\n"
                             L"\"geonames.org\"\nTest failed: HTTP status 503\n\n"
                             L"\"Google Maps Geocoding (maps.googleapis.com)\"\nTest failed: unreadable reply\n\n");
}

// A service added to the table as one row gets a box and an account field
// like the program's own, below them; what is typed is kept in the settings
// fields its row names, and its test failure carries its own explanation.
TEST_F(WebPagesTest, AnAddedSearchServiceHasItsBoxAndAccountFieldLikeTheProgramsOwn)
{
    LocalWebServer server;
    server.Route("/e/*", Reply().Status(500));
    // The added service is reached under this address, as the routes below show, so the GeoNames
    // setting can point it at the local server.
    copy.GeonamesBaseUrl = Wide(server.BaseUrl() + "e/");
    // With all the program's own sites off, the added one alone decides whether Test is enabled
    // and is the only one reported.
    copy.SearchNominatim = copy.SearchGeonames = copy.SearchGoogleMaps = false;
    // A test service keeps its box and account in settings fields this page
    // has no other use for.
    copy.LabelsShow = false;
    copy.ElevGeonamesUsername.clear();
    std::vector<PlaceSourceEntry> table(PlaceSourceTable().begin(), PlaceSourceTable().end());
    // The row names the settings field of its box, how to read its account, how to make its
    // client, and the label, field and explanation of the account. The page builds everything else
    // from these.
    table.push_back({L"SearchEcho", L"echo (test)", true, &AppSettings::LabelsShow,
                     [](const AppSettings& s) { return s.ElevGeonamesUsername; }, EchoPlaceSource::Make,
                     {L"&Echo account:", &AppSettings::ElevGeonamesUsername, L"No echo account.", false}});
    context.placeSources = table;
    ASSERT_TRUE(Run(SearchPage, [&] {
        QAbstractButton* box = Find<QAbstractButton>("echo (test)");
        // The control's name is the row's label without the shortcut mark and the colon.
        QLineEdit* account = Field("Echo account");
        ASSERT_TRUE(box != nullptr && account != nullptr);
        EXPECT_FALSE(box->isChecked());
        // Both places are converted to page coordinates first, since positions of controls with
        // different parents could not be compared.
        EXPECT_GT(box->mapTo(&Page(), QPoint()).y(), Field("API key")->mapTo(&Page(), QPoint()).y());
        EXPECT_GT(account->mapTo(&Page(), QPoint()).y(), box->mapTo(&Page(), QPoint()).y());
        EXPECT_FALSE(Find<QAbstractButton>("Test")->isEnabled());
        Click(box);
        EXPECT_TRUE(account->isEnabled());
        EXPECT_TRUE(Find<QAbstractButton>("Test")->isEnabled());
        // The server still answers 500 and no account is typed, so the report has both the status
        // and the explanation of the row.
        Click(Find<QAbstractButton>("Test"));
        // Replaces the failing reply while the sheet is open. The exact path also checks which
        // query the test sends.
        server.ClearRoutes();
        server.Route("/e/echo?q=Berlin", Reply().Body("Berlin"));
        Type(account, QStringLiteral("mine"));
        Click(Find<QAbstractButton>("Test"));
        PressOk();
    }));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"\"echo\"\nTest failed: HTTP status 500\nNo echo account.\n\n",
                                                  L"\"echo\"\nTest passed\n\n"}));
    // The box and the account end up in the two fields named by the row, though neither belongs to
    // this page otherwise.
    EXPECT_TRUE(copy.LabelsShow);
    EXPECT_FALSE(copy.SearchNominatim);
    EXPECT_EQ(copy.ElevGeonamesUsername, L"mine");
}

TEST_F(WebPagesTest, AProxyLeftUnconfirmedCarriesTheTestsOfEveryPage)
{
    // The services' addresses lie nowhere: only the proxy reaches them.
    LocalWebServer proxy;
    proxy.Route("/nom/*", Reply().Body("<searchresults><place display_name=\"Berlin\" lat=\"52.5\" "
                                       "lon=\"13.4\"/></searchresults>"));
    proxy.Route("/oe/*", Reply().Body(R"({"results":[{"latitude":1,"longitude":2,"elevation":417.5}]})"));
    proxy.Route("/up/*", Reply().Body("2.1.0.7\n"));
    // Names under .invalid are reserved and never resolve, so a reply can only have come through
    // the proxy.
    copy.NominatimBaseUrl = L"http://search.invalid/nom/";
    copy.OpenElevationBaseUrl = L"http://elevation.invalid/oe/";
    // Source 6 has rank 0 and is on: 0 * 2 + 1 = 1. It is therefore the first row when the
    // Elevation page opens, the one its Test button uses.
    copy.ElevSources = {14, 3, 5, 7, 9, 11, 0 * 2 + 1, 13}; // Open-Elevation on top
    ASSERT_FALSE(Run(ProxyPage, [&] {
        // Typed on one page and never confirmed; the three tests on the other pages have to pick
        // it up from the open sheet.
        Type(Field("Host[:port]"), QString::fromStdString(proxy.HostPort()));
        GoTo(SearchPage);
        Click(Find<QAbstractButton>("Test"));
        GoTo(ElevationPage);
        Click(Find<QAbstractButton>("Test"));
        GoTo(UpdatePage);
        Type(Field("URL"), QStringLiteral("http://update.invalid/up/"));
        Click(Find<QAbstractButton>("Test"));
    }));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].text.find(L"Test passed"), std::wstring::npos) << shown[0].text;
    EXPECT_NE(shown[1].text.find(L"Test passed."), std::wstring::npos) << shown[1].text;
    EXPECT_EQ(shown[2].text, L"Server test passed.");
    std::vector<std::string> hosts;
    // A client that uses an HTTP proxy sends the full address as the request target, which shows
    // the server it meant to reach.
    for (const LocalWebServer::Request& request : proxy.Requests()) {
        const std::string& target = request.target;
        const std::size_t end = target.find('/', 7);
        hosts.push_back(target.substr(0, end == std::string::npos ? target.size() : end));
    }
    // Fatal, because front and back need a filled list. A test may send more than one request, so
    // only the first and last hosts are fixed and the elevation host is searched for.
    ASSERT_GE(hosts.size(), 3u);
    EXPECT_EQ(hosts.front(), "http://search.invalid");
    EXPECT_NE(std::find(hosts.begin(), hosts.end(), "http://elevation.invalid"), hosts.end());
    EXPECT_EQ(hosts.back(), "http://update.invalid");
    for (const std::string& host : hosts)
        EXPECT_TRUE(host.rfind("http://", 0) == 0) << host;
    // The proxy served the tests from the field alone; closing without OK must leave the stored
    // setting empty.
    EXPECT_EQ(copy.ProxyHost, L""); // cancelled
}

// Each page's test makes its clients from the settings as the sheet holds
// them: over HTTPS a server passes only while the settings name its
// certificate file; the proxy account typed on the Proxy page, not yet
// confirmed, goes with every request; the update check waits its time-out.
TEST_F(WebPagesTest, PageTestsTakeTheCertificateFileTheTypedProxyAccountAndTheTimeOut)
{
    std::vector<IUpdateTransfer::Options> fetched;
    // Puts a recording transfer under the real updater, so the options of each fetch can be
    // checked while the fetch itself still goes to the server.
    context.updaterFactory = MakeProgramUpdaterFactory(
        [&](const ProgramUpdaterConfig& config) {
            return std::make_shared<RecordingUpdateTransfer>(config.caBundle, fetched);
        },
        std::wstring());
    const std::string elevation = R"({"results":[{"latitude":1,"longitude":2,"elevation":417.5}]})";
    // Shared by the HTTPS and the proxy part below, so the same two buttons are pressed in both.
    const auto pressTests = [&] {
        GoTo(ElevationPage);
        Click(Find<QAbstractButton>("Test"));
        GoTo(UpdatePage);
        Click(Find<QAbstractButton>("Test"));
    };

    LocalWebServer secure(LocalWebServer::Https);
    secure.Route("/oe/*", Reply().Body(elevation));
    secure.Route("/up/*", Reply().Body("2.1.0.7\n"));
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        copy = AppSettings();
        copy.OpenElevationBaseUrl = Wide(secure.BaseUrl() + "oe/");
        copy.UpdateBaseUrl = Wide(secure.BaseUrl() + "up/");
        // Every source but number 6 is off, and that one has rank 0, so its row is selected when
        // the page opens.
        copy.ElevSources = {14, 2, 4, 6, 8, 10, 0 * 2 + 1, 12}; // Open-Elevation alone
        // The only difference between the two passes: the server, its certificate and its replies
        // stay the same.
        copy.CaBundle = trusted ? Wide(LocalWebServer::CertificatePath()) : L"";
        secure.ClearRequests();
        ASSERT_FALSE(Run(ElevationPage, pressTests));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_NE(shown[0].text.find(trusted ? L"Test passed." : L"Test failed."), std::wstring::npos)
            << shown[0].text;
        EXPECT_EQ(shown[1].text, trusted ? L"Server test passed." : L"Server test failed.");
        // Without the certificate file the connection ends in the TLS handshake, before any
        // request is sent, so the server must have seen none.
        EXPECT_EQ(secure.Requests().empty(), !trusted);
    }

    LocalWebServer proxy;
    proxy.Route("/nom/*", Reply().Body("<searchresults><place display_name=\"Berlin\" lat=\"52.5\" "
                                       "lon=\"13.4\"/></searchresults>"));
    proxy.Route("/oe/*", Reply().Body(elevation));
    proxy.Route("/up/*", Reply().Body("2.1.0.7\n"));
    copy = AppSettings();
    copy.ProxyHost = Wide(proxy.HostPort());
    // A different name from the one typed below, so the header checked at the end shows which of
    // the two was used.
    copy.ProxyUser = L"stored";
    copy.NominatimBaseUrl = L"http://search.invalid/nom/";
    copy.OpenElevationBaseUrl = L"http://elevation.invalid/oe/";
    copy.UpdateBaseUrl = L"http://update.invalid/up/";
    copy.ElevSources = {14, 2, 4, 6, 8, 10, 0 * 2 + 1, 12};
    // Drops what the HTTPS passes recorded, since the first entry is examined below.
    fetched.clear();
    ASSERT_FALSE(Run(ProxyPage, [&] {
        Type(Field("Username"), QStringLiteral("typed"));
        Type(Field("Password"), QStringLiteral("secret"));
        GoTo(SearchPage);
        Click(Find<QAbstractButton>("Test"));
        pressTests();
    }));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, L"Server test passed.");
    const auto requests = proxy.Requests();
    ASSERT_GE(requests.size(), 3u);
    // Every request must carry the account, so none may go out without it first and be repeated
    // after a refusal.
    for (const LocalWebServer::Request& request : requests)
        EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dHlwZWQ6c2VjcmV0") << request.target; // typed:secret
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fetched[0].timeoutSeconds, 10u); // the version file
    // The updater passes its proxy account through its own options, so it is checked here as well
    // as on the requests that arrived.
    for (const IUpdateTransfer::Options& options : fetched)
        EXPECT_EQ(options.proxyCredentials, "typed:secret");
    EXPECT_EQ(copy.ProxyUser, L"stored"); // cancelled
}

TEST_F(WebPagesTest, AnUpdateAddressOfBlanksIsTheBuiltInOne)
{
    std::vector<ProgramUpdaterConfig> asked;
    bool answers = false;
    class StandIn : public IProgramUpdater {
    public:
        explicit StandIn(bool answers) : m_answers(answers) {}
        // The one call whose answer varies; it alone decides between the passed and the failed
        // message of the page.
        bool CheckVersion(unsigned, std::uint32_t&, std::wstring&, const Stop&) override { return m_answers; }
        std::wstring BuildWhatsNew(const std::wstring&, std::uint32_t, unsigned) override { return {}; }
        int DownloadUpdate(const Progress&) override { return 2; }
        int InstallUpdate() override { return 2; }
        std::wstring ResultText(int) const override { return {}; }

    private:
        bool m_answers;
    };
    // Called once for each press of Test. It keeps the configuration the page made and reads the
    // flag at that moment, so the second press can pass.
    context.updaterFactory = [&](const ProgramUpdaterConfig& config) {
        asked.push_back(config);
        return std::make_unique<StandIn>(answers);
    };
    copy.UpdateBaseUrl = L"https://mirror.example/dl";
    copy.ProxyHost = L"stored:3128";
    ASSERT_TRUE(Run(UpdatePage, [&] {
        // A stored mirror address is replaced by blanks, and the test must ask the built-in
        // address, not the mirror.
        Type(Field("URL"), QStringLiteral("   "));
        Click(Find<QAbstractButton>("Test"));
        answers = true;
        // The blanks around the address are removed for the request only; the field keeps the text
        // as typed.
        Type(Field("URL"), QStringLiteral("  https://other.example/x  "));
        Click(Find<QAbstractButton>("Test"));
        EXPECT_EQ(Field("URL")->text(), QStringLiteral("  https://other.example/x  "));
        Type(Field("URL"), QStringLiteral("  "));
        PressOk();
    }));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Server test failed.", L"Server test passed."}));
    EXPECT_EQ(shown[0].caption, L"Test Update Server");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].baseUrl, copy.DefaultUpdateBaseUrl);
    // The Proxy page is never opened in this test, so its value has to come from the stored
    // settings.
    EXPECT_EQ(asked[0].proxyHost, L"stored:3128");
    EXPECT_EQ(asked[1].baseUrl, L"https://other.example/x");
    // Blanks are stored as an empty text, not as typed and not as the built-in address written
    // out.
    EXPECT_EQ(copy.UpdateBaseUrl, L"");
}

// Each page's test of a web service waits for the server off the window
// thread: the window goes on handling its events, and Cancel ends the test
// with the request, after which nothing is reported and nothing more is
// asked (the search page would go on to its next two services).
TEST_F(WebPagesTest, ServiceTestsLeaveTheWindowResponsiveAndCancelEndsThem)
{
    LocalWebServer server;
    // The reply is held back for 600000 ms, ten minutes, so a test can only end early through
    // Cancel.
    server.Route("*", Reply().Body("2.1.0.7\n").Delay(600000));
    const std::wstring base = Wide(server.BaseUrl());
    const struct {
        int page;
        std::function<void(AppSettings&)> set;
    } pages[] = {
        {UpdatePage, [&](AppSettings& s) { s.UpdateBaseUrl = base + L"up/"; }},
        {SearchPage,
         [&](AppSettings& s) {
             // All three services would wait in turn, so a test that went on after Cancel would
             // show as a second request.
             s.NominatimBaseUrl = base + L"nom/";
             s.GeonamesBaseUrl = base + L"gn/";
             s.GoogleGeocodingBaseUrl = base + L"gg/";
             s.SearchNominatim = s.SearchGeonames = s.SearchGoogleMaps = true;
             // Without a time-out of its own the search cannot end before the click on Cancel.
             s.SearchTimeoutSecs = 0; // none
         }},
        {ElevationPage,
         [&](AppSettings& s) {
             s.OpenElevationBaseUrl = base + L"oe/";
             s.ElevSources = {14, 3, 5, 7, 9, 11, 0 * 2 + 1, 13}; // Open-Elevation on top
         }},
    };
    for (const auto& c : pages) {
        // Each page starts from fresh settings and an empty request list, so the count at the end
        // is its own.
        copy = AppSettings();
        c.set(copy);
        server.ClearRequests();
        bool progressShown = false;
        bool timerRanWhileWaiting = false;
        // Starts at a number other than 0, so the 0 expected later proves that the timer ran and
        // found no box.
        std::size_t boxesWhileWaiting = 99;
        ASSERT_FALSE(Run(c.page, [&] {
            // Has to be ready before Test is clicked, because the click does not return while the
            // progress window is open. It looks for that window by name and leaves the closing to
            // the Cancel button.
            qttest::WhenModalShown cancel(
                [&](QDialog* dialog) {
                    progressShown = true;
                    // Blocks the window thread until the request has arrived. This can end only
                    // because another thread sends it; a request made on the window thread would
                    // never start.
                    while (server.Requests().empty())
                        QThread::msleep(5);
                    // An event of the window thread while the request waits.
                    QTimer::singleShot(0, dialog, [&, dialog] {
                        // Runs from the event loop of the progress window, once the wait above has
                        // returned, which shows that the window still handles events while the
                        // reply is outstanding.
                        timerRanWhileWaiting = true;
                        boxesWhileWaiting = Texts().size();
                        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
                        ASSERT_NE(button, nullptr);
                        // A real click on the button, so the cancel path is the user's own.
                        QTest::mouseClick(button, Qt::LeftButton);
                    });
                },
                qttest::WhenModalShown::Then::Leave, QStringLiteral("UPDialog"));
            Click(Find<QAbstractButton>("Test"));
        })) << c.page;
        EXPECT_TRUE(progressShown) << c.page;
        EXPECT_TRUE(timerRanWhileWaiting) << c.page;
        EXPECT_EQ(boxesWhileWaiting, 0u) << c.page;
        // A cancelled test is no failure and must not be reported as one.
        EXPECT_TRUE(shown.empty()) << c.page;
        EXPECT_EQ(server.Requests().size(), 1u) << c.page;
    }
}

TEST_F(WebPagesTest, AnUpdateServerThatAnswersPassesTheTestOnce)
{
    LocalWebServer server;
    server.Route("/up/*", Reply().Body("2.1.0.7\n"));
    copy.UpdateBaseUrl = Wide(server.BaseUrl() + "up/");
    ASSERT_FALSE(Run(UpdatePage, [&] { Click(Find<QAbstractButton>("Test")); }));
    // Compares the whole list, so a second box for the same click would fail the test. The action
    // closes nothing itself, which is why Run is expected to return false.
    EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Server test passed."});
    EXPECT_EQ(shown[0].caption, L"Test Update Server");
    EXPECT_FALSE(server.Requests().empty());
}

} // namespace
