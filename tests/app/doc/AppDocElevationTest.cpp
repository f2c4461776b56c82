// Elevations from the document's sources, cleared and smoothed, each change
// one undo step.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"
#include "support/raster/format/SheetFixtures.h"

#include "app/core/CmdElevation.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "raster/dem/Top50dgm.h"
#include "raster/format/Top50Header.h"
#include "services/elevation/ElevationSources.h"
#include "services/elevation/SeaLevelSource.h"
#include "services/http/GeoServerBase.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kvtest;
using Reply = LocalWebServer::Reply;

namespace {

// A source that answers the latitudes it knows (elevation = latitude × 10)
// and counts the questions.
struct SourceScript {
    // Handed out through GetDisplayName, so it also heads the progress texts, as in "Second\n6 of
    // 10, invalid: 4".
    std::wstring name;
    bool offline = false;
    // Looked up by exact equality. That works because the tests use whole-number latitudes, which
    // a double holds exactly; a computed latitude such as 0.1 * 30 could miss.
    std::set<double> answers;
    // May be null when nobody counts. It is a pointer because the script is copied into a map, a
    // closure and each source made from it, and the copies have to share one counter.
    int* calls = nullptr;
};

// Answers from its script instead of a file or a web service, so a test decides which points fail.
// The document may make it anew whenever its sources are rebuilt; what has to outlive one instance
// is kept outside, behind the script's pointer.
class FakeSource : public GeoElevServer {
public:
    explicit FakeSource(SourceScript script) : m_script(std::move(script)) {}
    bool IsOffline() const override { return m_script.offline; }
    const wchar_t* GetDisplayName() const override { return m_script.name.c_str(); }
    bool GetElevation(double& elevation, double latitude, double) override
    {
        // Counted before the lookup, so a question without an answer counts too.
        if (m_script.calls != nullptr)
            ++*m_script.calls;
        // On a miss the caller's elevation is left untouched and only the return value tells. The
        // document can then pass the point on to the next source.
        if (m_script.answers.count(latitude) == 0)
            return false;
        elevation = latitude * 10.0;
        return true;
    }
    double GetGridSpacing() const override { return 0.001; }
    bool IsAvailable() override { return true; }

private:
    SourceScript m_script;
};

class ElevationTest : public DocTest {
protected:
    ProjectContent& Project() { return doc->GetProject(); }

    // The sources by number, enabled in the order given; no smoothing after
    // a download unless asked.
    void UseSources(const std::vector<std::pair<int, SourceScript>>& sources, bool smoothDownload = false)
    {
        AppSettings settings = doc->GetSettings();
        settings.ElevSmoothDownload = smoothDownload;
        // A settings word holds position * 2 plus 1 when the source is on. These even words switch
        // each source off first, at positions 20 and up, clear of the low positions handed out
        // below.
        for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
            settings.ElevSources[i] = static_cast<int>(20 + i) * 2; // disabled
        std::map<int, SourceScript> scripts;
        int position = 0;
        for (const auto& [number, script] : sources) {
            // The first source listed gets 0 * 2 + 1 = 1, the second 1 * 2 + 1 = 3. The list order
            // thus becomes the asking order, whatever the source numbers are: {6, 4} asks 6 before
            // 4.
            settings.ElevSources[static_cast<std::size_t>(number)] = position++ * 2 + 1;
            scripts[number] = script;
        }
        doc->ApplySettings(settings);
        // The scripts are captured by value because the document keeps the factory and calls it
        // after this function has returned. A number without a script yields nullptr, meaning no
        // source.
        doc->SetElevationServerFactory([scripts](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
            auto found = scripts.find(args.source);
            if (found == scripts.end())
                return nullptr;
            return std::make_unique<FakeSource>(found->second);
        });
        // Drops the hints that the change of settings and sources may have sent, so that a later
        // Hints32 counts just what the test itself causes.
        view.received.clear();
    }

    // A route of n points at latitudes 1 .. n without elevation.
    Route* MakeRoute(int n)
    {
        // Point i is named after its index but lies at latitude i + 1, so FakeSource gives it (i +
        // 1) * 10: index 2 gets 30. The points are written directly and not through a command,
        // which leaves the undo list empty.
        std::vector<std::wstring> names;
        for (int i = 0; i < n; ++i)
            names.push_back(std::to_wstring(i));
        Route* route = AddRoute(Project(), L"R", names);
        for (int i = 0; i < n; ++i) {
            (*route)[static_cast<std::size_t>(i)]->lat = i + 1.0;
            (*route)[static_cast<std::size_t>(i)]->lon = 8.0;
        }
        return route;
    }

