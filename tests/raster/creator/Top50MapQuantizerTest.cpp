// The colour quantiser: the learning network's sampling, the reduced sheet's
// header and pixels, the quality against ImageMagick, the refusals that
// write nothing, and reductions that stop or fail leaving every map as it was.
#include "raster/creator/Top50MapQuantizer.h"

#include "raster/creator/NeuralNetQuantizer.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/format/Top50Sheet.h"
#include "raster/georef/GeoRefWebMercator.h"

#include "support/TestSupport.h"
#include "support/raster/creator/MemoryImage.h"
#include "support/raster/format/SheetFixtures.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

using namespace kvtest::raster;

namespace {

// The points differ in both row and column and don't depend on the picture's size, so the small
// and large maps of these tests share them.
const GeoRefPoint Corners[] = {{50, 10, 0, 0}, {49, 11, 1000, 1000}};

// Each file's name and a hash of its bytes.
std::map<std::string, std::size_t> Files(const std::string& folder)
{
    // Two of these compared with == reveal a file that was added, removed or changed. The hashes
    // are compared within one run only, as std::hash may give other values in the next.
    std::map<std::string, std::size_t> files;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            // Leaves out "." and "..", which readdir lists too, along with any other name that
            // starts with a dot.
            if (e->d_name[0] == '.')
                continue;
            std::ifstream in(folder + "/" + e->d_name, std::ios::binary);
            files[e->d_name] =
                std::hash<std::string>()(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        ::closedir(dir);
    }
    return files;
}

// A scanned-map-like picture: smooth shading, areas of a few flat colours and
// a little noise.
MemoryImage Landscape(int width, int height, unsigned seed)
{
    MemoryImage image(width, height, 24);
    std::mt19937 rng(seed);
    // Written as 0xBBGGRR, so 0x3080E0 is red 224, green 128 and blue 48.
    const std::uint32_t flat[] = {0x3080E0, 0x40B040, 0xF0F0F0, 0x2020C0, 0x80D0F0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t rgb;
            // Cuts the picture into blocks of 37 x 29 pixels. The block at (40, 30) gives (7 + 3)
            // % 9 = 1 and takes flat colour 1, the one at (40, 0) gives 7 and is shaded. Results 0
            // to 4 are flat, 5 to 8 shaded.
            const int area = ((x / 37) * 7 + (y / 29) * 3) % 9;
            if (area < 5) {
                rgb = flat[area];
            } else {
                // Red grows to the right, green downwards and blue along the diagonal from 64 to
                // at most 190, so the shaded blocks hold far more colours than a small palette
                // can.
                const int r = (x * 255) / width;
                const int g = (y * 255) / height;
                const int b = ((x + y) * 127) / (width + height) + 64;
                rgb = static_cast<std::uint32_t>(r | g << 8 | b << 16);
            }
            // Noise of up to 6 per channel.
            const int n = static_cast<int>(rng() % 7) - 3;
            // One number from -3 to 3 shifts the three channels of a pixel together, so noise
            // changes its brightness more than its hue.
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                // Without the clamp a channel of 0 with noise -3 would turn negative, and its
                // upper bits would spill into the other channels when they are put together.
                const int v = std::clamp(static_cast<int>((rgb >> (8 * c)) & 0xFF) + n, 0, 255);
                out |= static_cast<std::uint32_t>(v) << (8 * c);
            }
            image.Set(x, y, out);  // 0xBBGGRR
        }
    }
    return image;
}

// Returns the path without an extension, and callers append ".mph" or ".mpr" where they need a
// file. The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
std::string WriteMap(const kvtest::TempFolder& folder, const std::string& name, const MemoryImage& image)
{
    const GeoRefWebMercator geoRef(Corners, 2, 0, nullptr);
    Top50MapCreator creator;
    const std::string path = folder.Path(name);
    EXPECT_TRUE(creator.Create(PathToWide(path), &image, &geoRef, false, nullptr, nullptr)) << creator.GetError();
    return path;
}

// Signed numbers, so that the differences taken in Distance and L1 may be negative.
struct Rgb {
    int r, g, b;
};

