// The tile decoders give the pixels an outside decoder gives, and hostile
// pictures end in a refusal or their picture, within a bound of work that
// does not depend on the machine's speed.
#include "services/tiles/TileImage.h"
#include "services/tiles/TileWork.h"

#include "platform/core/PictureBytes.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Bytes(const std::string& relative)
{
    return kvtest::ReadFileBytes(kvtest::TestDataPath(relative).string());
}

// A seed of the tile fuzz target.
std::string Seed(const std::string& name)
{
    return Bytes("fuzz/corpus/tiles/" + name);
}

bool Decode(const std::string& bytes, TileWork& work, TileImage& image)
{
    return DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), work, image);
}

bool Decode(const std::string& bytes, TileImage& image)
{
    return DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

TileWork WorkFor(const std::string& bytes, std::uint64_t units, int maxScans = TileWork::DefaultMaxScans,
                 std::chrono::steady_clock::duration time = std::chrono::hours(1))
{
    return TileWork(PictureBytes::PixelBudget(bytes.size()), units, maxScans, time);
}

// The JPEG with its first scans only: cut before its scan number scans + 1,
// then ended. Its scans follow one another without other segments between
// them, so a marker of a scan's start is found as its two bytes.
std::string FirstScans(const std::string& jpeg, int scans)
{
    int seen = 0;
    for (std::size_t at = 2; at + 1 < jpeg.size(); ++at) {
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF && static_cast<unsigned char>(jpeg[at + 1]) == 0xDA &&
            ++seen == scans + 1)
            return jpeg.substr(0, at) + "\xFF\xD9";
    }
    return {};
}

// Pictures of every kind a tile server sends, written by ImageMagick, decode
// to the pixels ImageMagick decodes them to (tests/services/tiles/
// make_oracle_tiles.py): palettes, grey of 1 to 16 bits, alpha, interlace,
// JPEGs of each subsampling, progressive, grey and CMYK, GIF transparency,
// WebP lossy and lossless, BMPs of each depth and header, run-length coded.
TEST(TileDecoders, PixelsAreThoseImageMagickDecodes)
{
    std::istringstream list(Bytes("services/tiles/data/oracle/list.txt"));
    int pictures = 0;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        int width = 0;
        int height = 0;
        int tolerance = 0;
        std::string picture;
        fields >> name >> width >> height >> tolerance >> picture;
        SCOPED_TRACE(name);
        ++pictures;
        const std::string bytes = Bytes(picture.empty() ? "services/tiles/data/oracle/" + name : picture);
        const std::string expected = Bytes("services/tiles/data/oracle/" + name + ".rgba");
        ASSERT_EQ(expected.size(), std::size_t(width) * height * 4);
        TileImage image;
        ASSERT_TRUE(Decode(bytes, image));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        int wrong = 0;
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            const std::uint32_t pixel = image.pixels[i];
            const unsigned channels[4] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF, pixel >> 24};
            for (int c = 0; c < 4; ++c) {
                const int want = static_cast<unsigned char>(expected[i * 4 + c]);
                if (std::abs(static_cast<int>(channels[c]) - want) > tolerance && wrong++ == 0)
                    ADD_FAILURE() << "pixel " << i % width << "," << i / width << " channel " << c << ": "
                                  << channels[c] << " for " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_GE(pictures, 30);
}

void Little24(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 24; shift += 8)
        out.push_back(static_cast<char>(v >> shift));
}

void Little32(std::string& out, std::uint32_t v)
{
    Little24(out, v);
    out.push_back(static_cast<char>(v >> 24));
}

std::string RiffChunk(const std::string& kind, const std::string& data)
{
    std::string chunk = kind;
    Little32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += data;
    if (data.size() % 2 != 0)
        chunk.push_back('\0');
    return chunk;
}

// An animation of two frames on a canvas of 60 × 40, each frame the
// lossless picture of 15 × 9 at 4, 6.
std::string AnimatedWebp(const std::string& still)
{
    const std::string frame = still.substr(12); // its VP8L chunk
    std::string header(1, '\x12');            // animation, alpha
    header += std::string(3, '\0');
    Little24(header, 60 - 1);
    Little24(header, 40 - 1);
    std::string place;
    Little24(place, 4 / 2);
    Little24(place, 6 / 2);
    Little24(place, 15 - 1);
    Little24(place, 9 - 1);
    Little24(place, 100); // ms
    place.push_back('\0');
    const std::string body = "WEBP" + RiffChunk("VP8X", header) + RiffChunk("ANIM", std::string(6, '\0')) +
                             RiffChunk("ANMF", place + frame) + RiffChunk("ANMF", place + frame);
    std::string riff = "RIFF";
    Little32(riff, static_cast<std::uint32_t>(body.size()));
    return riff + body;
}

// An animated WebP shows its first frame where it stands on the canvas, the
// rest of the canvas transparent.
TEST(TileDecoders, AnAnimatedWebpShowsItsFirstFrameOnItsCanvas)
{
    const std::string still = Bytes("services/tiles/data/oracle/webp-lossless");
    ASSERT_EQ(still.substr(12, 4), "VP8L");
    TileImage frame;
    ASSERT_TRUE(Decode(still, frame));
    TileImage image;
    ASSERT_TRUE(Decode(AnimatedWebp(still), image));
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 40);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inFrame = x >= 4 && x < 4 + frame.width && y >= 6 && y < 6 + frame.height;
            ASSERT_EQ(image.At(x, y), inFrame ? frame.At(x - 4, y - 6) : 0u) << x << "," << y;
        }
    }
}

