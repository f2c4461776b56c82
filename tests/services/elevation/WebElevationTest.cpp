/*
 * Runs the web elevation sources against a server on the local machine, so replies are fixed and
 * no real service is asked. Some tests go the whole way from the factory or a constructor through
 * the HTTP request to the height, while the reply tests hand text straight to the static ReadReply
 * functions and need no server. The server logs what it receives, which lets the tests check how
 * often a source asks and with which target. A server used for several counted lookups needs
 * ClearRequests between them.
 */
#include "services/elevation/CreateGeoElevServer.h"
#include "services/elevation/GeoNamesOrgElev.h"
#include "services/elevation/OpenElevationCom.h"
#include "services/elevation/UsgsGovElev.h"

#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using Reply = LocalWebServer::Reply;

namespace {

// Widens byte by byte, which suffices for the ASCII base URLs used here.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

TEST(WebElevation, RequestsTheServicePaths)
{
    LocalWebServer server;
    server.Route("/srtm3?*", Reply().Body("1234\n"));
    server.Route("/astergdem?*", Reply().Body("-12"));
    server.Route("/v1/xml?*", Reply().Body("<result><value>0</value></result>"));
    server.Route("/api/v1/lookup?*",
                 Reply().Body(R"({"results":[{"latitude":47.5,"longitude":8.25,"elevation":417.5}]})"));

    GeoElevServerArgs args;
    // The space and the accented letter must reach the query percent-encoded as UTF-8: %20 and
    // %c3%a9.
    args.geonamesUser = L"a b\u00e9";
    args.geonamesBaseUrl = Wide(server.BaseUrl());
    args.usgsBaseUrl = Wide(server.BaseUrl());
    args.openElevationBaseUrl = Wide(server.BaseUrl());
    const struct {
        int source;
        // The exact request, with seven decimals per coordinate. The order differs by service:
        // USGS takes longitude as x before latitude as y, the others latitude first.
        std::string target;
        double elevation;
    } rows[] = {
        {1, "/srtm3?lat=47.5000000&lng=8.2500000&username=a%20b%c3%a9", 1234},
        {2, "/astergdem?lat=47.5000000&lng=8.2500000&username=a%20b%c3%a9", -12},
        {4, "/v1/xml?x=8.2500000&y=47.5000000&wkid=4326&units=Meters&includeDate=false", 0},
        {6, "/api/v1/lookup?locations=47.5000000,8.2500000", 417.5},
    };
    for (const auto& row : rows) {
        args.source = row.source;
        server.ClearRequests();
        auto source = CreateGeoElevServer(args);
        ASSERT_NE(source, nullptr);
        // A start value no row expects, so that the 0 m from USGS counts as written and not left
        // over.
        double elevation = 99999;
        EXPECT_TRUE(source->GetElevation(elevation, 47.5, 8.25)) << row.source;
        EXPECT_EQ(elevation, row.elevation) << row.source;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << row.source;
        EXPECT_EQ(requests[0].target, row.target);
    }
    // A missing service (404) gives no answer and is asked once.
    args.source = 3;
    server.ClearRequests();
    double elevation = 5;
    EXPECT_FALSE(CreateGeoElevServer(args)->GetElevation(elevation, 1, 2));
    // A failed lookup must leave the caller's value alone.
    EXPECT_EQ(elevation, 5);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(WebElevation, GeoNamesReplies)
{
    // Leading blanks and text after the number are accepted. -9999 and -32768 mean no data, while
    // -9998 is still a height. Number parsers such as strtod also take "inf" and "nan", so these
    // rows hold the reader to finite values.
    const struct {
        const char* reply;
        std::optional<double> elevation;
    } rows[] = {
        {"1234\n", 1234}, {"-12", -12}, {"  7.5 m", 7.5}, {"-9998", -9998}, {"-9999", {}}, {"-32768", {}},
        {"", {}},         {"error", {}}, {"<html>", {}}, {"inf", {}}, {"Infinity", {}}, {"nan", {}},
    };
    for (const auto& row : rows) {
        // No row expects 0.25, so finding it afterwards proves that a refused reply wrote nothing.
        double elevation = 0.25;
        EXPECT_EQ(GeoNamesOrgElev::ReadReply(row.reply, elevation), row.elevation.has_value()) << row.reply;
        EXPECT_EQ(elevation, row.elevation.value_or(0.25)) << row.reply;
    }
}

TEST(WebElevation, UsgsReplies)
{
    // The value must sit inside a complete result element: a bare value or a missing end tag is
    // refused. -1000000 means no data, while -999999 and 0 are heights.
    const struct {
        const char* reply;
        std::optional<double> elevation;
    } rows[] = {
        {"<result><value>0</value></result>", 0},
        {"<?xml version=\"1.0\"?><result><x>1</x><value>1523.25</value></result>", 1523.25},
        {"<result><value>-1000000</value></result>", {}},
        {"<result><value>-999999</value></result>", -999999},
        {"<result><other>5</other></result>", {}},
        {"<value>5</value>", {}},
        {"5", {}},
        {"<result><value>5</value>", {}},
        {"<result><value>inf</value></result>", {}},
        {"<result><value>nan</value></result>", {}},
    };
    for (const auto& row : rows) {
        double elevation = 0.25;
        EXPECT_EQ(UsgsGovElev::ReadReply(row.reply, elevation), row.elevation.has_value()) << row.reply;
        EXPECT_EQ(elevation, row.elevation.value_or(0.25)) << row.reply;
    }
}

TEST(WebElevation, OpenElevationReplies)
{
    // Blanks and line breaks between tokens do not matter, but the fields must be latitude,
    // longitude and elevation in that order with nothing after them. With several results the last
    // one wins: 10 then 20 gives 20. Text before the opening brace is refused, and so is a
    // malformed number such as 12.5.3.
    const struct {
        const char* reply;
        std::optional<double> elevation;
    } rows[] = {
        {R"({"results":[{"latitude":47.5,"longitude":8.25,"elevation":417}]})", 417},
        {"{ \"results\" : [\n  {\"latitude\": 47.5,\r\n \"longitude\":\t8.25, \"elevation\": -3.5 }\n ] }\n", -3.5},
        {R"({"results":[{"latitude":1,"longitude":2,"elevation":10},{"latitude":3,"longitude":4,"elevation":20}]})",
         20},
        {R"({"results":[{"latitude":47.5,"longitude":8.25,"elevation":417,"source":"x"}]})", {}},
        {R"({"results":[{"longitude":8.25,"latitude":47.5,"elevation":417}]})", {}},
        {R"({"results":[{"latitude":47.5,"longitude":8.25,"elevation":12.5.3}]})", {}},
        {R"({"results":[]})", {}},
        {R"(x{"results":[{"latitude":47.5,"longitude":8.25,"elevation":417}]})", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        double elevation = 0.25;
        EXPECT_EQ(OpenElevationCom::ReadReply(row.reply, elevation), row.elevation.has_value()) << row.reply;
        EXPECT_EQ(elevation, row.elevation.value_or(0.25)) << row.reply;
    }
}

TEST(WebElevation, OnlyOpenElevationBacksOffOn429)
{
    LocalWebServer server;
    // Every path gets 429, so neither source can succeed and only the number of attempts differs.
    server.Route("*", Reply().Status(429));
    GeoNamesOrgElev geonames(L"user", 0, Wide(server.BaseUrl()));
    double elevation = 0;
    EXPECT_FALSE(geonames.GetElevation(elevation, 1, 2));
    EXPECT_EQ(server.Requests().size(), 1u);

    server.ClearRequests();
    OpenElevationCom open(Wide(server.BaseUrl()));
    EXPECT_FALSE(open.GetElevation(elevation, 1, 2));
    // One first attempt and fifteen repeats. The pauses grow by 100 ms each, from 100 to 1500, so
    // this test takes about 12 seconds.
    EXPECT_EQ(server.Requests().size(), 16u);
}

TEST(WebElevation, IsAvailableAsksTheTestPosition)
{
    LocalWebServer server;
    // The patterns hold the test position itself; a request for another place would match no route
    // and get 404.
    server.Route("/v1/xml?x=-77.0506360&y=38.8892480&*", Reply().Body("<result><value>0</value></result>"));
    server.Route("/srtm3?lat=38.8892480&lng=-77.0506360&*", Reply().Body("12"));
    // A height of exactly 0 m counts as unavailable here, although GetElevation accepts it as an
    // answer.
    EXPECT_FALSE(UsgsGovElev(Wide(server.BaseUrl())).IsAvailable()); // works, but 0 m
    EXPECT_TRUE(GeoNamesOrgElev(L"x", 0, Wide(server.BaseUrl())).IsAvailable());
    EXPECT_FALSE(OpenElevationCom(Wide(server.BaseUrl())).IsAvailable()); // 404
}

TEST(WebElevation, TheStopOfTheArgumentsEndsAWaitingRequest)
{
    // Every service takes the request and holds its answer far beyond the
    // longest time-out; the stop says stop once the server has the request.
    LocalWebServer server;
    // 600000 ms is ten minutes, so a lookup that ends soon was ended by the stop.
    server.Route("*", Reply().Body("12").Delay(600000));
    GeoElevServerArgs args;
    args.geonamesUser = L"x";
    args.geonamesBaseUrl = args.usgsBaseUrl = args.openElevationBaseUrl = Wide(server.BaseUrl());
    args.options.timeoutSecs = MaxElevLookupSecs;
    int asked = 0;
    // Captures the server and the counter by reference, so both must outlive the sources made
    // below.
    args.options.stop = [&] {
        ++asked;
        return !server.Requests().empty();
    };
    for (const int source : {ElevSourceGeoNamesSrtm3, ElevSourceUsgs, ElevSourceOpenElevation}) {
        // Without this, the request logged for the previous source would make the stop fire before
        // the new one was sent, and the count of one would fail.
        server.ClearRequests();
        asked = 0;
        args.source = source;
        const std::unique_ptr<GeoElevServer> made = CreateGeoElevServer(args);
        ASSERT_NE(made, nullptr) << source;
        // IsAvailable makes a real lookup, so the stop must reach that request too.
        EXPECT_FALSE(made->IsAvailable()) << source;
        EXPECT_GT(asked, 0) << source;
        // A stopped request is not repeated, not even by Open-Elevation, which does repeat after a
        // 429.
        EXPECT_EQ(server.Requests().size(), 1u) << source;
    }
}

} // namespace