// Every picture pixel of a sheet of 4 or 8 bits as its palette colour, and
// its palette index.
struct Reduced {
    Top50HeaderRecord record{};
    // The picture's own width sets the row length, so pixel (x, y) is at y * width + x with no
    // fill in between.
    std::vector<int> index;  // row by row
    // Takes a pixel's position in index, not a palette index. The pixel's tile must have been
    // read, as -1 is no palette entry. Palette bytes lie in the order blue, green, red and are
    // turned round here.
    Rgb Colour(int i) const
    {
        const std::uint8_t* c = record.palette[index[static_cast<std::size_t>(i)]];
        return {c[2], c[1], c[0]};
    }
};

// A sheet that can't be opened gives a zeroed record and no pixels, so the caller's checks of the
// header fail.
Reduced ReadReduced(const std::string& path)
{
    Reduced out;
    Top50Sheet sheet;
    if (!sheet.Open(PathToWide(path)))
        return out;
    out.record = sheet.GetRecord();
    const Top50HeaderRecord& r = out.record;
    // -1 can't be a palette index, so it marks pixels whose tile could not be read.
    out.index.assign(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), -1);
    std::vector<std::uint8_t> tile(r.tileBytes);
    for (std::uint32_t row = 0; row < r.tilesDown; ++row) {
        for (std::uint32_t column = 0; column < r.tilesAcross; ++column) {
            if (sheet.ReadTile(tile.data(), tile.size(), static_cast<int>(column), static_cast<int>(row)) != tile.size())
                continue;
            for (int ty = 0; ty < r.tileHeight; ++ty) {
                for (int tx = 0; tx < r.tileWidth; ++tx) {
                    const int x = static_cast<int>(column) * r.tileWidth + tx;
                    const int y = static_cast<int>(row) * r.tileHeight + ty;
                    // Drops the fill to the right of and below the picture, which would otherwise
                    // land in the next row or beyond the end of index.
                    if (x >= r.width || y >= r.height)
                        continue;
                    const std::size_t i = static_cast<std::size_t>(ty * r.tileWidth + tx);
                    // A byte for each pixel at 8 bits; any other depth is read as 4 bits, with the
                    // even pixel in the low half of the byte.
                    const int v = r.bitsPerPixel == 8 ? tile[i] : (i & 1) ? tile[i / 2] >> 4 : tile[i / 2] & 0x0F;
                    out.index[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)] = v;
                }
            }
        }
    }
    return out;
}

// Red is the low byte, as Landscape stores it. Blue is taken without a mask, so the top byte of
// the value has to be zero.
Rgb PictureColour(const MemoryImage& image, int x, int y)
{
    const std::uint32_t v = image.Get(x, y);
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v >> 16)};
}

