// The table of place-search services: its rows are the Online Search page's
// boxes in order, the Geo Search pane makes the clients of the enabled rows,
// and a service is added as one file and one row.
#include "services/places/PlaceSources.h"

#include "app/settings/AppSettings.h"
#include "services/places/EchoPlaceSource.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <vector>

using Reply = LocalWebServer::Reply;

TEST(PlaceSources, RowsAreTheSearchBoxesWithTheirCredentials)
{
    const std::span<const PlaceSourceEntry> table = PlaceSourceTable();
    ASSERT_EQ(table.size(), 3u);
    AppSettings settings;
    settings.SearchGeonamesUsername = L"mine";
    settings.SearchGoogleMapsKey = L"key";
    const struct {
        std::wstring_view key;
        bool AppSettings::*enabled;
        bool needsAccount;
        std::wstring credential;
    } rows[] = {
        {L"SearchNominatim", &AppSettings::SearchNominatim, false, L""},
        {L"SearchGeonames", &AppSettings::SearchGeonames, true, L"mine"},
        {L"SearchGoogleMaps", &AppSettings::SearchGoogleMaps, true, L"key"},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, rows[i].key) << i;
        EXPECT_EQ(table[i].enabled, rows[i].enabled) << i;
        EXPECT_EQ(table[i].needsAccount, rows[i].needsAccount) << i;
        EXPECT_EQ(table[i].credential(settings), rows[i].credential) << i;
    }
    // Without an account of the user's, GeoNames searches with the program's.
    settings.SearchGeonamesUsername.clear();
    EXPECT_EQ(table[1].credential(settings), settings.DefaultGeonamesUsername);
}

TEST(PlaceSources, AServiceAddedAsOneRowIsAskedAfterTheEnabledOnesWithTheRequestOptions)
{
    LocalWebServer server;
    server.Route("/search?*", Reply().Body("<geonames><geoname><name>Bonn</name><lat>50.7</lat><lng>7.1</lng>"
                                           "</geoname></geonames>"));
    server.Route("/echo?q=Bonn", Reply().Body("echoed"));
    std::vector<PlaceSourceEntry> table(PlaceSourceTable().begin(), PlaceSourceTable().end());
    // A test service has no box of its own: it follows the GeoNames box.
    table.push_back({L"SearchEcho", L"echo", false, &AppSettings::SearchGeonames,
                     [](const AppSettings&) { return std::wstring(); }, EchoPlaceSource::Make});

    AppSettings settings;
    settings.SearchNominatim = false;
    settings.SearchGeonames = true;
    settings.SearchGoogleMaps = false;
    const std::string base = server.BaseUrl();
    settings.GeonamesBaseUrl.assign(base.begin(), base.end());
    ServiceOptions options;
    options.userAgent = "kv-test/1";
    std::vector<PlaceSearchClient> clients = MakeEnabledPlaceClients(settings, options, table);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_STREQ(clients[0].requests->GetName(), L"geonames.org");
    EXPECT_STREQ(clients[1].requests->GetName(), L"echo");
    std::vector<std::wstring> found;
    for (PlaceSearchClient& client : clients) {
        std::unique_ptr<GeoNameServer::SearchResult> result(client.search->Search(L"Bonn", nullptr, nullptr, 0, 0));
        ASSERT_NE(result, nullptr) << client.requests->GetName();
        ASSERT_EQ(result->GetCount(), 1u);
        found.push_back(result->At(0)->GetName());
    }
    EXPECT_EQ(found, (std::vector<std::wstring>{L"Bonn", L"echoed"}));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests)
        EXPECT_EQ(request.Header("User-Agent"), "kv-test/1") << request.target;

    // The program's table alone: only GeoNames.
    EXPECT_EQ(MakeEnabledPlaceClients(settings, options).size(), 1u);
}
