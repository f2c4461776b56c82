// Tile pictures that claim more than a tile may have are refused from their
// header, before their pixels take any memory; any other claim is decoded,
// whatever its bytes, and what its data lacks refuses it.
#include "platform/core/FreeImageLibrary.h"
#include "platform/picturebytes/PictureBytes.h"

#include "support/FileBytes.h"
#include "support/platform/decoder/DecodedTile.h"
#include "support/services/PictureChunks.h"
#include "support/services/TilePictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kvtest::BigEndian32;
using kvtest::Little16;
using kvtest::Little32;
using kvtest::PngChunk;

// A grey PNG whose header claims the size; its data holds no row.
std::string ClaimingPng(std::uint32_t width, std::uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    BigEndian32(header, width);
    BigEndian32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    png += PngChunk("IHDR", header);
    png += PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    png += PngChunk("IEND", "");
    return png;
}

// A GIF of the screen size whose first picture claims its own size; its
// data is that of one pixel.
std::string ClaimingGif(unsigned screenWidth, unsigned screenHeight, unsigned width, unsigned height)
{
    std::string gif = "GIF89a";
    Little16(gif, screenWidth);
    Little16(gif, screenHeight);
    gif += std::string("\x80\x00\x00", 3);                       // two colours
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);           // black, white
    gif += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);   // an extension first
    gif.push_back('\x2C');
    Little16(gif, 0);
    Little16(gif, 0);
    Little16(gif, width);
    Little16(gif, height);
    gif += std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    return gif;
}

// An 8-bit BMP whose header claims the size; it holds one row of one pixel.
std::string ClaimingBmp(std::int32_t width, std::int32_t height)
{
    std::string bmp = "BM";
    Little32(bmp, 14 + 40 + 8 + 4);
    Little32(bmp, 0);
    Little32(bmp, 14 + 40 + 8);
    Little32(bmp, 40);
    Little32(bmp, static_cast<std::uint32_t>(width));
    Little32(bmp, static_cast<std::uint32_t>(height));
    Little16(bmp, 1);
    Little16(bmp, 8);
    for (int i = 0; i < 6; ++i)
        Little32(bmp, i == 4 ? 2 : 0); // two colours used
    bmp += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    bmp += std::string(4, '\0');
    return bmp;
}

// A body of tests/fuzz/corpus/tiles (see make_tile_seeds.py).
std::string Seed(const std::string& name)
{
    return kvtest::ReadFileBytes(kvtest::TestDataPath("fuzz/corpus/tiles/" + name).string());
}

bool Decode(const std::string& bytes, DecodedTile& image)
{
    return DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
}

// Decodes the bytes in a child process; the growth of its largest resident
// size in KiB, or -1 when the picture was decoded or the child failed.
long DecodeGrowthKb(const std::string& bytes)
{
    const DecodeCost cost = MeasureDecode(bytes);
    return cost.measured && !cost.decoded ? static_cast<long>(cost.grownBytes / 1024) : -1;
}

TEST(TileDecode, HugeClaimsAreRefusedBeforeTheirPixelsTakeMemory)
{
    ASSERT_NE(FreeImageLibrary::Get(), nullptr);
    // Honest small pictures decode (the PNG is decoded in the tile server's
    // tests).
    for (const std::string& small : {ClaimingGif(1, 1, 1, 1), ClaimingBmp(1, 1)}) {
        DecodedTile image;
        EXPECT_TRUE(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(small.data()), small.size(), image))
            << small.substr(0, 3);
        EXPECT_EQ(image.width, 1);
        EXPECT_EQ(image.height, 1);
    }
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"png", ClaimingPng(20000, 20000)},
        {"png wide", ClaimingPng(400000, 1000)},
        {"gif screen", ClaimingGif(20000, 20000, 1, 1)},
        {"gif picture", ClaimingGif(1, 1, 20000, 20000)},
        {"bmp", ClaimingBmp(20000, 20000)},
    };
    for (const auto& row : rows) {
        const long growth = DecodeGrowthKb(row.bytes);
        EXPECT_GE(growth, 0) << row.name;
        EXPECT_LT(growth, 64 * 1024) << row.name;
    }
}

