#include "services/tiles/GeoMapTileServer.h"

#include "platform/decoderclient/PictureChild.h"
#include "platform/memory/ProcessStatus.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/platform/decoderclient/FaultyDecoder.h"
#include "support/services/LocalWebServer.h"
#include "support/services/PictureChunks.h"
#include "support/services/RawBitsPng.h"
#include "support/services/TilePictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using Reply = LocalWebServer::Reply;
using Tile = std::shared_ptr<const TileImage>;

namespace {

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A 2 × 2 PNG: red, green on top, blue, white below.
std::string SmallPng()
{
    // Bottom-up rows of BGR bytes, each row padded to 8 bytes.
    BYTE bits[16] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, /* blue, white */
                     0, 0, 0xFF, 0, 0xFF, 0, 0, 0 /* red, green */};
    return kvtest::RawBitsPng(bits, 2, 2, 8);
}

TEST(GeoMapTileServer, BuildsUrlsFromTheTemplate)
{
    GeoMapTileServer server(L"http://t/{{z}}/{{x}}/{{y}}.png?again={{x}}&{{X}}");
    std::string url;
    ASSERT_TRUE(server.BuildTileUrl(8, 5, 4, url));
    EXPECT_EQ(url, "http://t/4/8/5.png?again=8&{{X}}");
    EXPECT_FALSE(server.BuildTileUrl(-1, 5, 4, url));
    EXPECT_FALSE(server.BuildTileUrl(8, -1, 4, url));
    EXPECT_FALSE(server.BuildTileUrl(8, 5, -1, url));
    GeoMapTileServer fixed(L"http://t/tile.png");
    ASSERT_TRUE(fixed.BuildTileUrl(1, 2, 3, url));
    EXPECT_EQ(url, "http://t/tile.png");
    EXPECT_EQ(std::wstring(fixed.GetName()), L"http://t/tile.png");
}

TEST(GeoMapTileServer, DecodesAndCachesTiles)
{
    const std::string png = SmallPng();
    ASSERT_FALSE(png.empty());
    LocalWebServer web;
    web.Route("*", Reply().Body(png));
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{z}}/{{x}}/{{y}}.png");

    Tile image;
    ASSERT_TRUE(server.GetTile(image, 8, 5, 4));
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->height, 2);
    EXPECT_EQ(image->At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(image->At(0, 1), 0xFF0000FFu);
    EXPECT_EQ(image->At(1, 1), 0xFFFFFFFFu);
    ASSERT_EQ(web.Requests().size(), 1u);
    EXPECT_EQ(web.Requests()[0].target, "/4/8/5.png");

    // The tile is held once: the cache and its callers share it.
    Tile again;
    ASSERT_TRUE(server.GetTile(again, 8, 5, 4));
    EXPECT_EQ(again, image);
    EXPECT_EQ(web.Requests().size(), 1u);
    ASSERT_TRUE(server.GetTile(again, 8, 5, 5)); // another zoom level
    EXPECT_EQ(web.Requests().size(), 2u);
    EXPECT_FALSE(server.GetTile(again, -1, 5, 4));
    EXPECT_EQ(web.Requests().size(), 2u);
}

TEST(GeoMapTileServer, FullCacheLetsGoOfTheLeastRecentlyUsedTile)
{
    LocalWebServer web;
    web.Route("*", Reply().Body(SmallPng()));
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
    Tile image;
    for (int x = 1; x <= 32; ++x)
        ASSERT_TRUE(server.GetTile(image, x, 0, 0));
    // Tile 1, used again, is kept; 2 is the one let go for 33, and 3 for 2.
    ASSERT_TRUE(server.GetTile(image, 1, 0, 0));
    ASSERT_TRUE(server.GetTile(image, 33, 0, 0));
    ASSERT_TRUE(server.GetTile(image, 2, 0, 0));
    web.ClearRequests();
    for (const int x : {1, 33, 2, 4, 32})
        ASSERT_TRUE(server.GetTile(image, x, 0, 0));
    EXPECT_TRUE(web.Requests().empty());
    ASSERT_TRUE(server.GetTile(image, 3, 0, 0));
    const auto requests = web.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/3");
}

