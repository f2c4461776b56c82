// The table of elevation sources: its rows are the numbers the settings keep
// their order words under, and a source is added as one file and one row.
#include "services/elevation/ElevationSources.h"

#include "app/settings/AppSettings.h"
#include "services/elevation/CreateGeoElevServer.h"
#include "services/elevation/SeaLevelSource.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ElevationSources, RowsAreTheSettingsWordsInOrderAndOnlyGeoNamesAsksForAnAccount)
{
    const std::span<const ElevationSourceEntry> table = ElevationSourceTable();
    ASSERT_EQ(table.size(), AppSettings::ElevSourceCount);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, AppSettings::ElevSourceKeys[i]) << i;
        EXPECT_NE(std::wstring(table[i].shownName), L"") << i;
        EXPECT_EQ(table[i].needsAccount, i >= ElevSourceGeoNamesSrtm3 && i <= ElevSourceGeoNamesGtopo30) << i;
    }
    EXPECT_EQ(table[ElevSourceTop50].data, ElevationData::Top50Folder);
    EXPECT_EQ(table[ElevSourceSrtm3Files].data, ElevationData::Srtm3Folder);
    EXPECT_EQ(table[ElevSourceSrtm1Files].data, ElevationData::Srtm1Folder);
    EXPECT_EQ(table[ElevSourceUsgs].data, ElevationData::Web);
}

TEST(ElevationSources, ASourceAddedAsOneRowIsMadeByItsNumberWithTheRequestOptions)
{
    std::vector<ElevationSourceEntry> table(ElevationSourceTable().begin(), ElevationSourceTable().end());
    table.push_back({L"ElevSeaLevel", L"Sea level (test)", false, ElevationData::Web, SeaLevelSource::Make});

    GeoElevServerArgs args;
    args.source = static_cast<int>(AppSettings::ElevSourceCount);
    args.options.proxyHost = L"proxy.invalid:3128";
    args.options.caBundle = L"/etc/kv/server.pem";
    bool stopAsked = false;
    args.options.stop = [&stopAsked] { return stopAsked = true; };
    struct Case {
        int timeoutSecs;
        std::uint32_t given; // never without a bound, never above the longest
    };
    for (const Case c : {Case{5, 5u}, Case{0, 60u}, Case{-2, 60u}, Case{600, 60u}}) {
        args.options.timeoutSecs = static_cast<std::uint32_t>(c.timeoutSecs);
        const std::unique_ptr<GeoElevServer> made = CreateElevationSource(args, table);
        const auto* sea = dynamic_cast<const SeaLevelSource*>(made.get());
        ASSERT_NE(sea, nullptr) << c.timeoutSecs;
        EXPECT_EQ(sea->options.timeoutSecs, c.given) << c.timeoutSecs;
        EXPECT_EQ(sea->options.proxyHost, L"proxy.invalid:3128");
        EXPECT_EQ(sea->options.caBundle, L"/etc/kv/server.pem");
        ASSERT_TRUE(sea->options.stop);
        EXPECT_TRUE(sea->options.stop());
        EXPECT_TRUE(stopAsked);
    }
    // The program's rows keep their numbers in the longer table.
    args.source = ElevSourceSrtm3Files;
    const std::unique_ptr<GeoElevServer> srtm3 = CreateElevationSource(args, table);
    ASSERT_NE(srtm3, nullptr);
    EXPECT_STREQ(srtm3->GetDisplayName(), CreateGeoElevServer(args)->GetDisplayName());
    // Past the end of a table: nothing; the program's table ends before the new row.
    for (const int source : {-1, static_cast<int>(table.size())}) {
        args.source = source;
        EXPECT_EQ(CreateElevationSource(args, table), nullptr) << source;
    }
    args.source = static_cast<int>(AppSettings::ElevSourceCount);
    EXPECT_EQ(CreateGeoElevServer(args), nullptr);
}
