// The page "Online Search" of the Geo Search pane, driven by keys and clicks
// offscreen, with the three place services answered by a local web server.
#include "ui/search/DlgGeoSearch.h"
#include "ui/search/GeoSearchCtrlBar.h"
#include "ui/search/ResultListChecks.h"

#include "app/doc/AppDoc.h"
#include "app/doc/FakeDocUi.h"
#include "app/profile/Profile.h"
#include "controls/qt/TabPropertySheet.h"
#include "geo/model/ProjectContent.h"
#include "services/places/EchoPlaceSource.h"
#include "services/places/PlaceSources.h"
#include "support/services/LocalWebServer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Reply = LocalWebServer::Reply;

namespace {

// Widens one char to one wchar_t without decoding, so it suits the ASCII of the server's URLs; a
// character of several UTF-8 bytes would come out as several wide characters.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Two places with no country, so columns 2 and 3 stay blank for them. The lower-case "a-town"
// shows that sorting by name minds the case, and its latitude of 50.5 ties with Bonn's in the
// GeoNames reply.
std::string NominatimReply()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchresults>"
           "<place display_name=\"a-town\" lat=\"50.5\" lon=\"7.25\" class=\"place\" type=\"town\"/>"
           "<place display_name=\"Zeta\" lat=\"48.0\" lon=\"11.0\" class=\"place\" type=\"village\"/>"
           "</searchresults>";
}

// Bonn carries a fcodeName, which becomes the text of column 4; Aachen has none and leaves that
// column blank. Aachen's AT and Else differ from Bonn's country, so a mix-up of the two rows would
// show.
std::string GeoNamesReply()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<geonames style=\"LONG\">"
           "<geoname><name>Bonn</name><lat>50.5</lat><lng>7.1</lng><countryCode>DE</countryCode>"
           "<countryName>Germany</countryName><fcl>P</fcl><fcode>PPL</fcode><fcodeName>city</fcodeName></geoname>"
           "<geoname><name>Aachen</name><lat>50.77</lat><lng>6.08</lng><countryCode>AT</countryCode>"
           "<countryName>Else</countryName></geoname>"
           "</geonames>";
}

// One result whose country component feeds two columns: the short name CH goes to column 2, the
// long name Schweiz to column 3. Nothing in it fills column 4.
std::string GoogleReply()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GeocodeResponse><status>OK</status>"
           "<result><formatted_address>Bern, Switzerland</formatted_address>"
           "<address_component><long_name>Schweiz</long_name><short_name>CH</short_name>"
           "<type>country</type></address_component>"
           "<geometry><location><lat>46.95</lat><lng>7.45</lng></location></geometry></result>"
           "</GeocodeResponse>";
}

