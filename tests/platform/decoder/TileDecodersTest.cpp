// The tile decoders give the pixels an outside decoder gives, and hostile
// pictures end in a refusal or their picture, within a bound of work that
// does not depend on the machine's speed.
#include "platform/decoder/TileWork.h"
#include "platform/picturebytes/PictureBytes.h"

#include "support/FileBytes.h"
#include "support/platform/decoder/DecodedTile.h"
#include "support/services/PictureChunks.h"
#include "support/services/TilePictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kvtest::BigEndian32;
using kvtest::Little32;
using kvtest::PngChunk;

std::string Bytes(const std::string& relative)
{
    return kvtest::ReadFileBytes(kvtest::TestDataPath(relative).string());
}

// A seed of the tile fuzz target.
std::string Seed(const std::string& name)
{
    return Bytes("fuzz/corpus/tiles/" + name);
}

bool Decode(const std::string& bytes, TileWork& work, DecodedTile& image)
{
    return DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), work, image);
}

bool Decode(const std::string& bytes, DecodedTile& image)
{
    return DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

TileWork WorkFor(std::uint64_t units, int maxScans = TileWork::DefaultMaxScans)
{
    return TileWork(units, maxScans);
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
        DecodedTile image;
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

// An animated WebP shows its first frame where it stands on the canvas, the
// rest of the canvas transparent.
TEST(TileDecoders, AnAnimatedWebpShowsItsFirstFrameOnItsCanvas)
{
    const std::string still = Bytes("services/tiles/data/oracle/webp-lossless");
    ASSERT_EQ(still.substr(12, 4), "VP8L");
    DecodedTile frame;
    ASSERT_TRUE(Decode(still, frame));
    DecodedTile image;
    // Two frames on a canvas of 60 × 40, each the lossless picture of 15 × 9
    // at 4, 6.
    ASSERT_TRUE(Decode(tilepictures::AnimatedWebp(still, 60, 40, 4, 6), image));
    ASSERT_EQ(image.width, 60);
    ASSERT_EQ(image.height, 40);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inFrame = x >= 4 && x < 4 + frame.width && y >= 6 && y < 6 + frame.height;
            ASSERT_EQ(image.At(x, y), inFrame ? frame.At(x - 4, y - 6) : 0u) << x << "," << y;
        }
    }
}

