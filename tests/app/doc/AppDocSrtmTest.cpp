// The document's elevations from real sources: SRTM height files first, a
// web service after them, in the user's order.
#include "DocTestSupport.h"

#include "services/elevation/CreateGeoElevServer.h"
#include "support/services/HgtFixtures.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace {

// Checks that GetElevation takes the first enabled source that has a value and turns to the next
// one only when it has none. A height tile in the test folder and a local web server act as the
// sources. Settings and server factory are in place before the first lookup.
TEST_F(DocTest, ElevationsComeFromHeightFilesThenTheWeb)
{
    std::filesystem::create_directory(File("srtm3"));
    ASSERT_TRUE(WritePlaneHgt(File("srtm3/N47E008.hgt"), 1201));
    LocalWebServer server;
    server.Route("/api/v1/lookup?locations=10.0000000,10.0000000",
                 LocalWebServer::Reply().Body(R"({"results":[{"latitude":10,"longitude":10,"elevation":55}]})"));

    AppSettings settings = doc->GetSettings();
    for (std::size_t i = 0; i < settings.ElevSources.size(); ++i)
        settings.ElevSources[i] = static_cast<int>(20 + i) * 2; // disabled
    // Each entry holds the place in the order times 2, plus 1 if enabled: 1 is first, 3 is second,
    // while the loop's 40, 42 and so on are even.
    settings.ElevSources[ElevSourceSrtm3Files] = 0 * 2 + 1;
    settings.ElevSources[ElevSourceOpenElevation] = 1 * 2 + 1;
    settings.RegEntrySrtm3Path = WFile("srtm3");
    settings.OpenElevationBaseUrl = Utf8ToWide(server.BaseUrl());
    doc->ApplySettings(settings);
    doc->SetElevationServerFactory(CreateGeoElevServer);

    double elevation = 0;
    ASSERT_TRUE(doc->GetElevation(elevation, 47.5, 8.25, false));
    EXPECT_NEAR(elevation, PlaneElevation(1201, 0.5, 0.25), 1e-9);
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_TRUE(doc->GetElevation(elevation, 10.0, 10.0, false));
    EXPECT_EQ(elevation, 55);
    EXPECT_FALSE(doc->GetElevation(elevation, 10.0, 10.0, true)); // offline only: the tile has no answer
    // Still one request, so the offline lookup never reached the server.
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