// Keeps the ini file and the web server apart from the program objects: Start builds the profile,
// document and bar, Stop takes them down. A test can therefore call Stop and Start to restart the
// program on the same settings file.
class GeoSearchPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so Stop
        // has to cope with objects that were not made yet.
        ASSERT_TRUE(dir.isValid());
        iniPath = (dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString();
        // One server plays all three services; the first part of the path tells them apart in the
        // request log. The parts must match the base URLs that Start puts into the settings.
        server.Route("/nm/search?*", Reply().Body(NominatimReply()));
        server.Route("/gn/search?*", Reply().Body(GeoNamesReply()));
        server.Route("/gg/maps/api/geocode/*", Reply().Body(GoogleReply()));
        Start();
    }
    void TearDown() override { Stop(); }

    void Start()
    {
        // The profile comes first because the document and the bar are both built on it. The
        // document must also exist before the page can be added as its listener.
        profile = std::make_unique<Profile>();
        ASSERT_TRUE(profile->UseIniFile(iniPath));
        doc = std::make_unique<CAppDoc>(*profile, ui);
        ui.ProvideDialogs(doc->GetDialogs());
        ASSERT_TRUE(doc->OnNewDocument());
        AppSettings& settings = doc->GetSettingsForUpdate();
        // The base URLs are replaced before a test can search, so the queries of the three
        // services go to the local server.
        settings.NominatimBaseUrl = Wide(server.BaseUrl() + "nm/");
        settings.GeonamesBaseUrl = Wide(server.BaseUrl() + "gn/");
        settings.GoogleGeocodingBaseUrl = Wide(server.BaseUrl() + "gg/");
        settings.SearchNominatim = true;
        settings.SearchGeonames = true;
        settings.SearchGoogleMaps = true;
        // Generous, so that a slow run is not taken for a failed service. The test of the failure
        // causes lowers it to 1.
        settings.SearchTimeoutSecs = 30;
        bar = std::make_unique<CGeoSearchCtrlBar>(QStringLiteral("Geo Search"), 132, *profile);
        // Fetched anew in each Start, since Stop drops the bar the page came from; a pointer kept
        // from before a restart must not be used.
        page = bar->GetOnlinePage();
        doc->AddListener(page);
        bar->resize(900, 300);
        bar->show();
        // Key clicks need a window that takes focus, and ClickHeader reads positions from the
        // laid-out header, so the tests wait until the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    // Takes things down in the reverse order of Start: the bar and the document go while their
    // profile still exists. Flush follows them, so that settings stored up to then reach the ini
    // file. The check covers a SetUp that failed before Start made a profile.
    void Stop()
    {
        bar.reset();
        doc.reset();
        if (profile)
            profile->Flush();
        profile.reset();
    }

    // Types the query into the field and presses Enter there.
    void Search(const QString& text)
    {
        // Empties the field by select and Delete before typing, because it may still hold the last
        // query. With an empty text nothing is typed and Enter sends an empty query. Callers read
        // the list straight afterwards, so they rely on the search being over when the key click
        // returns.
        QLineEdit* field = page->GetQueryField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Reads the rows from top to bottom as they are shown. Column 0 holds the number a row got
    // from the search, so after a sort it tells where each row came from.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        QTreeWidget* list = page->GetResultList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.push_back(list->topLevelItem(i)->text(column).toStdString());
        return texts;
    }

    void ClickHeader(int column)
    {
        QHeaderView* header = page->GetResultList()->header();
        // The middle of the section keeps clear of its edges, where a drag would resize the
        // column. With every column 100 wide, column 2 gives 200 + 50 = 250. The click goes to the
        // viewport, which is the widget that gets a header's mouse events.
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Declared first and so destroyed last: the folder is removed after the members that may still
    // use the ini file in it.
    QTemporaryDir dir;
    std::string iniPath;
    LocalWebServer server;
    kvtest::FakeDocUi ui;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<CGeoSearchCtrlBar> bar;
    CDlgGeoSearch* page = nullptr;
};

TEST_F(GeoSearchPage, ListsTheServicesInOrderAndSkipsFailures)
{
    Search(QStringLiteral(" Bo n "));
    // The numbers run on across the services: 1 and 2 from Nominatim, 3 and 4 from GeoNames, 5
    // from Google.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a-town", "Zeta", "Bonn", "Aachen", "Bern, Switzerland"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"", "", "DE", "AT", "CH"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"", "", "Germany", "Else", "Schweiz"}));
    // For Nominatim the class is shown ("place"), not the type ("town" or "village").
    EXPECT_EQ(Column(4), (std::vector<std::string>{"place", "place", "city", "", ""}));
    EXPECT_EQ(Column(5)[0], "+50.500000");
    EXPECT_EQ(Column(6)[4], "+7.450000");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // Asked in the fixed order, the query as typed (spaces kept).
    EXPECT_EQ(requests[0].target.rfind("/nm/search?q=%20Bo%20n%20&", 0), 0u) << requests[0].target;
    // A search backwards that starts at position 0 can match only there, so a result of 0 means
    // that the target begins with this text.
    EXPECT_EQ(requests[1].target.rfind("/gn/search?", 0), 0u);
    EXPECT_NE(requests[1].target.find("q=%20Bo%20n%20&"), std::string::npos) << requests[1].target;
    EXPECT_EQ(requests[2].target.rfind("/gg/maps/api/geocode/", 0), 0u);
    // The first row is selected and focused.
    QTreeWidget* list = page->GetResultList();
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(page->GetShowButton()->isEnabled());
    EXPECT_TRUE(page->GetWaypointButton()->isEnabled());
    EXPECT_TRUE(ui.messages.empty());

    // A failing service adds nothing and says nothing.
    server.ClearRoutes();
    // ClearRoutes dropped this route too, so it is set again. The other two now fail in different
    // ways, one by its status and one by a body that is no XML reply; the two Nominatim rows are
    // enough to keep the page silent.
    server.Route("/nm/search?*", Reply().Body(NominatimReply()));
    server.Route("/gn/search?*", Reply().Status(500));
    server.Route("/gg/maps/api/geocode/*", Reply().Body("<html>no</html>"));
    Search(QStringLiteral("Bonn"));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a-town", "Zeta"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(ui.messages.empty());

    // An empty query asks nobody and keeps the rows.
    server.ClearRequests();
    Search(QString());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Column(1).size(), 2u);
}