// A PNG of one row of the given bytes (filter byte included), its data
// deflated as one stored block.
std::string Png(int width, int depth, int colourType, const std::string& row, const std::string& chunks)
{
    std::string header;
    BigEndian32(header, static_cast<std::uint32_t>(width));
    BigEndian32(header, 1);
    header += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0, 0};
    const std::string raw = std::string(1, '\0') + row;
    std::string deflated("\x78\x01\x01", 3);
    deflated.push_back(static_cast<char>(raw.size() & 0xFF));
    deflated.push_back(static_cast<char>(raw.size() >> 8));
    deflated.push_back(static_cast<char>(~raw.size() & 0xFF));
    deflated.push_back(static_cast<char>((~raw.size() >> 8) & 0xFF));
    deflated += raw;
    std::uint32_t a = 1, b = 0; // Adler-32
    for (const char c : raw) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    BigEndian32(deflated, (b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + chunks + PngChunk("IDAT", deflated) +
           PngChunk("IEND", "");
}

// A BMP of one row of the given bytes, with a header of 40 bytes.
std::string Bmp(int width, int depth, std::uint32_t compression, const std::string& extra, const std::string& row)
{
    std::string info;
    for (const std::uint32_t v : {40u, static_cast<std::uint32_t>(width), 1u})
        Little32(info, v);
    info += {1, 0, static_cast<char>(depth), 0};
    Little32(info, compression);
    Little32(info, static_cast<std::uint32_t>(row.size()));
    for (int i = 0; i < 2; ++i)
        Little32(info, 0);
    Little32(info, depth <= 8 ? static_cast<std::uint32_t>(extra.size() / 4) : 0); // colours given
    Little32(info, 0);
    const auto offset = static_cast<std::uint32_t>(14 + info.size() + extra.size());
    std::string bmp = "BM";
    Little32(bmp, static_cast<std::uint32_t>(offset + row.size()));
    Little32(bmp, 0);
    Little32(bmp, offset);
    return bmp + info + extra + row;
}

// A GIF of one row of four pixels of two-bit indices, with a screen table
// of two colours.
std::string Gif(const std::string& indices)
{
    std::string gif = "GIF89a";
    gif += std::string("\x04\x00\x01\x00\x80\x00\x00", 7); // 4 × 1, a table of two
    gif += std::string("\x0a\x14\x1e\x28\x32\x3c", 6);
    gif += std::string("\x2c\x00\x00\x00\x00\x04\x00\x01\x00\x00\x02", 11);
    // Codes of 3 bits: a clear before every other index, so that the
    // width never grows; then the end.
    std::uint32_t bits = 0;
    int count = 0;
    std::string data;
    auto put = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.push_back(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            put(4);
        put(static_cast<unsigned>(indices[i]));
    }
    put(5);
    if (count > 0)
        data.push_back(static_cast<char>(bits & 0xFF));
    gif.push_back(static_cast<char>(data.size()));
    return gif + data + std::string("\x00\x3b", 2);
}

// Pictures whose pixels are not told by their format alone keep those the
// tiles always had: a palette index past the palette's end is the grey of
// its number in a PNG and an 8-bit BMP, black in a 4-bit BMP, and taken
// modulo the table's size in a GIF; a grey PNG of fewer than 8 bits keeps
// its transparent value opaque; a 32-bit BMP is BGRA whatever masks it
// names.
TEST(TileDecoders, OddPicturesKeepThePixelsTheyAlwaysHad)
{
    const std::string twoColours("\x1e\x14\x0a\x00\x3c\x32\x28\x00", 8); // BGR0: (10,20,30), (40,50,60)
    std::string masks;
    for (const std::uint32_t mask : {0xFFu, 0xFF00u, 0xFF0000u})
        Little32(masks, mask);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::uint32_t> pixels;
    } rows[] = {
        {"png palette of two", Png(4, 8, 3, std::string("\x00\x01\x05\xc8", 4),
                                    PngChunk("PLTE", std::string("\x0a\x14\x1e\x28\x32\x3c", 6)) +
                                        PngChunk("tRNS", "\x07")),
         {0x070A141Eu, 0xFF28323Cu, 0xFF050505u, 0xFFC8C8C8u}},
        {"png grey 4 bits", Png(4, 4, 0, "\x01\x23", PngChunk("tRNS", std::string("\x00\x03", 2))),
         {0xFF000000u, 0xFF111111u, 0xFF222222u, 0xFF333333u}},
        {"gif table of two", Gif(std::string("\x00\x01\x03\x02", 4)),
         {0xFF0A141Eu, 0xFF28323Cu, 0xFF28323Cu, 0xFF0A141Eu}},
        {"bmp 8 bits", Bmp(3, 8, 0, twoColours, std::string("\x00\x01\x07\x00", 4)),
         {0xFF0A141Eu, 0xFF28323Cu, 0xFF070707u}},
        {"bmp 4 bits", Bmp(3, 4, 0, twoColours, std::string("\x01\x70\x00\x00", 4)),
         {0xFF0A141Eu, 0xFF28323Cu, 0xFF000000u}},
        {"bmp 32 bits", Bmp(2, 32, 3, masks, std::string("\x01\x02\x03\x00\x09\x08\x07\xff", 8)),
         {0x00030201u, 0xFF070809u}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DecodedTile image;
        ASSERT_TRUE(Decode(row.bytes, image));
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, row.pixels);
    }
}

// Pictures that crashed the image library, kept it busy for seconds to
// minutes or cost gigabytes end quickly: in their picture, or refused with
// their cause. The progressive JPEGs repeat a tiny refinement scan thousands
// and hundreds of times; the JNG, XPM, PPM and TIFF are no format tile
// servers send; a JPEG padded with metadata, a BMP whose runs end at once
// and a padded lossless WebP claim 16384²; the PNG's 100 text chunks inflate
// to 8 MB each; the PNG of 1 × 1 holds 11,000 empty deflate blocks of a full
// code each before its row; the WebP of the sea is 88 bytes of 1024².
TEST(TileDecoders, HostilePicturesEndInTheirPictureOrARefusal)
{
    const struct {
        const char* name;
        int width; // 0 for a refusal
        int height;
        TileProblem problem;
    } rows[] = {
        {"progressive-exif-after-first-scan", 64, 48, TileProblem::None}, // its pixels are checked against ImageMagick's above
        {"jng-with-exif", 0, 0, TileProblem::NotAPicture},
        {"progressive-5452-scans-1024", 0, 0, TileProblem::TooMuchWork},
        {"progressive-504-scans-8192", 0, 0, TileProblem::TooLarge},
        {"xpm-over-read", 0, 0, TileProblem::NotAPicture},
        {"ppm-claims-16384", 0, 0, TileProblem::NotAPicture},
        {"jpeg-padded-metadata-claims-16384", 0, 0, TileProblem::TooLarge},
        {"bmp-rle8-ends-at-once-16384", 0, 0, TileProblem::TooLarge},
        {"webp-lossless-padded-16384", 0, 0, TileProblem::TooLarge},
        {"png-100-ztxt-chunks-of-8MB", 1, 1, TileProblem::None},
        {"tiff-512-strips-one-deflate-strip-32768", 0, 0, TileProblem::NotAPicture},
        {"png-1x1-after-1MB-empty-dynamic-blocks", 1, 1, TileProblem::None},
        {"webp-libwebp-lossless-sea-1024x1024", 1024, 1024, TileProblem::None},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Seed(row.name);
        ASSERT_FALSE(bytes.empty());
        DecodedTile image;
        TileRefusal refusal;
        EXPECT_EQ(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, &refusal),
                  row.width != 0);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
        EXPECT_EQ(image.pixels.size(), std::size_t(row.width) * row.height);
        EXPECT_EQ(refusal.problem, row.problem);
    }
}