// Pictures of each depth a tile comes in, written by the image library from
// raw rows, decode to the pixels they were made of. Odd widths give 24-bit
// rows padding, which the copy must skip.
TEST(TileDecode, EachDepthDecodesToItsPixels)
{
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    ASSERT_NE(library, nullptr);
    constexpr int W = 5;
    constexpr int H = 3;
    auto colour = [](int x, int y) {
        return std::uint32_t(0xFF000000u | ((x * 40 + 7) << 16) | ((y * 70 + 3) << 8) | ((x * 13 + y * 29) & 0xFF));
    };
    const struct {
        const char* name;
        unsigned bpp;
        FREE_IMAGE_FORMAT format;
    } rows[] = {
        {"png 24", 24, FIF_PNG}, {"png 32", 32, FIF_PNG}, {"bmp 24", 24, FIF_BMP},
        {"png grey", 8, FIF_PNG}, {"bmp grey", 8, FIF_BMP},
    };
    for (const auto& row : rows) {
        // Raw rows top down in the library's BGR(A) order.
        const unsigned bytesPerPixel = row.bpp / 8;
        const int pitch = static_cast<int>((W * bytesPerPixel + 3) & ~3u);
        std::vector<BYTE> raw(static_cast<std::size_t>(pitch) * H, 0);
        std::vector<std::uint32_t> expected;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                BYTE* p = &raw[static_cast<std::size_t>(y) * pitch + x * bytesPerPixel];
                std::uint32_t c = colour(x, y);
                if (row.bpp == 8) {
                    p[0] = static_cast<BYTE>(c);
                    c = 0xFF000000u | (c & 0xFF) * 0x010101u;
                } else {
                    p[0] = static_cast<BYTE>(c);
                    p[1] = static_cast<BYTE>(c >> 8);
                    p[2] = static_cast<BYTE>(c >> 16);
                    if (row.bpp == 32) {
                        const BYTE alpha = static_cast<BYTE>(255 - x * 50);
                        p[3] = alpha;
                        c = (c & 0xFFFFFFu) | (std::uint32_t{alpha} << 24);
                    }
                }
                expected.push_back(c);
            }
        }
        FIBITMAP* bitmap = library->convertFromRawBits(raw.data(), W, H, pitch, row.bpp, FI_RGBA_RED_MASK,
                                                       FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
        ASSERT_NE(bitmap, nullptr) << row.name;
        FIMEMORY* memory = library->openMemory(nullptr, 0);
        ASSERT_TRUE(library->saveToMemory(row.format, bitmap, memory, 0)) << row.name;
        library->unload(bitmap);
        BYTE* bytes = nullptr;
        DWORD size = 0;
        library->acquireMemory(memory, &bytes, &size);
        DecodedTile image;
        const bool decoded = DecodeTileImage(bytes, size, image);
        library->closeMemory(memory);
        ASSERT_TRUE(decoded) << row.name;
        EXPECT_EQ(image.width, W) << row.name;
        EXPECT_EQ(image.height, H) << row.name;
        EXPECT_EQ(image.pixels, expected) << row.name;
    }
}

// The image library's own EXIF walk read past a block whose first directory
// claims more entries than the block holds, and took the program down (in
// the header load as in the decode). A tile reaches the library without its
// metadata and shows the pixels of the same picture with a sound block.
TEST(TileDecode, DamagedExifBlocksNeverReachTheLibrary)
{
    ASSERT_NE(FreeImageLibrary::Get(), nullptr);
    const struct {
        const char* damaged;
        std::string sound;
    } rows[] = {
        {"jpeg-exif-ifd0entries", kvtest::ReadFileBytes(kvtest::TestDataPath("filters/photo/data/full.jpg").string())},
        {"webp-exif-ifd0entries", Seed("webp-plain")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.damaged);
        DecodedTile damaged;
        DecodedTile sound;
        ASSERT_TRUE(Decode(Seed(row.damaged), damaged));
        ASSERT_TRUE(Decode(row.sound, sound));
        EXPECT_EQ(damaged.width, 16);
        EXPECT_EQ(damaged.height, 16);
        EXPECT_EQ(damaged.pixels, sound.pixels);
    }
}