    // Both ends belong to the set: (1, 7) gives seven latitudes, which leaves three of a ten-point
    // route unanswered.
    static std::set<double> Latitudes(int from, int to)
    {
        std::set<double> set;
        for (int i = from; i <= to; ++i)
            set.insert(i);
        return set;
    }

    // Counts the PointsChanged hints since the view's list was last cleared. Hints with other
    // codes are passed over.
    int Hints32() const
    {
        int n = 0;
        for (const auto& r : view.received)
            n += r.code == HintCode::PointsChanged ? 1 : 0;
        return n;
    }
};

// The first source knows latitudes 1 to 6, the second 1 to 10. The result has to be complete
// without a message, and the second source may be asked just for the four points the first one
// left open.
TEST_F(ElevationTest, SourcesAnswerInTurnWithProgress)
{
    UseSources({{6, {L"First", false, Latitudes(1, 6)}}, {4, {L"Second", false, Latitudes(1, 10)}}});
    Route* route = MakeRoute(10);
    ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfRoute(route), IndexSet::FromRange(0, 10)));
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ((*route)[i]->elevation, (i + 1.0) * 10.0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.progressCaption, L"Obtain Elevation Data");
    // The last four texts belong to the second source. Each is written before its point is
    // answered: it starts at 6 valid and 4 invalid and ends at 9 and 1, so "10 of 10" is never
    // shown. Taking end() - 4 needs at least four recorded texts.
    const std::vector<std::wstring> second(ui.progressTexts.end() - 4, ui.progressTexts.end());
    EXPECT_EQ(second, (std::vector<std::wstring>{L"Second\n6 of 10, invalid: 4", L"Second\n7 of 10, invalid: 3",
                                                 L"Second\n8 of 10, invalid: 2", L"Second\n9 of 10, invalid: 1"}));
    // Opened and closed windows must balance, or the progress window would stay on the screen
    // after the download.
    EXPECT_EQ(ui.progressWindowsOpen, 0);
}

// Points left without an answer are no failure of the command: it returns true, keeps what it got
// and reports the rest in one message.
TEST_F(ElevationTest, MissingElevationsAreReported)
{
    struct Case {
        std::vector<std::pair<int, SourceScript>> sources;
        const wchar_t* message;
    };
    // Latitudes 8, 9 and 10 stay unanswered in both cases, hence 3 of 10. The advice to enable
    // more sources appears with one source in use and is dropped with two, even though the second
    // knows nothing.
    const Case cases[] = {
        {{{6, {L"One", false, Latitudes(1, 7)}}},
         L"Unable to obtain elevation for 3 of 10 points.\n\nConsider enabling additional data sources in "
         L"Preferences (Elevation)."},
        {{{6, {L"One", false, Latitudes(1, 7)}}, {4, {L"Two", false, {}}}},
         L"Unable to obtain elevation for 3 of 10 points."},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty document, so the route of the case before cannot mix in.
        // The route pointer is fetched anew for the same reason.
        doc->OnNewDocument();
        UseSources(c.sources);
        ui.messages.clear();
        Route* route = MakeRoute(10);
        ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfRoute(route), IndexSet::FromRange(0, 10)));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_FALSE((*route)[9]->HasElevation());
    }
}