// The straight-line distance, used for the average quality: differences of 3, 4 and 0 give 5,
// where L1 gives 7.
double Distance(Rgb a, Rgb b)
{
    return std::sqrt(double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

// The sum of the channel differences. The test of the sixteen colours uses it to decide which
// palette entry is nearest, and a straight-line distance could pick another one.
int L1(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The average distance between a pixel and its reduced colour. Both pictures must have the same
// size and at least one pixel, as the sum is divided by the pixel count.
double MeanError(const MemoryImage& image, const Reduced& reduced)
{
    double sum = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            sum += Distance(PictureColour(image, x, y), reduced.Colour(y * reduced.record.width + x));
    return sum / (double(image.GetWidth()) * image.GetHeight());
}

struct Stopper {
    int calls = 0;
    // Calls are counted from 1, so the -1 set here is never reached and the run goes to its end.
    int stopAt = -1;
    std::vector<unsigned> values;
};

// Records the progress before it decides, so the call that stops is in the list too. Only the call
// numbered stopAt returns false.
bool Stop(unsigned done, unsigned, void* context)
{
    auto* s = static_cast<Stopper*>(context);
    s->values.push_back(done);
    return ++s->calls != s->stopAt;
}

// A picture for the network alone, counting the pixels asked for.
class CountingImage : public NeuralNetQuantizer::IImage {
public:
    CountingImage(int width, int height) : width_(width), height_(height) {}
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    // Even pixels are black and odd ones white, so the network has exactly two colours to learn
    // and the test knows what it must find.
    bool GetPixel(std::int64_t n, int& blue, int& green, int& red) override
    {
        // Noted before the answer is given, so a refused pixel counts as asked for: with stopAfter
        // at 10 the list ends at 11.
        asked.push_back(n);
        blue = green = red = static_cast<int>(n % 2) * 255;
        return stopAfter < 0 || static_cast<int>(asked.size()) <= stopAfter;
    }
    std::vector<std::int64_t> asked;
    // A negative number means no limit.
    int stopAfter = -1;

private:
    int width_, height_;
};

} // namespace

TEST(NeuralNetQuantizerTest, SamplesDistinctPixelsAtItsFactor)
{
    struct Case {
        int width, height, factor;
        std::size_t samples;
    };
    // 25 pixels: the factor falls to 1. 499 divides 998 x 1000, so 503 steps.
    for (const Case& c : {Case{5, 5, 5, 25}, Case{1000, 1000, 30, 33333}, Case{998, 1000, 5, 199600}}) {
        // The samples are the pixel count divided by the factor, rounded down: 1000000 / 30 is
        // 33333 and 998000 / 5 is 199600.
        CountingImage image(c.width, c.height);
        NeuralNetQuantizer net(16);
        ASSERT_TRUE(net.Quantize(image, 0, nullptr, c.factor));
        EXPECT_EQ(image.asked.size(), c.samples) << c.width;
        // A step that divides the pixel count comes back to its start too early. Steps of 499
        // through 998000 pixels would meet just 2000 different ones, and the set would be far
        // smaller than the list.
        const std::set<std::int64_t> distinct(image.asked.begin(), image.asked.end());
        EXPECT_EQ(distinct.size(), c.samples) << c.width;
        // Black and white are learnt and found again.
        std::uint8_t palette[16][4] = {};
        ASSERT_EQ(net.GetPalette(palette, 16), 16);
        // No buffer gives 0, while a buffer with room for no entries still gives the network's 16,
        // so the result is not the number of entries copied.
        EXPECT_EQ(net.GetPalette(nullptr, 16), 0);
        EXPECT_EQ(net.GetPalette(palette, 0), 16);
        const int black = net.Lookup(0, 0, 0);
        const int white = net.Lookup(255, 255, 255);
        // Learning only comes close to a colour, so a total of 12 over the three channels is
        // allowed, an average of 4 each. For white the bound is 765 - 12 = 753.
        EXPECT_LE(palette[black][0] + palette[black][1] + palette[black][2], 12) << c.width;
        EXPECT_GE(palette[white][0] + palette[white][1] + palette[white][2], 753) << c.width;
    }
    CountingImage stopped(100, 100);
    // Ten pixels are delivered and the eleventh is refused, after which the network must not ask
    // again.
    stopped.stopAfter = 10;
    NeuralNetQuantizer net(256);
    EXPECT_FALSE(net.Quantize(stopped, 0, nullptr, 1));
    EXPECT_EQ(stopped.asked.size(), 11u);
    // A width of 0 leaves nothing to sample, and that is a failure rather than an untrained
    // network.
    CountingImage empty(0, 7);
    EXPECT_FALSE(net.Quantize(empty, 0, nullptr, 1));
}

TEST(Top50MapQuantizerTest, ReducesTrueColourToSixteenColours)
{
    kvtest::TempFolder folder("kv-quantizer");
    // 512 x 512 makes 2 x 2 tiles of 256 x 256. At 4 bits each takes 65536 / 2 = 32768 bytes, the
    // size expected below.
    MemoryImage image = Landscape(512, 512, 7);
    image.title = "Landscape";
    image.scale = 25000;
    const std::string path = WriteMap(folder, "m", image);
    Top50Sheet before;
    ASSERT_TRUE(before.Open(PathToWide(path + ".mph")));
    // A copy, since the sheet is closed before the values are compared with the reduced one.
    const Top50HeaderRecord source = before.GetRecord();
    before.Close();

    Top50MapQuantizer quantizer;
    Stopper progress;
    ASSERT_TRUE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(folder.Path("q")).c_str(), 4, nullptr, Stop,
                                   &progress))
        << quantizer.GetError();
    const Reduced q = ReadReduced(folder.Path("q.mph"));
    const Top50HeaderRecord& r = q.record;
    EXPECT_EQ(r.bitsPerPixel, 4u);
    EXPECT_EQ(r.colourCount, 16);
    EXPECT_EQ(r.tileBytes, 32768u);
    EXPECT_STREQ(r.name, "Landscape");
    EXPECT_EQ(r.scale, 25000);
    EXPECT_EQ(r.tileWidth, source.tileWidth);
    EXPECT_EQ(r.tilesAcross, source.tilesAcross);
    EXPECT_EQ(r.tilesDown, source.tilesDown);
    EXPECT_EQ(r.projection, source.projection);
    EXPECT_EQ(r.refPointCount, source.refPointCount);
    // Compared byte for byte: the reduction changes colours only, so the geo-reference has to come
    // through without any rounding.
    EXPECT_EQ(0, std::memcmp(r.refPoints, source.refPoints, sizeof r.refPoints));
    EXPECT_EQ(0, std::memcmp(r.coefficients, source.coefficients, sizeof r.coefficients));
    // Entries past the sixteen in use must be zero, not remains of a larger palette.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(r.palette[i][0] | r.palette[i][1] | r.palette[i][2], 0) << i;

    // Each pixel holds the palette entry nearest to its colour.
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const Rgb c = PictureColour(image, x, y);
            const int i = q.index[static_cast<std::size_t>(y * 512 + x)];
            // Catches a pixel whose tile was not read before Colour uses its index.
            ASSERT_GE(i, 0);
            // Larger than any distance between two colours, which is at most 3 * 255 = 765.
            int best = 1 << 30;
            for (int p = 0; p < 16; ++p)
                best = std::min(best, L1(c, {r.palette[p][2], r.palette[p][1], r.palette[p][0]}));
            // Compares distances and not indices, because two entries can be equally near and
            // either is then right.
            ASSERT_EQ(L1(c, q.Colour(y * 512 + x)), best) << x << "," << y;
        }
    }
    // Progress climbs over the three passes to about the tile count.
    ASSERT_FALSE(progress.values.empty());
    // Equal neighbours pass as sorted. They are to be expected, since three passes over four tiles
    // share a scale that ends at about 4.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_GE(progress.values.back(), 2u);
    EXPECT_LE(progress.values.back(), 4u);
}