// A header of a few bytes claimed a picture of up to 16384² pixels, which
// the library then allocated and filled: 19 bytes of PPM took a minute and
// 1.8 GB, 172 bytes of PSD asked for 1 GB. Formats tile servers do not send
// are refused by their content; a PNG that claims 4096² is refused from its
// header; a BMP that claims 2048² in a few bytes costs its pixels (16 MiB)
// and little more (the sanitizers' shadow of them among it), and is refused
// as cut once its rows run out.
TEST(TileDecode, ClaimsBeyondWhatATileMayHaveAreRefused)
{
    ASSERT_NE(FreeImageLibrary::Get(), nullptr);
    const struct {
        const char* name;
        TileProblem problem;
        long mostKb;
    } rows[] = {
        {"ppm-claim", TileProblem::NotAPicture, 1024},
        {"psd-claim", TileProblem::NotAPicture, 1024},
        {"png-claim", TileProblem::TooLarge, 1024},
        {"bmp-claim", TileProblem::Cut, 24 * 1024},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Seed(row.name);
        ASSERT_FALSE(bytes.empty());
        const DecodeCost cost = MeasureDecode(bytes);
        ASSERT_TRUE(cost.measured);
        EXPECT_FALSE(cost.decoded);
        EXPECT_EQ(cost.problem, row.problem);
        EXPECT_LT(static_cast<long>(cost.grownBytes / 1024), row.mostKb);
    }
}

// Only the formats tile servers send reach the library: bytes of any other
// format it reads are refused by their content, before its reader runs (its
// XPM reader read past the end of a body). The web formats still decode.
TEST(TileDecode, OnlyTheFormatsOfTileServersReachTheLibrary)
{
    const FreeImageLibrary* library = FreeImageLibrary::Get();
    ASSERT_NE(library, nullptr);
    std::vector<std::pair<std::string, std::string>> others = {{"xpm", Seed("xpm")}, {"xpm-cut", Seed("xpm-cut")}};
    // Pictures the library writes and reads again.
    BYTE raw[2 * 2 * 3 + 2] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255};
    FIBITMAP* bitmap = library->convertFromRawBits(raw, 2, 2, 8, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                                   FI_RGBA_BLUE_MASK, TRUE);
    ASSERT_NE(bitmap, nullptr);
    const struct {
        const char* name;
        FREE_IMAGE_FORMAT format;
    } written[] = {{"tiff", FIF_TIFF}, {"targa", FIF_TARGA}, {"ppm", FIF_PPMRAW}, {"ppm text", FIF_PPM},
                   {"xpm written", FIF_XPM}};
    for (const auto& format : written) {
        FIMEMORY* memory = library->openMemory(nullptr, 0);
        ASSERT_TRUE(library->saveToMemory(format.format, bitmap, memory, 0)) << format.name;
        BYTE* bytes = nullptr;
        DWORD size = 0;
        library->acquireMemory(memory, &bytes, &size);
        others.emplace_back(format.name, std::string(reinterpret_cast<const char*>(bytes), size));
        library->closeMemory(memory);
    }
    library->unload(bitmap);
    for (const auto& [name, bytes] : others) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        DecodedTile image;
        EXPECT_FALSE(Decode(bytes, image));
        EXPECT_TRUE(image.IsEmpty());
    }

    const struct {
        const char* name;
        int width;
        int height;
    } web[] = {{"png-plain", 2, 2},   {"gif-plain", 1, 1},    {"bmp-plain", 1, 1},
               {"jpeg-plain", 16, 16}, {"webp-plain", 16, 16}, {"webp-lossy", 16, 16}};
    for (const auto& row : web) {
        DecodedTile image;
        ASSERT_TRUE(Decode(Seed(row.name), image)) << row.name;
        EXPECT_EQ(image.width, row.width) << row.name;
        EXPECT_EQ(image.height, row.height) << row.name;
    }
}

// The PNG of ClaimingPng grown to so many bytes that reach the decoder (by
// a background chunk, which is kept) and so many more of text (which is
// dropped before).
std::string PaddedPng(std::uint32_t width, std::uint32_t height, std::size_t kept, std::size_t text)
{
    const std::string png = ClaimingPng(width, height);
    const std::size_t chunk = 12;
    const std::string background =
        kept >= png.size() + chunk ? PngChunk("bKGD", std::string(kept - png.size() - chunk, '\0')) : std::string();
    return tilepictures::WithPngChunks(png, background + (text > 0 ? tilepictures::TextPngChunk(text) : ""));
}