// A cancelled download must leave no trace, not even for the points already answered. A finished
// one keeps its results in the command, so redo works without asking a source again.
TEST_F(ElevationTest, CancelChangesNothingAndRedoAsksNoSource)
{
    int calls = 0;
    UseSources({{6, {L"One", false, Latitudes(1, 10), &calls}}});
    Route* route = MakeRoute(10);
    (*route)[2]->elevation = 5.0;
    // Cancels after the third pump of the progress window, in the middle of the ten points. The
    // value 5.0 set before shows whether an old elevation survives.
    ui.cancelAfterPumps = 3;
    EXPECT_FALSE(doc->ObtainElevation(MetaItem::OfRoute(route), IndexSet::FromRange(0, 10)));
    EXPECT_EQ((*route)[2]->elevation, 5.0);
    EXPECT_FALSE((*route)[0]->HasElevation());
    EXPECT_EQ(Hints32(), 0);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_TRUE(ui.messages.empty());

    // A negative count switches the cancelling off again.
    ui.cancelAfterPumps = -1;
    ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfRoute(route), IndexSet::FromRange(0, 10)));
    // The counter still includes the questions of the cancelled run, so the test compares it
    // before and after the redo instead of expecting a fixed number.
    const int asked = calls;
    doc->OnEditUndo();
    EXPECT_EQ((*route)[2]->elevation, 5.0);
    doc->OnEditRedo();
    EXPECT_EQ(calls, asked);
    EXPECT_EQ((*route)[2]->elevation, 30.0);
}

TEST_F(ElevationTest, SourceListFollowsTheSettings)
{
    std::vector<int> made;
    // The offline flag is the test's own choice: number 0 and numbers from 5 up claim to be
    // offline, 1 to 4 do not. Each source is named after its number, which lets the display name
    // tell which one was made.
    doc->SetElevationServerFactory([&made](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
        made.push_back(args.source);
        return std::make_unique<FakeSource>(SourceScript{std::to_wstring(args.source), args.source == 0 || args.source >= 5, {}});
    });
    // The defaults: the Top50 model, then Open-Elevation.
    ASSERT_EQ(doc->GetElevationSources().size(), 2u);
    EXPECT_STREQ(doc->GetElevationSources()[0]->GetDisplayName(), L"0");
    EXPECT_STREQ(doc->GetElevationSources()[1]->GetDisplayName(), L"6");
    EXPECT_EQ(doc->FindOfflineElevationModel(), doc->GetElevationSources()[0].get());

    // Web services only: no offline source.
    AppSettings settings = doc->GetSettings();
    // Clearing the lowest bit switches a source off and keeps its position in the remaining bits.
    settings.ElevSources[0] &= ~1;
    settings.ElevSources[6] &= ~1;
    // Position 3, switched on: the word is 7. Source 4 is now the one source left, and it is not
    // offline.
    settings.ElevSources[4] = 3 * 2 + 1;
    doc->ApplySettings(settings);
    // The argument asks for offline sources alone when true. With false any enabled source will
    // do.
    EXPECT_TRUE(doc->HasElevationSource(false));
    EXPECT_FALSE(doc->HasElevationSource(true));
    EXPECT_EQ(doc->FindOfflineElevationModel(), nullptr);

    // Two at one position: the lower number stays.
    settings.ElevSources[2] = 3 * 2 + 1;
    doc->ApplySettings(settings);
    ASSERT_EQ(doc->GetElevationSources().size(), 1u);
    EXPECT_STREQ(doc->GetElevationSources()[0]->GetDisplayName(), L"2");
}