TEST(Top50MapQuantizerTest, ColourErrorIsCloseToImageMagick)
{
    if (std::system("convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    kvtest::TempFolder folder("kv-quantizer");
    const MemoryImage image = Landscape(512, 256, 3);
    const std::string path = WriteMap(folder, "m", image);
    // Reduces to 16 and to 256 colours, each time over the same output map.
    for (const int bits : {4, 8}) {
        Top50MapQuantizer quantizer;
        ASSERT_TRUE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(folder.Path("q")).c_str(), bits, nullptr,
                                       nullptr, nullptr));
        const double ours = MeanError(image, ReadReduced(folder.Path("q.mph")));

        std::ostringstream ppm;
        // A binary PPM: a short text header, then three bytes per pixel in the order red, green,
        // blue, without padding.
        ppm << "P6\n" << image.GetWidth() << " " << image.GetHeight() << "\n255\n";
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const Rgb c = PictureColour(image, x, y);
                ppm << static_cast<char>(c.r) << static_cast<char>(c.g) << static_cast<char>(c.b);
            }
        folder.Write("in.ppm", ppm.str());
        // Dithering would mix neighbouring colours and raise the error of single pixels, so it is
        // turned off to compare nearest colours on both sides. The shift gives 16 or 256 colours.
        const std::string command = "convert " + folder.Path("in.ppm") + " -dither None -colors "
                                  + std::to_string(1 << bits) + " " + folder.Path("out.ppm");
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(folder.Path("out.ppm"), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        // Skips the single white space after the largest value. The >> before it stops short of
        // that byte, and leaving it would shift each channel by one.
        in.get();
        ASSERT_EQ(magic, "P6");
        ASSERT_EQ(w, image.GetWidth());
        double theirs = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Variables in one declaration are set from left to right, so the three reads take
                // the bytes in file order.
                const int r = in.get(), g = in.get(), b = in.get();
                theirs += Distance(PictureColour(image, x, y), {r, g, b});
            }
        theirs /= double(w) * h;
        // Allows an average error up to a fifth larger than ImageMagick's. The bound is relative
        // because the error depends on the picture and the number of colours.
        EXPECT_LE(ours, 1.2 * theirs) << bits << " bits: ours " << ours << ", ImageMagick " << theirs;
        std::printf("mean colour error at %d bits: %.3f, ImageMagick's %.3f\n", bits, ours, theirs);
    }
}