// A tile has no side longer than 2048, whatever its bytes: a claim within
// that goes to its decoder however few bytes hold it (a tile of one colour
// is a few dozen bytes of any size), and data without the rows it claims is
// refused as its decoder finds it; a longer side is refused from the header,
// and metadata dropped before (a PNG's text, a JPEG's APP segments) changes
// neither.
TEST(TileDecode, ClaimsAreBoundByTheSidesOfATile)
{
    const std::string jpeg = tilepictures::Jpeg({16, 16, 3, tilepictures::Content::Flat});
    const std::string cutJpeg = jpeg.substr(0, jpeg.size() - 20);
    const struct {
        const char* name;
        std::string bytes;
        bool tooLarge;
    } rows[] = {
        {"256 x 256", PaddedPng(256, 256, 0, 0), false},
        {"1025 x 1024 in 65 bytes", PaddedPng(1025, 1024, 0, 0), false},
        {"2048 x 2048 in 65 bytes", PaddedPng(2048, 2048, 0, 0), false},
        {"2048 x 2048 with 8 KB of text", PaddedPng(2048, 2048, 0, 8192), false},
        {"2048 x 1", PaddedPng(2048, 1, 0, 0), false},
        {"2049 x 1", PaddedPng(2049, 1, 0, 0), true},
        {"1 x 2049 in 100 KB", PaddedPng(1, 2049, 100000, 0), true},
        {"jpeg 2048 x 2048 with 8 KB of metadata", tilepictures::PadJpeg(tilepictures::ClaimJpeg(cutJpeg, 2048, 2048), 8192), false},
        {"jpeg 2049 x 2048 with 8 KB of metadata", tilepictures::PadJpeg(tilepictures::ClaimJpeg(cutJpeg, 2049, 2048), 8192), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DecodedTile image;
        TileRefusal refusal;
        EXPECT_FALSE(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size(), image,
                                     &refusal));
        EXPECT_EQ(refusal.problem == TileProblem::TooLarge, row.tooLarge);
        EXPECT_NE(refusal.problem, TileProblem::None);
        EXPECT_TRUE(image.IsEmpty());
    }
}

// Tiles of one colour come in a few dozen bytes whatever their size: sea and
// empty land. Those libwebp writes losslessly (88 bytes for 1024²), and as
// the other formats write them, are drawn at every size up to the largest,
// with the decoder's working memory apart from the tile's pixels.
TEST(TileDecode, BlankTilesOfEverySizeAreDrawn)
{
    using tilepictures::Content;
    const std::string sea = kvtest::ReadFileBytes(
        kvtest::TestDataPath("data/hostile/webp-libwebp-lossless-sea-1024x1024.webp").string());
    ASSERT_EQ(sea.size(), 88u);
    const struct {
        const char* name;
        std::string bytes;
        int side;
    } rows[] = {
        {"lossless webp of the sea, 1024²", sea, 1024},
        {"lossless webp, 512²", tilepictures::Webp(512, 512, true, Content::Flat), 512},
        {"lossless webp, 1024²", tilepictures::Webp(1024, 1024, true, Content::Flat), 1024},
        {"lossless webp, 2048²", tilepictures::Webp(2048, 2048, true, Content::Flat), 2048},
        {"lossy webp, 2048²", tilepictures::Webp(2048, 2048, false, Content::Flat), 2048},
        {"png, 2048²", tilepictures::Png({2048, 2048, 2, 8, false, Content::Flat}), 2048},
        {"gif, 2048²", tilepictures::Gif(2048, 2048, Content::Flat), 2048},
        {"jpeg, 2048²", tilepictures::Jpeg({2048, 2048, 3, Content::Flat}), 2048},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << ", " << row.bytes.size() << " bytes");
        DecodedTile image;
        TileRefusal refusal;
        ASSERT_TRUE(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(row.bytes.data()), row.bytes.size(), image,
                                    &refusal))
            << static_cast<int>(refusal.problem);
        EXPECT_EQ(image.width, row.side);
        EXPECT_EQ(image.height, row.side);
        // One colour throughout.
        EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), image.pixels.front()),
                  static_cast<std::ptrdiff_t>(image.pixels.size()));
    }
}

} // namespace