TEST_F(GeoSearchPage, AServiceAddedAsOneRowIsAskedAndListedAfterTheProgramsOwn)
{
    // Works on a copy, so the program's own table stays as it is for other tests.
    std::vector<PlaceSourceEntry> table(PlaceSourceTable().begin(), PlaceSourceTable().end());
    // A test service has no box of its own: it follows the GeoNames box.
    table.push_back({L"SearchEcho", L"echo", false, &AppSettings::SearchGeonames,
                     [](const AppSettings&) { return std::wstring(); }, EchoPlaceSource::Make});
    page->SetPlaceSources(table);
    // The added service asks below the GeoNames base URL, hence the /gn/ prefix. The body of the
    // reply becomes the name of its row.
    server.Route("/gn/echo?q=Bonn", Reply().Body("Echoed"));
    Search(QStringLiteral("Bonn"));
    EXPECT_EQ(Column(1),
              (std::vector<std::string>{"a-town", "Zeta", "Bonn", "Aachen", "Bern, Switzerland", "Echoed"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].target, "/gn/echo?q=Bonn");

    // Off with its box, like the service it follows.
    doc->GetSettingsForUpdate().SearchGeonames = false;
    Search(QStringLiteral("Bonn"));
    // Switching GeoNames off takes three of the six rows away: Bonn, Aachen and the added
    // service's Echoed. The change counts from the next search without a notice to the page.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"a-town", "Zeta", "Bern, Switzerland"}));
}

TEST_F(GeoSearchPage, NoServiceIsRefusedWithItsCause)
{
    // Fills the list first, so that the five rows still there at the end prove that a refused
    // search leaves the old results alone.
    Search(QStringLiteral("Bonn"));
    ASSERT_EQ(Column(0).size(), 5u);
    server.ClearRequests();
    AppSettings& settings = doc->GetSettingsForUpdate();
    settings.SearchNominatim = settings.SearchGeonames = settings.SearchGoogleMaps = false;
    Search(QStringLiteral("Bern"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"No search site selected in preferences.");
    EXPECT_EQ(ui.messages[0].caption, L"Online Search");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Column(0).size(), 5u);
}

TEST_F(GeoSearchPage, WhenNoServiceAnswersOneMessageNamesEachCause)
{
    // Port 1 of 127.0.0.1: nobody listens there.
    const std::wstring closed = L"http://127.0.0.1:1/";
    // One line for each service in the order of asking, each with its own cause, then a common
    // closing line.
    const std::wstring causes = L"No search site could be reached:\n"
                                L"nominatim.openstreetmap.org: no connection\n"
                                L"geonames.org: HTTP status 503\n"
                                L"Google Maps Geocoding (maps.googleapis.com): time-out\n\n"
                                L"Please verify your Internet connection and proxy settings.";
    const std::string zeroResults =
        "<?xml version=\"1.0\"?><GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>";
    // One round of the loop below: how the services behave and the text expected of it. The
    // replies are held by value and become routes when their round starts.
    struct Case {
        const char* what;
        bool nominatimClosed;
        Reply geonames;
        Reply google;
        std::wstring message; // empty: none
    };
    const Case cases[] = {
        // The Google server holds its reply past the time-out of 1 s.
        {"all fail, each its own way", true, Reply().Status(503), Reply().Delay(20000), causes},
        // Nothing found is an answer: the failures of the others stay silent.
        {"one answers with nothing found", true, Reply().Status(503), Reply().Body(zeroResults), L""},
        {"a reply that is no place list", true, Reply().Body("<html>busy</html>"), Reply().Status(404),
         L"No search site could be reached:\nnominatim.openstreetmap.org: no connection\n"
         L"geonames.org: unreadable reply\nGoogle Maps Geocoding (maps.googleapis.com): HTTP status 404\n\n"
         L"Please verify your Internet connection and proxy settings."},
    };
    AppSettings& settings = doc->GetSettingsForUpdate();
    // Short enough for the delayed reply to run into it: the server waits 20000 ms, the page gives
    // up after 1 s.
    settings.SearchTimeoutSecs = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        server.ClearRoutes();
        server.Route("/gn/search?*", c.geonames);
        server.Route("/gg/maps/api/geocode/*", c.google);
        // No route for /nm/ is set in this loop, so a new case that does not use the closed port
        // would need one.
        settings.NominatimBaseUrl = c.nominatimClosed ? closed : Wide(server.BaseUrl() + "nm/");
        Search(QStringLiteral("Bonn"));
        // The list is empty in each case, with or without a message: here a failed search does not
        // keep the rows of the one before.
        EXPECT_TRUE(Column(0).empty());
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].caption, L"Online Search");
        }
    }
}