TEST(Top50MapQuantizerTest, MissingTilesAndPaletteSheets)
{
    kvtest::TempFolder folder("kv-quantizer");
    // 8 bits, 20 grey shades and a white entry that is the fill.
    MemoryImage image(512, 256, 8);
    for (int i = 0; i < 20; ++i)
        image.palette.push_back({static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(i * 10),
                                 static_cast<std::uint8_t>(i * 10), 0});
    // Entry 20 is the brightest and so becomes the fill. The picture itself uses just 0 to 19, so
    // white can come from nowhere else.
    image.palette.push_back({255, 255, 255, 0});
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            image.Set(x, y, static_cast<std::uint32_t>((x / 8 + y / 8) % 20));
    const std::string path = WriteMap(folder, "m", image);
    // Drop the second tile from the index.
    {
        std::fstream tiles(folder.Path("m.mpr"), std::ios::in | std::ios::out | std::ios::binary);
        // The tile file begins with an index of 8 bytes per tile, so the second tile's entry
        // starts at byte 8. Zero there marks the tile as missing. Opening for reading and writing
        // keeps the rest of the file, where writing alone would empty it.
        tiles.seekp(8);
        const char zero[8] = {};
        tiles.write(zero, 8);
    }
    Top50MapQuantizer quantizer;
    ASSERT_TRUE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(folder.Path("q")).c_str(), 4, nullptr,
                                   nullptr, nullptr))
        << quantizer.GetError();
    const Reduced q = ReadReduced(folder.Path("q.mph"));
    EXPECT_EQ(q.record.bitsPerPixel, 4u);
    // The missing tile is the fill: white, or the grey nearest to it.
    const Rgb fill = q.Colour(100 * 512 + 300);
    EXPECT_GE(fill.r, 150);
    // The opposite corner of the same tile, (511, 255), must have the same colour, as a missing
    // tile is filled evenly.
    EXPECT_EQ(fill.r, q.Colour(255 * 512 + 511).r);
    // The tile that was there keeps its shades apart.
    EXPECT_LT(q.Colour(0).r, 40);
}