TEST_F(ElevationTest, TheProgramsTableAndOneAddedRowAreAskedInTheUsersOrder)
{
    // The program's table with one source added as one row; its order word
    // comes from the test instead of a stored key.
    std::vector<ElevationSourceEntry> table(ElevationSourceTable().begin(), ElevationSourceTable().end());
    table.push_back({L"ElevSeaLevel", L"Sea level (test)", false, ElevationData::Web, SeaLevelSource::Make});
    std::vector<ElevationSourceRow> rows = ElevationSourceRows(table);
    int seaWord = 0;
    // The word is read through a reference whenever the document builds its sources, so setting
    // seaWord between cases moves the added source without a settings key of its own.
    rows.back().word = [&seaWord](const AppSettings&) { return seaWord; };
    doc->SetElevationSources(std::move(rows));

    const std::wstring openElevation = L"Open-Elevation (open-elevation.com)";
    const std::wstring usgs = L"U.S. Geological Survey (usgs.gov, 3DEP 10m) - US area";
    // The list is compared by the display name of the source itself, which differs from the label
    // "Sea level (test)" given to its row in the table.
    const std::wstring sea = L"Sea level";
    struct Case {
        const char* name;
        int seaWord;
        std::function<void(AppSettings&)> change;
        std::vector<std::wstring> asked;
    };
    const auto keep = [](AppSettings&) {};
    // The words decode as position * 2 + 1: seaWord 0 is off, 1 is position 0 and 41 is position
    // 20, behind the defaults.
    const Case cases[] = {
        // By default the Top50 model (no folder set: not made), then Open-Elevation.
        {"added source off", 0, keep, {openElevation}},
        {"added source first", 1, keep, {sea, openElevation}},
        {"added source last", 41, keep, {openElevation, sea}},
        // The stored words are read under the keys of their rows.
        {"stored words moved", 2 * 2 + 1,
         [](AppSettings& s) {
             s.ElevSources = AppSettings::DefaultElevSources();
             s.ElevSources[6] = 7 * 2 + 1;
             s.ElevSources[4] = 1 * 2 + 1;
         },
         {usgs, sea, openElevation}},
        {"at one position the earlier row", 1 * 2 + 1,
         [](AppSettings& s) {
             s.ElevSources = AppSettings::DefaultElevSources();
             s.ElevSources[6] &= ~1;
             s.ElevSources[4] = 1 * 2 + 1;
         },
         {usgs}},
    };
    for (const Case& c : cases) {
        AppSettings settings = doc->GetSettings();
        c.change(settings);
        doc->ApplySettings(settings);
        seaWord = c.seaWord;
        // seaWord is no part of the settings, so the document cannot notice its change. The
        // rebuild has to come after the assignment to read the new word.
        doc->RebuildElevationModels();
        std::vector<std::wstring> asked;
        for (const auto& source : doc->GetElevationSources())
            asked.emplace_back(source->GetDisplayName());
        EXPECT_EQ(asked, c.asked) << c.name;
    }
    // The added source answers like any local one.
    seaWord = 1;
    doc->RebuildElevationModels();
    // Started at 99 because the expected answer is 0: a source that returned true without writing
    // a value would be noticed.
    double elevation = 99;
    EXPECT_TRUE(doc->GetElevation(elevation, 47.0, 8.0, true));
    EXPECT_EQ(elevation, 0.0);
}

// The web sources the document makes take every request option from the
// settings: a lookup goes through the settings' proxy with its account,
// trusts the settings' certificate file and no other, and waits the
// settings' time-out (bounded).
TEST_F(ElevationTest, WebSourcesTakeProxyCertificateFileAndTimeOutFromTheSettings)
{
    const std::string answer = R"({"results":[{"latitude":47,"longitude":8,"elevation":417.5}]})";
    // A plain HTTP server plays the proxy and a second one with HTTPS the service. Each records
    // its requests, which shows the way a lookup took.
    LocalWebServer proxy;
    proxy.Route("/oe/*", Reply().Body(answer));
    LocalWebServer secure(LocalWebServer::Https);
    secure.Route("/oe/*", Reply().Body(answer));
    // Widens byte by byte, which is right for the plain ASCII texts used here but not for UTF-8 in
    // general.
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    doc->SetElevationSources(ElevationSourceRows());

    struct Case {
        const char* what;
        bool viaProxy;
        bool trustsServer;
        int timeoutSetting;
        std::uint32_t timeout;
    };
    // A time-out of 7 or 1 is taken as it is, while 0 and 600 both end at MaxElevLookupSecs: zero
    // does not mean waiting forever. The third case has neither proxy nor certificate file, so its
    // lookup has to fail.
    const Case cases[] = {
        {"over the proxy", true, false, 7, 7},
        {"trusting the certificate file", false, true, 0, MaxElevLookupSecs},
        {"without the certificate file", false, false, 600, MaxElevLookupSecs},
        {"a short time-out", false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        proxy.ClearRequests();
        secure.ClearRequests();
        AppSettings settings = doc->GetSettings();
        for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
            settings.ElevSources[i] = static_cast<int>(20 + i) * 2; // off
        settings.ElevSources[6] = 0 * 2 + 1;                         // Open-Elevation alone
        settings.ElevTimeoutSecs = c.timeoutSetting;
        settings.ProxyHost = c.viaProxy ? wide(proxy.HostPort()) : L"";
        settings.ProxyUser = L"user";
        settings.ProxyPass = L"pass";
        // Names under .invalid never resolve, so in the proxy case an answer can have come only
        // through the proxy. The other cases go straight to the HTTPS server.
        settings.OpenElevationBaseUrl = c.viaProxy ? L"http://elevation.invalid/oe/" : wide(secure.BaseUrl() + "oe/");
        settings.CaBundle = c.trustsServer ? wide(LocalWebServer::CertificatePath()) : L"";
        doc->ApplySettings(settings);

        ASSERT_EQ(doc->GetElevationSources().size(), 1u);
        // The time-out is not part of the general source interface, so the test needs the web
        // client's base class to read it.
        const auto* client = dynamic_cast<const GeoServerBase*>(doc->GetElevationSources()[0].get());
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->GetTimeout(), c.timeout);
        double elevation = 0;
        const bool answered = doc->GetElevation(elevation, 47.0, 8.0, false);
        // Without the certificate file the server's certificate is refused and the lookup fails;
        // the elevation then keeps its starting value 0.
        EXPECT_EQ(answered, c.viaProxy || c.trustsServer);
        EXPECT_EQ(elevation, answered ? 417.5 : 0.0);
        if (c.viaProxy) {
            const auto requests = proxy.Requests();
            // Exactly one request means that the account was sent along at once, without waiting
            // for the proxy to demand it.
            ASSERT_EQ(requests.size(), 1u);
            // rfind with start position 0 tests for a prefix. A client talking to a proxy sends
            // the full address as the target, not just the path.
            EXPECT_EQ(requests[0].target.rfind("http://elevation.invalid/oe/api/v1/lookup?", 0), 0u)
                << requests[0].target;
            EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
        } else {
            EXPECT_TRUE(proxy.Requests().empty());
            // A refused certificate ends the connection before any HTTP request is sent, so the
            // server has recorded none.
            EXPECT_EQ(secure.Requests().size(), c.trustsServer ? 1u : 0u);
        }
    }
}