// The hostile kinds that make a library work inside one call are sound
// pictures: a lossless WebP of many groups of prefix codes, as it stands,
// as the alpha plane of a lossy one and as an animation's first frame, and
// a PNG after empty deflate blocks, all decode to their one colour where
// their groups and blocks are few; their cost with many is the tile
// worker's bounds' to end.
TEST(TileDecoders, TheKindsThatWorkInsideALibraryAreSoundPictures)
{
    using tilepictures::Content;
    const std::string groups = tilepictures::WebpOfPrefixGroups(64, 48, 100);
    const struct {
        const char* name;
        std::string bytes;
        int width;
        int height;
        std::uint32_t colour;
    } rows[] = {
        {"lossless webp of 100 groups", groups, 64, 48, 0u},
        {"its alpha plane", tilepictures::WebpWithLosslessAlpha(groups, tilepictures::Webp(64, 48, false, Content::Flat)),
         64, 48, 0x00808080u},
        {"its first frame", tilepictures::AnimatedWebp(groups, 64, 48, 0, 0), 64, 48, 0u},
        {"png after 100 KB of empty blocks", tilepictures::PngAfterEmptyBlocks({3, 2, 2, 8}, 100000), 3, 2,
         0xFF000000u},
        {"interlaced png after 100 KB of empty blocks",
         tilepictures::PngAfterEmptyBlocks({33, 17, 6, 16, true, Content::Flat}, 100000), 33, 17, 0u},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DecodedTile image;
        TileRefusal refusal;
        ASSERT_TRUE(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size(), image,
                                    &refusal))
            << static_cast<int>(refusal.problem);
        EXPECT_EQ(image.width, row.width);
        EXPECT_EQ(image.height, row.height);
        EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), row.colour),
                  static_cast<std::ptrdiff_t>(image.pixels.size()));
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
        TileWork work = WorkFor(row.units, row.maxScans);
        DecodedTile image;
        EXPECT_EQ(Decode(bytes, work, image), row.decoded);
        EXPECT_EQ(image.width, row.decoded ? 1024 : 0);
        EXPECT_EQ(image.pixels.size(), row.decoded ? std::size_t{1024} * 1024 : 0);
    }
}

// Each scan of a progressive JPEG walks the whole picture: its work grows
// with its scans, and the bound ends it whatever the limit on scans. 500
// scans over the largest tile (2048²) fit the scans of a lax limit: the work
// refuses them after a few.
TEST(TileDecoders, TheWorkOfEveryScanCounts)
{
    const std::string jpeg = Seed("progressive-5452-scans-1024");
    constexpr std::uint64_t Picture = 1024 * 1024;
    for (const auto& [scans, decoded] : {std::pair{10, true}, std::pair{40, false}}) {
        SCOPED_TRACE(scans);
        const std::string bytes = FirstScans(jpeg, scans);
        TileWork work = WorkFor(25 * Picture);
        DecodedTile image;
        EXPECT_EQ(Decode(bytes, work, image), decoded);
    }

    const std::string big =
        tilepictures::RepeatLastScan(tilepictures::Jpeg({2048, 2048, 1, tilepictures::Content::Flat, true}), 500);
    TileWork work = WorkFor(TileWork::DefaultUnits, INT_MAX);
    DecodedTile image;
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
        DecodedTile image;
        ASSERT_TRUE(Decode(bytes, image));
        const std::uint64_t pixels = image.pixels.size();
        TileWork work = WorkFor(pixels - 1);
        EXPECT_FALSE(Decode(bytes, work, image));
        EXPECT_TRUE(work.Exhausted());
        EXPECT_TRUE(image.IsEmpty());
    }
}

// The work of an arithmetic-coded scan is counted as it is read, not only
// the worker's processor time stands behind it: the repeated scan ends at
// the bound, and without the bound it decodes.
TEST(TileDecoders, TheWorkOfArithmeticCodedScansIsCounted)
{
    const std::string jpeg = tilepictures::RepeatLastScan(
        tilepictures::JpegOfOneCoefficient({1024, 1024, 4, tilepictures::Content::Noise, true, true}), 80);
    for (const auto& [units, decoded] : {std::pair{TileWork::DefaultUnits, false}, std::pair{UINT64_MAX, true}}) {
        TileWork work = WorkFor(units, INT_MAX);
        DecodedTile image;
        EXPECT_EQ(Decode(jpeg, work, image), decoded);
        EXPECT_EQ(work.Exhausted(), !decoded);
    }
}

} // namespace