TEST(GeoMapTileServer, FailsOnWhatIsNoTile)
{
    LocalWebServer web;
    web.Route("/html", Reply().Body("<html><body>Service unavailable</body></html>"));
    web.Route("/empty", Reply());
    web.Route("/big", Reply().Body(SmallPng() + std::string(64, '\0')).Repeat((MaxBinaryReplyBytes / 128) + 1));
    const struct {
        const wchar_t* path;
        std::size_t requests;
    } rows[] = {{L"html", 1}, {L"empty", 1}, {L"missing", 1}, {L"big", 1}};
    for (const auto& row : rows) {
        web.ClearRequests();
        GeoMapTileServer server(Wide(web.BaseUrl()) + row.path);
        Tile image;
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0)) << row.path;
        EXPECT_EQ(web.Requests().size(), row.requests) << row.path;
        // Nothing was cached: the next request asks again.
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0)) << row.path;
        EXPECT_EQ(web.Requests().size(), row.requests + 1) << row.path;
    }
}

// A body refused before a decoder sees it (a format tile servers never send,
// a header claiming more than a tile may have) is a tile the server did not
// give, as a reply that is no picture: nothing is kept, and the next tile
// comes as ever.
TEST(GeoMapTileServer, RefusedBodiesAreMissedTiles)
{
    LocalWebServer web;
    const char* const refused[] = {"ppm-claim", "psd-claim", "png-claim", "xpm-cut"};
    for (const char* name : refused)
        web.Route(std::string("/") + name,
                  Reply().Body(kvtest::ReadFileBytes(kvtest::TestDataPath(std::string("fuzz/corpus/tiles/") + name).string())));
    web.Route("/good", Reply().Body(SmallPng()));
    for (const char* name : refused) {
        GeoMapTileServer server(Wide(web.BaseUrl()) + Wide(name));
        Tile image;
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0)) << name;
        EXPECT_EQ(image, nullptr) << name;
    }
    GeoMapTileServer good(Wide(web.BaseUrl()) + L"good");
    Tile image;
    ASSERT_TRUE(good.GetTile(image, 0, 0, 0));
    EXPECT_EQ(image->width, 2);
}

// Why a tile could not be had is told in the words the user is shown: the
// server not reached, its HTTP status, a body that is no picture, a picture
// refused with its reason. A tile that comes clears the cause.
TEST(GeoMapTileServer, AMissedTileSaysWhy)
{
    using namespace tilepictures;
    LocalWebServer web;
    web.Route("/missing", Reply().Status(404));
    web.Route("/html", Reply().Body("<html><body>Service unavailable</body></html>"));
    web.Route("/empty", Reply());
    web.Route("/claim", Reply().Body(kvtest::ReadFileBytes(kvtest::TestDataPath("fuzz/corpus/tiles/png-claim").string())));
    web.Route("/cut", Reply().Body(Cut(Png({64, 64, 2, 8, false, Content::Noise}), 0.5)));
    web.Route("/good", Reply().Body(SmallPng()));
    const struct {
        std::wstring url;
        std::wstring cause;
    } rows[] = {
        // Port 1 of 127.0.0.1: nobody listens there.
        {L"http://127.0.0.1:1/tile", L"no connection"},
        {Wide(web.BaseUrl()) + L"missing", L"HTTP status 404"},
        {Wide(web.BaseUrl()) + L"html", L"no PNG, JPEG, GIF, WebP or BMP picture"},
        {Wide(web.BaseUrl()) + L"empty", L"empty reply"},
        {Wide(web.BaseUrl()) + L"claim",
         L"the picture claims 4096 \u00D7 4096 pixels, more than a tile may have (2048 \u00D7 2048)"},
        {Wide(web.BaseUrl()) + L"cut", L"the picture is cut short"},
    };
    for (const auto& row : rows) {
        GeoMapTileServer server(row.url);
        Tile image;
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0));
        EXPECT_EQ(server.GetFailure(), row.cause);
    }
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
    Tile image;
    EXPECT_FALSE(server.GetTile(image, 0, 0, 0));
    EXPECT_EQ(server.GetFailure(), L"HTTP status 404");
    EXPECT_FALSE(server.GetTile(image, -1, 0, 0));
    EXPECT_EQ(server.GetFailure(), L"no such tile");
    GeoMapTileServer good(Wide(web.BaseUrl()) + L"good");
    ASSERT_TRUE(good.GetTile(image, 0, 0, 0));
    EXPECT_TRUE(good.GetFailure().empty());
}