TEST_F(ElevationTest, Top50ModelComesFromTheRasterMapFolder)
{
    std::function<Top50dgm*()> model;
    // The factory makes no source at all; it just keeps the function through which source 0
    // reaches the model. Calling that function later shows the model as it stands after each
    // change of settings.
    doc->SetElevationServerFactory([&model](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
        if (args.source == 0)
            model = args.top50;
        return nullptr;
    });
    // Setting the factory builds the sources at once, so the function is already there before any
    // settings are applied.
    ASSERT_TRUE(model);
    AppSettings settings = doc->GetSettings();
    settings.Top50Dir.clear();
    doc->ApplySettings(settings);
    EXPECT_EQ(model(), nullptr);

    // A folder with an elevation sheet and a map sheet: the model takes the
    // first and answers from it.
    kvtest::TempFolder folder("kv-doc-dem");
    raster::CopySheet(folder, "dem", "dem");
    raster::CopySheet(folder, "map8", "map");
    settings.Top50Dir = PathToWide(folder.Path());
    doc->ApplySettings(settings);
    ASSERT_NE(model(), nullptr);
    // Two sheets lie in the folder, but the map sheet holds no elevations and is not counted.
    EXPECT_EQ(model()->GetSheetCount(), 1u);
    Top50Header header;
    ASSERT_TRUE(header.Load(PathToWide(folder.Path("dem.mph"))));
    double lat, lon, h;
    // PixelToGeo gives longitude before latitude, GetElevation takes latitude first. Going through
    // the sheet's own header finds a place inside the sheet without fixed coordinates in the test.
    ASSERT_TRUE(header.PixelToGeo(2, 3, lon, lat, false));
    ASSERT_TRUE(model()->GetElevation(lat, lon, h));
    EXPECT_NEAR(h, -42, 1e-6);

    // Clearing the folder must also drop the sheets already loaded: the function yields null again
    // and the document's own model is empty.
    settings.Top50Dir.clear();
    doc->ApplySettings(settings);
    EXPECT_EQ(model(), nullptr);
    EXPECT_EQ(doc->GetTop50Model().GetSheetCount(), 0u);
}