TEST(Top50MapQuantizerTest, RefusalsWriteNothing)
{
    kvtest::TempFolder folder("kv-quantizer");
    MemoryImage four(40, 30, 4);
    for (int i = 0; i < 16; ++i)
        four.palette.push_back({static_cast<std::uint8_t>(i * 16), 0, 0, 0});
    MemoryImage eight(40, 30, 8);
    // The same 16 colours at 8 bits, so the two maps differ in depth and not in palette.
    eight.palette = four.palette;
    const std::string fourPath = WriteMap(folder, "four", four);
    const std::string eightPath = WriteMap(folder, "eight", eight);
    const std::string colourPath = WriteMap(folder, "colour", Landscape(40, 30, 1));
    // The committed text header without tiles.
    std::string text = SheetFixtureBytes("text.mph");
    // The lengths 16 and 14 are those of the texts searched for. Should the fixture no longer
    // contain one of them, replace throws and the test fails instead of running with an unchanged
    // header.
    text.replace(text.find("Kacheln_XY = 3 2"), 16, "Kacheln_XY = 0 0");
    // 24 bits let this header past the colour depth check, so that the case reaches the error it
    // is meant for.
    text.replace(text.find("BitsProPixel=8"), 14, "BitsProPixel=24");
    folder.Write("text.mph", text);
    folder.Write("text.mpr", "");
    // Taken once the sources are written, so any later difference comes from the quantizer.
    const auto files = Files(folder.Path());

    struct Case {
        std::string source;
        int bits;
        int error;
    };
    // A source must be deeper than the result, so 4 to 4 and 8 to 8 bits are refused. The depths 3
    // and 9 lie just outside the 4 and 8 that can be asked for.
    const Case cases[] = {
        {fourPath, 4, MapQuantizerBadColourDepth},
        {eightPath, 8, MapQuantizerBadColourDepth},
        {colourPath, 3, MapQuantizerBadColourDepth},
        {colourPath, 9, MapQuantizerBadColourDepth},
        {folder.Path("none"), 4, MapQuantizerBadMap},
        {"", 4, MapQuantizerBadParameter},
        {folder.Path("text"), 4, MapQuantizerMapTempFailed},
    };
    for (const Case& c : cases) {
        Top50MapQuantizer quantizer;
        EXPECT_FALSE(quantizer.Quantize(PathToWide(c.source).c_str(), PathToWide(folder.Path("out")).c_str(), c.bits,
                                        nullptr, nullptr, nullptr))
            << c.source;
        EXPECT_EQ(quantizer.GetError(), c.error) << c.source << " " << c.bits;
        // Each error that can come up here must also have a text to show to the user.
        EXPECT_NE(GetMapQuantizerErrorText(quantizer.GetError()), nullptr);
        EXPECT_EQ(Files(folder.Path()), files) << c.source;
    }
    Top50MapQuantizer quantizer;
    EXPECT_FALSE(quantizer.Quantize(nullptr, L"x", 4, nullptr, nullptr, nullptr));
    EXPECT_EQ(quantizer.GetError(), MapQuantizerBadParameter);
    // A temporary folder that does not exist.
    EXPECT_FALSE(quantizer.Quantize(PathToWide(colourPath).c_str(), PathToWide(folder.Path("out")).c_str(), 4,
                                    PathToWide(folder.Path("missing")).c_str(), nullptr, nullptr));
    EXPECT_EQ(quantizer.GetError(), MapQuantizerCreateTempFailed);
    EXPECT_EQ(Files(folder.Path()), files);
}

TEST(Top50MapQuantizerTest, StopsAndFailuresLeaveTheMapsAsTheyWere)
{
    kvtest::TempFolder folder("kv-quantizer");
    // 600 x 300 pixels make 3 x 2 tiles, the six that the numbers of calls below rest on.
    const std::string path = WriteMap(folder, "m", Landscape(600, 300, 5));
    WriteMap(folder, "q", Landscape(50, 50, 6));  // an older output
    const auto files = Files(folder.Path());
    // Six tiles, six calls in each pass. Stopped in the first pass, in the
    // learning and after the last tile; over another map and over the source
    // itself.
    for (const int stopAt : {2, 8, 18}) {
        // With six calls in a pass, call 2 is in the first, 8 = 6 + 2 in the second and 18 = 3 * 6
        // is the last of the third. Writing over the source is the harder case, as the map being
        // read must survive as well.
        for (const std::string& output : {folder.Path("q"), path}) {
            Stopper stopper;
            stopper.stopAt = stopAt;
            Top50MapQuantizer quantizer;
            EXPECT_FALSE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(output).c_str(), 8, nullptr, Stop,
                                            &stopper));
            // Holds for call 18 too: a stop after the last tile still counts, although the new map
            // is then ready to be put in place.
            EXPECT_EQ(quantizer.GetError(), MapQuantizerStopped) << stopAt;
            EXPECT_EQ(Files(folder.Path()), files) << stopAt << " " << output;
        }
    }
    // An output folder that cannot be written.
    Top50MapQuantizer quantizer;
    // The folder "no" does not exist and must not be created. The failure is reported as one of
    // the header.
    EXPECT_FALSE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(folder.Path("no/q")).c_str(), 8, nullptr,
                                    nullptr, nullptr));
    EXPECT_EQ(quantizer.GetError(), MapQuantizerHeaderWriteFailed);
    EXPECT_EQ(Files(folder.Path()), files);
}