// The tiles kept hold at most 160 MiB, whatever their number: ten of the
// largest tiles (16 MiB each) are kept, and the next lets go of the least
// recently used one long before there are 32 of them.
TEST(GeoMapTileServer, TheCacheHoldsNoMoreThanItsBytes)
{
    using namespace tilepictures;
    // 2048² RGBA of one colour: 16 MiB of pixels from some 16 KB.
    LocalWebServer web;
    web.Route("*", Reply().Body(Png({2048, 2048, 6, 8, false, Content::Flat})));
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
    constexpr std::uint64_t TileBytes = std::uint64_t{2048} * 2048 * 4;
    const int fit = 10;
    for (int x = 0; x < fit + 3; ++x) {
        Tile image;
        ASSERT_TRUE(server.GetTile(image, x, 0, 0));
        EXPECT_LE(server.GetCachedBytes(), std::uint64_t{160} << 20);
    }
    EXPECT_EQ(server.GetCachedBytes(), fit * TileBytes);
    // The last ones are kept, the first ones were let go.
    web.ClearRequests();
    Tile image;
    for (int x = 3; x < fit + 3; ++x)
        ASSERT_TRUE(server.GetTile(image, x, 0, 0));
    EXPECT_TRUE(web.Requests().empty());
    ASSERT_TRUE(server.GetTile(image, 0, 0, 0));
    EXPECT_EQ(web.Requests().size(), 1u);
}

// Sea and empty land come as tiles of one colour of a few dozen bytes (88
// for 1024² as libwebp writes it losslessly): they are drawn and kept like
// any other, not fetched again each time they are drawn.
TEST(GeoMapTileServer, BlankTilesAreDrawnAndKept)
{
    using namespace tilepictures;
    LocalWebServer web;
    web.Route("/sea", Reply().Body(kvtest::ReadFileBytes(
                          kvtest::TestDataPath("data/hostile/webp-libwebp-lossless-sea-1024x1024.webp").string())));
    web.Route("/land", Reply().Body(Webp(512, 512, true, Content::Flat)));
    for (const auto& [name, side] : {std::pair{"sea", 1024}, std::pair{"land", 512}}) {
        SCOPED_TRACE(name);
        GeoMapTileServer server(Wide(web.BaseUrl()) + Wide(name));
        web.ClearRequests();
        for (int drawn = 0; drawn < 3; ++drawn) {
            Tile image;
            ASSERT_TRUE(server.GetTile(image, 0, 0, 0)) << std::string(server.GetFailure().begin(), server.GetFailure().end());
            EXPECT_EQ(image->width, side);
            EXPECT_EQ(image->height, side);
        }
        EXPECT_EQ(web.Requests().size(), 1u);
    }
}