TEST_F(ElevationTest, ClearChosenPointsOrSegments)
{
    Route* route = MakeRoute(5);
    // Index 2 has no elevation from the start, so the comparison after undo also shows that a gap
    // stays a gap.
    const double before[] = {100.0, 200.0, NoValue, 400.0, 500.0};
    for (std::size_t i = 0; i < 5; ++i)
        (*route)[i]->elevation = before[i];
    (*route)[3]->elevation = 400.0;
    ASSERT_TRUE(doc->ClearElevation(MetaItem::OfRoute(route), {1, 3}));
    EXPECT_EQ((*route)[0]->elevation, 100.0);
    EXPECT_FALSE((*route)[1]->HasElevation());
    EXPECT_FALSE((*route)[3]->HasElevation());
    EXPECT_EQ(UndoName(), L"Clear Elevation Data");
    EXPECT_EQ(Hints32(), 1);
    // The hint names just the chosen points, so a view need not refresh the rest of the route.
    EXPECT_EQ(view.received.back().children, (IndexSet{1, 3}));
    doc->OnEditUndo();
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ((*route)[i]->elevation, before[i]) << i;
    doc->OnEditRedo();
    EXPECT_FALSE((*route)[1]->HasElevation());

    Track* track = AddTrack(Project(), L"T", {{L"a", L"b"}, {L"c", L"d"}});
    for (TrkSeg* segment : *track)
        for (Waypoint* p : *segment)
            p->elevation = 7.0;
    // For a track the indices mean segments, not points: {1} clears both points of the second
    // segment and leaves the first alone.
    ASSERT_TRUE(doc->ClearElevation(MetaItem::OfTrack(track), {1}));
    EXPECT_EQ((*(*track)[0])[1]->elevation, 7.0);
    EXPECT_FALSE((*(*track)[1])[0]->HasElevation());
    EXPECT_FALSE((*(*track)[1])[1]->HasElevation());
}

// The points of the chosen segments are asked in one request, in order.
TEST_F(ElevationTest, TrackSegmentsObtainedInOneRequest)
{
    UseSources({{6, {L"One", false, Latitudes(1, 9)}}});
    Track* track = AddTrack(Project(), L"T", {{L"a", L"b"}, {L"c"}, {L"d", L"e"}});
    double lat = 1.0;
    for (TrkSeg* segment : *track)
        for (Waypoint* p : *segment) {
            p->lat = lat;
            // The latitude runs on over all segments, the one not chosen included: a and b are at
            // 1 and 2, c at 3, d and e at 4 and 5. The chosen segments therefore get 10, 20 and
            // 40, 50.
            lat += 1.0;
            p->elevation = -1.0;
        }
    ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfTrack(track), {0, 2}));
    EXPECT_EQ(ui.progressWindowsOpened, 1);
    EXPECT_EQ((*(*track)[0])[0]->elevation, 10.0);
    EXPECT_EQ((*(*track)[0])[1]->elevation, 20.0);
    // The middle segment keeps its -1, which shows that joining segments 0 and 2 into one request
    // does not shift answers onto the points between them.
    EXPECT_EQ((*(*track)[1])[0]->elevation, -1.0);
    EXPECT_EQ((*(*track)[2])[0]->elevation, 40.0);
    EXPECT_EQ((*(*track)[2])[1]->elevation, 50.0);
}

TEST_F(ElevationTest, SmoothingRadiusInput)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* message; // empty: accepted
        std::size_t steps;
    };
    // Radius 0 is accepted but changes nothing and adds no undo step. Leading blanks and exponents
    // are read, so " 1e2" means 100; text after the number, as in "5m", is refused.
    const Case cases[] = {
        {L"0", L"", 0},
        {L"250", L"", 1},
        {L" 1e2", L"", 1},
        {L"-1", L"The radius must not be a negative number.", 0},
        {L"", L"Invalid number.", 0},
        {L"5m", L"Invalid number.", 0},
    };
    for (const Case& c : cases) {
        doc->OnNewDocument();
        Route* route = MakeRoute(5);
        for (std::size_t i = 0; i < 5; ++i)
            (*route)[i]->elevation = i % 2 == 0 ? 100.0 : 200.0;
        ui.inputs.clear();
        ui.inputMessages.clear();
        ui.inputAnswers = {c.text, nullptr};
        view.received.clear();
        // Only some points chosen: the whole route is smoothed and reported.
        doc->SmoothElevation({{MetaItem::OfRoute(route), {1}}});
        ASSERT_EQ(ui.inputs.size(), 1u);
        EXPECT_EQ(ui.inputs[0].caption, L"Smooth Elevation Data");
        EXPECT_EQ(ui.inputs[0].prompt, L"Please insert the smoothing radius in meter (recommended: 100)");
        EXPECT_EQ(ui.inputs[0].defaultValue, L"100");
        EXPECT_EQ(ui.inputs[0].section, L"Appearance\\DlgSmoothElevation");
        EXPECT_EQ(UndoCount(), c.steps) << Narrow(c.text);
        if (*c.message != L'\0') {
            ASSERT_EQ(ui.inputMessages.size(), 1u);
            EXPECT_EQ(ui.inputMessages[0], c.message);
        } else if (c.steps == 1) {
            ASSERT_EQ(Hints32(), 1);
            // The hint covers all five points although just index 1 was chosen, because smoothing
            // a point draws on its neighbours along the way.
            EXPECT_EQ(view.received.back().children, IndexSet::FromRange(0, 5));
            EXPECT_NE((*route)[0]->elevation, 100.0);
        }
    }
}