// Pictures that crashed the image library or kept it busy for seconds to
// minutes end quickly: in their picture, or refused. The progressive JPEGs
// repeat a tiny refinement scan thousands and hundreds of times; the JNG,
// XPM and PPM are no format tile servers send (the PPM claims 16384² in 19
// bytes).
TEST(TileDecoders, HostilePicturesEndInTheirPictureOrARefusal)
{
    const struct {
        const char* name;
        int width; // 0 for a refusal
        int height;
    } rows[] = {
        {"progressive-exif-after-first-scan", 64, 48}, // its pixels are checked against ImageMagick's above
        {"jng-with-exif", 0, 0},
        {"progressive-5452-scans-1024", 0, 0},
        {"progressive-504-scans-8192", 0, 0},
        {"xpm-over-read", 0, 0},
        {"ppm-claims-16384", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Seed(row.name);
        ASSERT_FALSE(bytes.empty());
        TileImage image;
        EXPECT_EQ(Decode(bytes, image), row.width != 0);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
        EXPECT_EQ(image.pixels.size(), std::size_t(row.width) * row.height);
    }
}

// A JPEG may have 100 scans, real ones about ten: the 101st ends the decode
// however much work is left, and a limit of 101 lets it through.
TEST(TileDecoders, AJpegEndsAtItsScanLimit)
{
    const std::string jpeg = Seed("progressive-5452-scans-1024");
    const struct {
        int scans;
        std::uint64_t units;
        int maxScans;
        bool decoded;
    } rows[] = {
        {1, TileWork::DefaultUnits, TileWork::DefaultMaxScans, true},
        {100, TileWork::DefaultUnits, TileWork::DefaultMaxScans, true},
        {101, TileWork::DefaultUnits, TileWork::DefaultMaxScans, false},
        {101, UINT64_MAX, TileWork::DefaultMaxScans, false},
        {101, TileWork::DefaultUnits, 101, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scans << " scans, limit " << row.maxScans);
        const std::string bytes = FirstScans(jpeg, row.scans);
        ASSERT_FALSE(bytes.empty());
        TileWork work = WorkFor(bytes, row.units, row.maxScans);
        TileImage image;
        EXPECT_EQ(Decode(bytes, work, image), row.decoded);
        EXPECT_EQ(image.width, row.decoded ? 1024 : 0);
        EXPECT_EQ(image.pixels.size(), row.decoded ? std::size_t{1024} * 1024 : 0);
    }
}

// Each scan of a progressive JPEG walks the whole picture: its work grows
// with its scans, and the bound ends it whatever the limit on scans. 504
// scans over 8192² fit the pixel budget of their 64 KB and the scans of a
// lax limit: the work refuses them after a few.
TEST(TileDecoders, TheWorkOfEveryScanCounts)
{
    const std::string jpeg = Seed("progressive-5452-scans-1024");
    constexpr std::uint64_t Picture = 1024 * 1024;
    for (const auto& [scans, decoded] : {std::pair{10, true}, std::pair{40, false}}) {
        SCOPED_TRACE(scans);
        const std::string bytes = FirstScans(jpeg, scans);
        TileWork work = WorkFor(bytes, 25 * Picture);
        TileImage image;
        EXPECT_EQ(Decode(bytes, work, image), decoded);
    }

    const std::string big = Seed("progressive-504-scans-8192");
    TileWork work = WorkFor(big, TileWork::DefaultUnits, INT_MAX);
    TileImage image;
    EXPECT_FALSE(Decode(big, work, image));
    EXPECT_TRUE(work.Exhausted());
    EXPECT_TRUE(image.IsEmpty());
}

// Every decoder takes the work of its rows as it goes: a bound one pixel
// short of the picture refuses it, of every format and kind of row.
TEST(TileDecoders, EveryDecoderStopsAtTheBound)
{
    for (const char* name : {"png-rgb8", "png-interlaced", "png-palette", "png-rgb16", "jpeg-420", "jpeg-cmyk",
                             "jpeg-progressive", "gif-interlaced", "webp-lossy", "webp-lossless", "bmp-24",
                             "bmp-4", "bmp-rle8", "bmp-565"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Bytes(std::string("services/tiles/data/oracle/") + name);
        TileImage image;
        ASSERT_TRUE(Decode(bytes, image));
        const std::uint64_t pixels = image.pixels.size();
        TileWork work = WorkFor(bytes, pixels - 1);
        EXPECT_FALSE(Decode(bytes, work, image));
        EXPECT_TRUE(work.Exhausted());
        EXPECT_TRUE(image.IsEmpty());
    }
}

// The time limit stands behind the count: once it has passed, the next
// reading of the clock (after 2^18 pixels) ends the decode. Shown with a
// limit already past, so that no clock of the machine decides.
TEST(TileDecoders, APictureEndsAtItsTimeLimit)
{
    const std::string bytes = FirstScans(Seed("progressive-5452-scans-1024"), 1);
    const struct {
        std::chrono::steady_clock::duration time;
        bool decoded;
    } rows[] = {{std::chrono::hours(1), true}, {-std::chrono::hours(1), false}};
    for (const auto& row : rows) {
        TileWork work = WorkFor(bytes, TileWork::DefaultUnits, TileWork::DefaultMaxScans, row.time);
        TileImage image;
        EXPECT_EQ(Decode(bytes, work, image), row.decoded);
    }
}

} // namespace
