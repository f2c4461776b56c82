/*
 * Tests three place-search clients from both ends: the URL and headers they send, and the places
 * they read from XML. ReadReply is fed XML directly where only the parsing matters; elsewhere
 * Search runs against a LocalWebServer, whose recorded requests also show how often a client
 * asked. The server is made before the client, which takes the server's address as its base URL.
 * Search returns a raw pointer that the caller owns, hence the Result wrapper. Null means the
 * search gave no usable answer, whereas GeoNames and Nominatim report a valid reply without places
 * as a result with a count of 0.
 */
#include "services/places/GeoNamesOrg.h"
#include "services/places/GoogleMapsGeocoding.h"
#include "services/places/NominatimGeocoding.h"

#include "geo/base/ProgramInfo.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Reply = LocalWebServer::Reply;

namespace {

// Widens byte by byte without decoding UTF-8; enough for the server's ASCII base URL, while
// queries with other letters are written as wide literals.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

using Result = std::unique_ptr<GeoNameServer::SearchResult>;

// Compares whole URLs, so a change in the order of the keys fails as much as a missing one.
TEST(GeoNamesOrg, SendsTheKeysInOrder)
{
    GeoNamesOrg service(L"my user", L"http://h/");
    // A null or empty feature code or country and a row number of 0 leave their key out of the
    // URL. Text is sent as percent-encoded UTF-8 with lower-case hex digits: the a with tilde,
    // U+00E3, is the bytes C3 A3 and becomes %c3%a3, and a space becomes %20.
    const struct {
        const wchar_t* query;
        const wchar_t* fcode;
        const wchar_t* country;
        unsigned maxRows;
        unsigned startRow;
        const char* url;
    } rows[] = {
        {L"S\u00e3o Paulo", nullptr, nullptr, 10, 20,
         "http://h/search?username=my%20user&q=S%c3%a3o%20Paulo&maxRows=10&startRow=20&style=LONG"},
        {L"Bonn", L"PPL", L"DE", 0, 0, "http://h/search?username=my%20user&q=Bonn&fcode=PPL&country=DE&style=LONG"},
        {L"Bonn", L"", L"", 0, 5, "http://h/search?username=my%20user&q=Bonn&startRow=5&style=LONG"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(service.BuildSearchUrl(row.query, row.fcode, row.country, row.maxRows, row.startRow), row.url);
}

TEST(GeoNamesOrg, ReadsPlacesFromTheServer)
{
    LocalWebServer server;
    // Of the four places two are kept: the second has a latitude that is no number and the third
    // an empty name. A bad entry is skipped without failing the whole reply, so index 1 of the
    // result is the fourth entry.
    const std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<geonames style=\"LONG\">\n"
        "<totalResultsCount>3</totalResultsCount>\n"
        "<geoname><toponymName>S\xc3\xa3o Paulo</toponymName><name>S\xc3\xa3o Paulo</name>"
        "<lat>-23.5475</lat><lng>-46.63611</lng><geonameId>3448439</geonameId><countryCode>BR</countryCode>"
        "<countryName>Brasil &amp; Co</countryName><fcl>P</fcl><fcode>PPLA</fcode>"
        "<fcodeName>seat of a first-order administrative division</fcodeName></geoname>\n"
        "<geoname><name>No position</name><lat>x</lat><lng>1</lng></geoname>\n"
        "<geoname><name></name><lat>1</lat><lng>1</lng></geoname>\n"
        "<geoname><name>Z\xc3\xbcrich</name><lat>47.36667</lat><lng>8.55</lng></geoname>\n"
        "</geonames>\n";
    // The pattern leaves the query open; the exact target is compared further down. The body comes
    // in chunks, so the client has to join them before it can parse.
    server.Route("/search?*", Reply().Body(reply).Chunks(1, 0));
    GeoNamesOrg service(L"u", Wide(server.BaseUrl()));
    Result result(service.Search(L"S\u00e3o Paulo", nullptr, nullptr, 10, 20));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetCount(), 2u);
    const GeoNameServer::Location* first = result->At(0);
    EXPECT_EQ(first->GetName(), L"S\u00e3o Paulo");
    // Compared exactly, not within a tolerance: the text must be read to the same double as the
    // literal here.
    EXPECT_EQ(first->GetLatitude(), -23.5475);
    EXPECT_EQ(first->GetLongitude(), -46.63611);
    std::wstring text;
    EXPECT_TRUE(first->GetCountryName(text));
    EXPECT_EQ(text, L"Brasil & Co");
    EXPECT_TRUE(first->GetCountryCode(text));
    EXPECT_EQ(text, L"BR");
    EXPECT_TRUE(first->GetFeatureCode(text));
    EXPECT_EQ(text, L"PPLA");
    EXPECT_TRUE(first->GetFeatureClass(text));
    EXPECT_EQ(text, L"P");
    EXPECT_TRUE(first->GetFeatureText(text));
    EXPECT_EQ(text, L"seat of a first-order administrative division");
    EXPECT_EQ(result->At(1)->GetName(), L"Z\u00fcrich");
    // The last entry has no countryName element, and the getter reports that by returning false.
    EXPECT_FALSE(result->At(1)->GetCountryName(text));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/search?username=u&q=S%c3%a3o%20Paulo&maxRows=10&startRow=20&style=LONG");
    // Test() sends a search of its own, so it has to come after the request count is checked.
    EXPECT_TRUE(service.Test());
}

TEST(GeoNamesOrg, EmptyAndBrokenReplies)
{
    // The root element decides: geonames without entries is an empty result, while another root,
    // malformed XML or an empty body gives null.
    auto empty = GeoNamesOrg::ReadReply("<geonames><totalResultsCount>0</totalResultsCount></geonames>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0u);
    EXPECT_EQ(GeoNamesOrg::ReadReply("<html><body>error</body></html>"), nullptr);
    EXPECT_EQ(GeoNamesOrg::ReadReply("not xml <<"), nullptr);
    EXPECT_EQ(GeoNamesOrg::ReadReply(""), nullptr);
    // Numbers the scanner takes that are no coordinates.
    auto notFinite = GeoNamesOrg::ReadReply("<geonames>"
                                            "<geoname><name>A</name><lat>inf</lat><lng>1</lng></geoname>"
                                            "<geoname><name>B</name><lat>1</lat><lng>-Infinity</lng></geoname>"
                                            "<geoname><name>C</name><lat>nan</lat><lng>1</lng></geoname>"
                                            "<geoname><name>D</name><lat>2.5</lat><lng>1</lng></geoname>"
                                            "</geonames>");
    ASSERT_NE(notFinite, nullptr);
    // A and C fail by their latitude and B by its longitude, so both coordinates are checked.
    ASSERT_EQ(notFinite->GetCount(), 1u);
    EXPECT_EQ(notFinite->At(0)->GetName(), L"D");

    LocalWebServer server;
    server.Route("*", Reply().Body("<geonames></geonames>"));
    GeoNamesOrg service(L"u", Wide(server.BaseUrl()));
    // The route would answer with a valid empty list, so null here comes from the query being
    // empty or null, before a request is sent.
    EXPECT_EQ(Result(service.Search(L"", nullptr, nullptr, 0, 0)), nullptr);
    EXPECT_EQ(Result(service.Search(nullptr, nullptr, nullptr, 0, 0)), nullptr);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(service.Test()); // works, finds nothing
    // Clearing the routes keeps the recorded requests: the 2 expected below are the one from
    // Test() and the one from the search answered with 429.
    server.ClearRoutes();
    server.Route("*", Reply().Status(429));
    EXPECT_EQ(Result(service.Search(L"Berlin", nullptr, nullptr, 0, 0)), nullptr);
    EXPECT_EQ(server.Requests().size(), 2u); // one each: no repeat on 429
}

// Wraps a status and optional result elements in a geocoding reply. Both are inserted without
// escaping, so the caller must pass well-formed XML.
std::string GoogleReply(const std::string& status, const std::string& results = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GeocodeResponse><status>" + status + "</status>" + results
           + "</GeocodeResponse>";
}

TEST(GoogleMapsGeocoding, ReadsResultsAndCountries)
{
    // The first result lists the state before the country, so the country must be found by its
    // type "country", not by position; its long_name becomes the name and its short_name the code.
    // The second has no longitude and is dropped. The third has no address components, so its
    // country getter returns false.
    const std::string results =
        "<result><type>locality</type><formatted_address>M\xc3\xbcnchen, Germany</formatted_address>"
        "<address_component><long_name>Bayern</long_name><short_name>BY</short_name>"
        "<type>administrative_area_level_1</type><type>political</type></address_component>"
        "<address_component><long_name>Deutschland</long_name><short_name>DE</short_name>"
        "<type>country</type><type>political</type></address_component>"
        "<geometry><location><lat>48.1351253</lat><lng>11.5819806</lng></location></geometry></result>"
        "<result><formatted_address>Nowhere</formatted_address><geometry><location><lat>1</lat></location>"
        "</geometry></result>"
        "<result><formatted_address>Sea</formatted_address>"
        "<geometry><location><lat>1.5</lat><lng>2.5</lng></location></geometry></result>";
    // Starts as something other than StatusOk, so the check below shows that ReadReply wrote it.
    GoogleMapsGeocoding::Status status = GoogleMapsGeocoding::StatusOther;
    auto result = GoogleMapsGeocoding::ReadReply(GoogleReply("OK", results), status);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(status, GoogleMapsGeocoding::StatusOk);
    ASSERT_EQ(result->GetCount(), 2u);
    EXPECT_EQ(result->At(0)->GetName(), L"M\u00fcnchen, Germany");
    EXPECT_EQ(result->At(0)->GetLatitude(), 48.1351253);
    std::wstring text;
    EXPECT_TRUE(result->At(0)->GetCountryName(text));
    EXPECT_EQ(text, L"Deutschland");
    EXPECT_TRUE(result->At(0)->GetCountryCode(text));
    EXPECT_EQ(text, L"DE");
    EXPECT_FALSE(result->At(1)->GetCountryName(text));
    EXPECT_FALSE(result->At(1)->GetFeatureText(text));

    // ZERO_RESULTS gives null as well, unlike an empty GeoNames list, so only the status tells
    // "nothing found" from a refusal. UNKNOWN_ERROR and a foreign root element both end as
    // StatusOther.
    const struct {
        std::string reply;
        GoogleMapsGeocoding::Status status;
    } rows[] = {
        {GoogleReply("ZERO_RESULTS"), GoogleMapsGeocoding::StatusZeroResults},
        {GoogleReply("OVER_QUERY_LIMIT"), GoogleMapsGeocoding::StatusOverQueryLimit},
        {GoogleReply("REQUEST_DENIED"), GoogleMapsGeocoding::StatusRequestDenied},
        {GoogleReply("INVALID_REQUEST"), GoogleMapsGeocoding::StatusInvalidRequest},
        {GoogleReply("UNKNOWN_ERROR"), GoogleMapsGeocoding::StatusOther},
        {"<other/>", GoogleMapsGeocoding::StatusOther},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GoogleMapsGeocoding::ReadReply(row.reply, status), nullptr);
        EXPECT_EQ(status, row.status) << row.reply;
    }
}

TEST(GoogleMapsGeocoding, RepeatsOverQueryLimitOnlyWithoutKey)
{
    LocalWebServer server;
    server.Route("*", Reply().Body(GoogleReply("OVER_QUERY_LIMIT")));
    GoogleMapsGeocoding anonymous(L"", Wide(server.BaseUrl()));
    EXPECT_EQ(Result(anonymous.Search(L"Berlin", nullptr, nullptr, 0, 0)), nullptr);
    auto requests = server.Requests();
    // One search without a key makes three requests in all before it gives up on OVER_QUERY_LIMIT.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/maps/api/geocode/xml?address=Berlin&sensor=false");
    EXPECT_EQ(requests[0].Header("Accept-Language"), "de-de,de;q=0.8,en-us;q=0.5,en;q=0.3");
    EXPECT_EQ(requests[0].Header("Accept-Charset"), "ISO-8859-1,utf-8;q=0.7,*;q=0.7");
    EXPECT_EQ(requests[0].Header("User-Agent"), CommonUserAgent);

    // Empties the record so that the count for the client with a key starts from 0.
    server.ClearRequests();
    GoogleMapsGeocoding keyed(L"k&y", Wide(server.BaseUrl()));
    EXPECT_EQ(Result(keyed.Search(L"Berlin", nullptr, nullptr, 0, 0)), nullptr);
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The ampersand in the key is sent as %26; left bare, it would end the key parameter after
    // "k".
    EXPECT_EQ(requests[0].target, "/maps/api/geocode/xml?address=Berlin&sensor=false&output=xml&key=k%26y");

    // The public service is asked over HTTPS.
    EXPECT_EQ(GoogleMapsGeocoding(L"k").BuildSearchUrl(L"a").rfind("https://", 0), 0u);
}

TEST(NominatimGeocoding, NamesItselfAndReadsPlaces)
{
    LocalWebServer server;
    // Matches this one query exactly, so a search for another place gets a 404. Of the three
    // places only the middle one is kept: the first has no display_name and the last has "north"
    // as its latitude.
    server.Route("/search?q=K%c3%b6ln&format=xml",
                 Reply().Body("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<searchresults timestamp=\"x\">"
                              "<place place_id=\"1\" lat=\"50.9\" lon=\"6.95\" class=\"boundary\" type=\"administrative\"/>"
                              "<place display_name=\"K\xc3\xb6ln, NRW &amp; more\" lat=\"50.938361\" lon=\"6.959974\""
                              " class=\"boundary\" type=\"administrative\"/>"
                              "<place display_name=\"Bad\" lat=\"north\" lon=\"6.9\"/>"
                              "</searchresults>"));
    std::wstring client;
    GetClientIdentifier(client);
    NominatimGeocoding service(client, Wide(server.BaseUrl()));
    Result result(service.Search(L"K\u00f6ln", nullptr, nullptr, 0, 0));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetCount(), 1u);
    EXPECT_EQ(result->At(0)->GetName(), L"K\u00f6ln, NRW & more");
    EXPECT_EQ(result->At(0)->GetLongitude(), 6.959974);
    std::wstring text;
    EXPECT_TRUE(result->At(0)->GetFeatureClass(text));
    EXPECT_EQ(text, L"boundary");
    // The class attribute serves as both feature class and feature text, and the type attribute as
    // the feature code.
    EXPECT_TRUE(result->At(0)->GetFeatureText(text));
    EXPECT_EQ(text, L"boundary");
    EXPECT_TRUE(result->At(0)->GetFeatureCode(text));
    EXPECT_EQ(text, L"administrative");
    EXPECT_FALSE(result->At(0)->GetCountryCode(text));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The identifier given to the constructor goes out as the User-Agent in place of the common
    // one.
    EXPECT_EQ(requests[0].Header("User-Agent"), std::string(client.begin(), client.end()));
    EXPECT_NE(client.find(L'/'), std::wstring::npos);

    // An empty searchresults element is a result without places; a different root gives null.
    EXPECT_EQ(NominatimGeocoding::ReadReply("<searchresults/>")->GetCount(), 0u);
    EXPECT_EQ(NominatimGeocoding::ReadReply("<html/>"), nullptr);
    EXPECT_FALSE(service.Test()); // 404 for Berlin
}

} // namespace