TEST_F(GeoSearchPage, SortsByColumnsAndHintTwentyThreeResets)
{
    Search(QStringLiteral("B"));
    struct Step {
        int column;
        std::vector<std::string> numbers; // column "No" after the click
    };
    // The steps build on one another, because equal rows keep the order they were shown in. The
    // step on column 4 leaves 3 before 1, so the tie at 50.5 in column 5 gives 3, 1 and not 1, 3.
    // Moving a step can change the numbers expected of later ones.
    const Step steps[] = {
        {0, {"5", "4", "3", "2", "1"}},  // "No" first sorts descending
        {0, {"1", "2", "3", "4", "5"}},
        {1, {"4", "5", "3", "2", "1"}},  // Aachen, Bern, Bonn, Zeta, a-town: upper case first
        {1, {"1", "2", "3", "5", "4"}},
        {2, {"1", "2", "4", "5", "3"}},  // no code first, then AT, CH, DE
        {4, {"4", "5", "3", "1", "2"}},  // missing texts first (in the list's order), "city", "place"
        {5, {"5", "2", "3", "1", "4"}},  // latitudes; Bonn and a-town tie at 50.5 and keep the list's order
    };
    for (const Step& step : steps) {
        ClickHeader(step.column);
        EXPECT_EQ(Column(0), step.numbers) << "column " << step.column;
    }
    doc->GetSettingsForUpdate().UnitsLatFormat = L"%.1c";
    // The hint makes the page write its positions anew and go back to the order of the search.
    // With one decimal and no sign 50.77 reads 50.8 and 46.95 reads 47.0.
    doc->UpdateAllViews(nullptr, HintCode::Units, nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"50.5", "48.0", "50.5", "50.8", "47.0"}));
    // Descending on the first click again: the reset also forgot which column was sorted and in
    // which direction.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

TEST_F(GeoSearchPage, ShowAsksTheMapAndNamesMissingCoverage)
{
    Search(QStringLiteral("B"));
    QTreeWidget* list = page->GetResultList();
    list->setCurrentItem(list->topLevelItem(2));
    // No map view answers: the document's no-coverage text, with the page as caption.
    QTest::mouseClick(page->GetShowButton(), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, doc->GetNoMapCoverageText());
    EXPECT_EQ(ui.messages[0].caption, L"Online Search");

    // A listener that shows the position answers; it gets the focused row.
    struct MapStandIn : CExView {
        double lat = 0, lon = 0;
        void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
        {
            if (code == HintCode::ShowPosition && hint != nullptr) {
                lat = hint->latitude;
                lon = hint->longitude;
                // Marks the hint as answered; without it the page would report missing coverage a
                // second time.
                hint->value = 1;
            }
        }
    } map;
    doc->AddListener(&map);
    // Selects Bern without moving the focus from Bonn. The position that arrives is Bonn's, so the
    // focused row counts and not the selection.
    list->topLevelItem(4)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(map.lat, 50.5);
    EXPECT_EQ(map.lon, 7.1);
    EXPECT_EQ(ui.messages.size(), 1u);
    doc->RemoveListener(&map);
}

TEST_F(GeoSearchPage, WaypointsFromSeveralRowsAreOneUndoStep)
{
    Search(QStringLiteral("B"));
    QTreeWidget* list = page->GetResultList();
    list->setFocus();
    // Rows 2, 3 and 5 (Zeta, Bonn, Bern).
    list->setCurrentItem(list->topLevelItem(1));
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(4)->setSelected(true);
    // The fake's answers to the coming dialogs; one entry suffices, since the three rows share a
    // single dialog.
    ui.dialogOk = {true};
    ui.editPoint = [](Waypoint& point) { point.symbol = 18; };
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    ASSERT_EQ(ui.pointNamesShown.size(), 1u);
    EXPECT_EQ(ui.pointNamesShown[0], L"<search result>");
    const Wpts& wpts = doc->GetProject().waypoints;
    ASSERT_EQ(wpts.size(), 3u);
    EXPECT_EQ(wpts[0]->name, std::wstring(L"Zeta"));
    EXPECT_EQ(wpts[1]->name, std::wstring(L"Bonn"));
    EXPECT_EQ(wpts[2]->name, std::wstring(L"Bern, Switzerland"));
    EXPECT_EQ(wpts[2]->lat, 46.95);
    EXPECT_EQ(wpts[1]->symbol, 18);
    // A single undo takes back all three waypoints.
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);

    // One row: its own name is proposed; Cancel changes nothing.
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(3));
    ui.dialogOk = {false};
    QTest::mouseClick(page->GetWaypointButton(), Qt::LeftButton);
    ASSERT_EQ(ui.pointNamesShown.size(), 2u);
    // The log of names goes on from the first dialog, so this one is entry 1. Index 3 of the
    // unsorted list is Aachen.
    EXPECT_EQ(ui.pointNamesShown[1], L"Aachen");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);
}