// After a download whole ways are smoothed; waypoints and partial choices not.
TEST_F(ElevationTest, DownloadSmoothsWholeWaysOnly)
{
    UseSources({{6, {L"One", false, Latitudes(1, 9)}}}, true);
    AddPoints(Project().waypoints, {L"w1", L"w2", L"w3"});
    for (std::size_t i = 0; i < 3; ++i)
        Project().waypoints[i]->lat = i + 1.0;
    Route* route = MakeRoute(5);
    for (std::size_t i = 0; i < 5; ++i)
        (*route)[i]->lon = 8.0 + 0.0001 * i; // a short, steep route: smoothing changes it
    for (std::size_t i = 0; i < 5; ++i)
        (*route)[i]->lat = 1.0 + static_cast<double>(i);
    ASSERT_TRUE(doc->ObtainElevationMulti({{MetaItem::WaypointList(&Project().waypoints), {0, 1, 2}},
                                           {MetaItem::OfRoute(route), {0, 1, 2, 3, 4}}}));
    // Latitude 2 gives exactly 20. The whole waypoint list was chosen, yet a list has no path
    // along which to smooth.
    EXPECT_EQ(Project().waypoints[1]->elevation, 20.0); // not smoothed
    // The newest undo entry still bears the download's name, so the smoothing that followed did
    // not add an entry of its own.
    EXPECT_EQ(UndoName(), L"Obtain Elevation Data");
    // Three hints: the waypoints, the route, the route again after smoothing.
    EXPECT_EQ(Hints32(), 3);

    view.received.clear();
    ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfRoute(route), {0, 1}));
    EXPECT_EQ(Hints32(), 1); // part of a route: not smoothed

    AppSettings settings = doc->GetSettings();
    settings.ElevSmoothDownload = false;
    doc->ApplySettings(settings);
    // Cleared after ApplySettings, so hints from the change of settings are not counted. The whole
    // route is chosen again, which leaves the switched-off setting as the reason for the single
    // hint.
    view.received.clear();
    ASSERT_TRUE(doc->ObtainElevation(MetaItem::OfRoute(route), IndexSet::FromRange(0, 5)));
    EXPECT_EQ(Hints32(), 1);
}

// Each Do and Undo of a command says once what changed; without a view it
// says nothing.
TEST(ElevationCommands, HintsOnlyWithAView)
{
    ProjectContent project;
    Route* route = AddRoute(project, L"R", {L"a", L"b"});
    HintRecorder recorder;
    // The commands are run directly, without a document or an undo list, so each hint comes from
    // the command itself.
    CmdClearElevation withView(L"Clear", &recorder, MetaItem::OfRoute(route), {0});
    ASSERT_TRUE(withView.Do());
    ASSERT_TRUE(withView.Undo());
    // One hint for Do and an equal one for Undo. Take also empties the recorder, so the check at
    // the end sees just what came after this point.
    EXPECT_EQ(recorder.Take(), "32 M 32 M");
    CmdClearElevation without(L"Clear", nullptr, MetaItem::OfRoute(route), {0});
    ASSERT_TRUE(without.Do());
    // Not a way or list: fails.
    CmdClearElevation wrong(L"Clear", &recorder, MetaItem::Project(&project), {0});
    EXPECT_FALSE(wrong.Do());
    // Covers both commands above: the one without a view had nobody to tell, and the failed one
    // must not announce a change that did not happen.
    EXPECT_EQ(recorder.Take(), "");
}

} // namespace