namespace {

// Removes, at the last tile, the temporary file that would replace the file
// whose name starts with prefix, so that it cannot be put in place.
struct Saboteur {
    std::string folder;
    std::string prefix;
    // Counts the calls over the three passes, since a call doesn't say which pass it belongs to.
    // The unnamed namespace keeps this type apart from the one of the same name in the creator's
    // tests.
    int calls = 0;
};

bool RemoveTemporary(unsigned, unsigned, void* context)
{
    auto* s = static_cast<Saboteur*>(context);
    // Three passes of six tiles make call 18 the last one, so this fits a source of 600 x 300
    // pixels. A source with another number of tiles needs another number here.
    if (++s->calls != 18)
        return true;
    if (DIR* dir = ::opendir(s->folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // The prefix ends in a dot, so "q.mph." fits the temporary file but not the older
            // q.mph, which is shorter and has to stay.
            if (name.size() > s->prefix.size() && name.compare(0, s->prefix.size(), s->prefix) == 0)
                std::remove((s->folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    // Going on makes the quantizer run into the missing file itself. A false would end in
    // MapQuantizerStopped instead.
    return true;
}

} // namespace

TEST(Top50MapQuantizerTest, AFileThatCannotBePutInPlaceLeavesTheOldPair)
{
    // The header or the tiles cannot be put in place once the other one is
    // ready: over another map and over the source itself, the old header and
    // tiles stay together.
    struct Case {
        const char* output;
        const char* temporary;
        int error;
    };
    // "q" is another map, "m" the source itself, and "new" has no older files: there the header
    // must not appear alone when the tiles fail.
    const Case cases[] = {
        {"q", "q.mph.", MapQuantizerHeaderWriteFailed},
        {"q", "q.mpr.", MapQuantizerTileWriteFailed},
        {"m", "m.mph.", MapQuantizerHeaderWriteFailed},
        {"m", "m.mpr.", MapQuantizerTileWriteFailed},
        {"new", "new.mpr.", MapQuantizerTileWriteFailed},
    };
    for (const Case& c : cases) {
        kvtest::TempFolder folder("kv-quantizer");
        const std::string path = WriteMap(folder, "m", Landscape(600, 300, 5));
        WriteMap(folder, "q", Landscape(50, 50, 6));
        const auto files = Files(folder.Path());
        Saboteur saboteur{folder.Path(), c.temporary};
        Top50MapQuantizer quantizer;
        EXPECT_FALSE(quantizer.Quantize(PathToWide(path).c_str(), PathToWide(folder.Path(c.output)).c_str(), 8,
                                        nullptr, RemoveTemporary, &saboteur))
            << c.temporary;
        // Shows that the file was really removed. With fewer calls the run would have failed for
        // some other reason, and the checks below would prove nothing.
        EXPECT_GE(saboteur.calls, 18) << c.temporary;
        EXPECT_EQ(quantizer.GetError(), c.error) << c.temporary;
        EXPECT_EQ(Files(folder.Path()), files) << c.temporary;
    }
}

TEST(Top50MapQuantizerTest, SameSourceAndOutputReplacesTheMap)
{
    kvtest::TempFolder folder("kv-quantizer");
    const MemoryImage image = Landscape(5, 5, 9);
    const std::string path = WriteMap(folder, "m", image);
    Top50MapQuantizer quantizer;
    // The source is named by its tile file and the output by its header. Both stand for the map m,
    // so the quantizer reads and replaces the same pair.
    ASSERT_TRUE(quantizer.Quantize(PathToWide(path + ".mpr").c_str(), PathToWide(path + ".mph").c_str(), 8, nullptr,
                                   nullptr, nullptr))
        << quantizer.GetError();
    const Reduced q = ReadReduced(path + ".mph");
    EXPECT_EQ(q.record.bitsPerPixel, 8u);
    // The palette has its full 256 entries even though the picture has just 25 pixels.
    EXPECT_EQ(q.record.colourCount, 256);
    EXPECT_EQ(q.record.width, 5);
    // 25 pixels, each learnt: few enough colours that every one keeps close.
    for (int i = 0; i < 25; ++i)
        EXPECT_LE(Distance(PictureColour(image, i % 5, i / 5), q.Colour(i)), 40.0) << i;
    // The header and the tile file, with no temporary file left beside them.
    EXPECT_EQ(Files(folder.Path()).size(), 2u);
}