TEST_F(GeoSearchPage, WaypointsFollowTheListOrderAndOneRowIsEditedWhole)
{
    Search(QStringLiteral("B"));
    ClickHeader(1); // Aachen, Bern, Bonn, Zeta, a-town
    // In the order shown after the sort, so that the index is the list row. The helper asks for
    // rows 0 to 3; a-town in row 4 is not needed.
    const searchtest::RowPoint rows[] = {
        {L"Aachen", 50.77, 6.08}, {L"Bern, Switzerland", 46.95, 7.45}, {L"Bonn", 50.5, 7.1}, {L"Zeta", 48.0, 11.0}};
    searchtest::ExpectWaypointsFromRows(*page, ui, *doc, [&](int row) { return rows[row]; });
}

TEST_F(GeoSearchPage, ButtonsFollowTheListAndAllSelectsEveryRow)
{
    searchtest::ExpectButtonsFollowTheList(
        *page, 5, [this] { Search(QStringLiteral("B")); },
        [this] {
            // Without routes the services fail, which empties the list as this helper expects of
            // its second search.
            server.ClearRoutes();
            Search(QStringLiteral("nowhere"));
        });
}

// A search that no service answers empties the list before its message
// is shown: the buttons are off on the empty list the box stands over.
TEST_F(GeoSearchPage, ButtonsAreOffOnTheEmptyListOfAFailedSearch)
{
    Search(QStringLiteral("B"));
    ASSERT_EQ(Column(0).size(), 5u);
    ASSERT_TRUE(page->GetAllButton()->isEnabled());
    server.ClearRoutes(); // every service answers 404
    // Counts the calls, because the checks inside the callback would pass unnoticed if no message
    // were shown.
    int seen = 0;
    ui.whileShown = [&](const kvtest::ShownMessage& message) {
        ++seen;
        EXPECT_NE(message.text.find(L"No search site could be reached:"), std::wstring::npos);
        EXPECT_EQ(page->GetResultList()->topLevelItemCount(), 0);
        EXPECT_FALSE(page->GetAllButton()->isEnabled());
        EXPECT_FALSE(page->GetShowButton()->isEnabled());
        EXPECT_FALSE(page->GetWaypointButton()->isEnabled());
    };
    Search(QStringLiteral("Bonn"));
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(page->GetAllButton()->isEnabled());
}

TEST_F(GeoSearchPage, ColumnsKeepTheirWidthsWhenThePaneWidens)
{
    // The name fits its texts after a search.
    searchtest::ExpectColumnsKeepTheirWidths(*page, *bar, {1}, [this] { Search(QStringLiteral("B")); });
}

TEST_F(GeoSearchPage, ButtonsCarryTheirToolTips)
{
    searchtest::ExpectToolTips(*page, {}, {page->GetQueryField(), page->GetResultList()});
    // The ids of the page's other controls have none.
    for (const int id : {1068, 1069, 1020, 1073})
        EXPECT_TRUE(CDlgGeoSearch::ToolTipText(id).empty()) << id;
}

TEST_F(GeoSearchPage, QueryAndPageSurviveARestart)
{
    Search(QStringLiteral("Bonn am Rhein"));
    // Stop writes the profile to the ini file and Start reads it into new objects, so the query
    // can come back only through that file.
    Stop();
    Start();
    EXPECT_EQ(page->GetQueryField()->text(), QStringLiteral("Bonn am Rhein"));
    EXPECT_EQ(bar->GetSheet()->GetPageCount(), 2);
    EXPECT_EQ(CDlgGeoSearch::ToolTipText(1070), L"Show focused result in map");
    EXPECT_TRUE(CDlgGeoSearch::ToolTipText(1).empty());
}

} // namespace