// Tiles whose decoders build tables without end inside one call of their
// library (65,536 groups of prefix codes of a lossless WebP) cost this
// process nothing beyond their bodies: they are decoded, and refused, in
// the tile worker, however many come through one server.
TEST(GeoMapTileServer, TilesThatCostALibraryDearCostThisProcessNothing)
{
    LocalWebServer web;
    web.Route("*", Reply().Body(kvtest::ReadFileBytes(
                       kvtest::TestDataPath("data/hostile/webp-vp8l-1024sq-65536-huffman-groups.webp").string())));
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
    ASSERT_TRUE(ResetResidentPeak(0));
    const std::uint64_t before = ProcessStatusBytes(0, "VmRSS");
    for (int x = 0; x < 10; ++x) {
        Tile image;
        EXPECT_FALSE(server.GetTile(image, x, 0, 0));
        EXPECT_FALSE(server.GetFailure().empty());
    }
    EXPECT_LT(ProcessStatusBytes(0, "VmHWM"), before + (std::uint64_t{64} << 20));
}

// A tile that plants the named fault in the decoder built with faults.
std::string FaultTile(const std::string& name)
{
    using namespace tilepictures;
    return WithPngChunks(Png({16, 8, 2, 8}),
                         kvtest::PngChunk("tEXt", std::string("Comment\0kv-fault:", 17) + name + ";"));
}

// A tile on which the worker loops for ever, or allocates without end, is a
// tile missed with its cause; the next one is drawn by a fresh worker.
TEST(GeoMapTileServer, ATileThatBreaksTheWorkerIsMissedWithItsCause)
{
    using namespace tilepictures;
    LocalWebServer web;
    web.Route("/0", Reply().Body(FaultTile("spin")));
    web.Route("/1", Reply().Body(SmallPng()));
    web.Route("/2", Reply().Body(FaultTile("allocate")));
    web.Route("/3", Reply().Body(SmallPng()));
    // The decoder with planted faults, until the test ends however it ends.
    kvtest::FaultyDecoder decoder("");
    {
        GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
        Tile image;
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0));
        EXPECT_EQ(server.GetFailure(), L"the picture takes more work to decode than a tile may");
        ASSERT_TRUE(server.GetTile(image, 1, 0, 0));
        EXPECT_EQ(image->width, 2);
        EXPECT_FALSE(server.GetTile(image, 2, 0, 0));
        EXPECT_FALSE(server.GetFailure().empty());
        ASSERT_TRUE(server.GetTile(image, 3, 0, 0));
        EXPECT_EQ(image->At(0, 0), 0xFFFF0000u);
        // Neither refused tile was kept.
        web.ClearRequests();
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0));
        EXPECT_EQ(web.Requests().size(), 1u);
    }
}

// A worker the client gives up on is missed for what it did, not for the
// signal that ended it; a decoder the system cannot run says why.
TEST(GeoMapTileServer, AWorkerGivenUpOnIsMissedForWhatItDid)
{
    using namespace tilepictures;
    LocalWebServer web;
    web.Route("/0", Reply().Body(FaultTile("wrong-answer")));
    web.Route("/1", Reply().Body(FaultTile("garbage")));
    web.Route("/2", Reply().Body(SmallPng()));
    {
        kvtest::FaultyDecoder decoder("");
        GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
        Tile image;
        EXPECT_FALSE(server.GetTile(image, 0, 0, 0));
        EXPECT_EQ(server.GetFailure(), L"the picture decoder answered nonsense on it and was ended");
        EXPECT_FALSE(server.GetTile(image, 1, 0, 0));
        EXPECT_EQ(server.GetFailure(), L"the picture decoder said more than an answer on it and was ended");
        EXPECT_TRUE(server.GetTile(image, 2, 0, 0));
    }
    PictureChild::SetProgram(KV_UNLOADABLE_DECODER);
    GeoMapTileServer server(Wide(web.BaseUrl()) + L"{{x}}");
    Tile image;
    const bool got = server.GetTile(image, 2, 0, 0);
    PictureChild::SetProgram({});
    EXPECT_FALSE(got);
    EXPECT_EQ(server.GetFailure(), L"the picture decoder " + Wide(KV_UNLOADABLE_DECODER) +
                                       L" could not be run: error while loading shared libraries: "
                                       L"libkv_test_absent_library.so: cannot open shared object file: No such "
                                       L"file or directory");
}

} // namespace
