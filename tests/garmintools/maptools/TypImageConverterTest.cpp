/*
 * Checks the text that turns a picture into a TYP source, once as an mkgmap XPM block and once as
 * a MapTk block. A test builds a small TypPicture, calls Convert and compares the narrowed report,
 * which also carries the error when Convert returns false. One test closes the loop by decoding a
 * TYP that mkgmap compiled from the block and comparing its pixels with the picture. The others
 * cover size limits, colour reduction and the order of the palette.
 */
#include "garmintools/maptools/TypImageConverter.h"

#include "garmin/typ/TypElements.h"
#include "garmin/typ/TypFile.h"
#include "garmin/typ/TypIndexCursor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Makes a picture without a palette in which all pixels have the same 0xAARRGGBB value. Pixels are
// stored row by row, so (x, y) is at y * width + x. A size of 0 by 0 gives an empty pixel list,
// which the size test uses.
TypPicture Deep(int width, int height, std::uint32_t fill)
{
    TypPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return picture;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(TypImageConverter, SixteenSquareWithThreeColoursPutsBlueFirst)
{
    // Red in the first row, green in the second, blue (the most frequent)
    // everywhere else; red is met first.
    TypPicture picture = Deep(16, 16, 0xFF0000FF);
    // Index x is the first row and 16 + x the second. This leaves 16 red, 16 green and 224 blue
    // pixels.
    for (int x = 0; x < 16; ++x) {
        picture.pixels[static_cast<std::size_t>(x)] = 0xFFFF0000;
        picture.pixels[16 + static_cast<std::size_t>(x)] = 0xFF00FF00;
    }
    std::wstring report;
    ASSERT_TRUE(TypImageConverter::Convert(picture, report));
    const std::string text = Narrow(report);
    // Colours are numbered by falling count: blue with 224 gets 0. Red and green tie at 16, so the
    // one met first gets 1 and the other 2.
    EXPECT_EQ(text.rfind("Image size: 16x16\n\n-- XPM (mkgmap) --\n[_point/_line/_polygon]\nType=0x????\n"
                         "String1=0x04,English description\nString2=0x02,German description\nExtendedLabels=N\n"
                         "Xpm=\"16 16 3 1\"\n\"0 c #0000ff\"\n\"1 c #ff0000\"\n\"2 c #00ff00\"\n\"1111111111111111\"\n"
                         "\"2222222222222222\"\n\"0000000000000000\"\n",
                  0),
        0u)
        << text;
    // Two of the 16 rows are red and green, which leaves 14. The quotes in the pattern keep the
    // unquoted MapTk rows out of the count.
    EXPECT_EQ(kvtest::CountOf(text, "\"0000000000000000\"\n"), 14u);
    // The line after the semicolon is a column ruler, each digit being the column number modulo
    // 10.
    EXPECT_NE(text.find(";0123456789012345\n[end]\n\n-- MapTk --\n[POI/Polyline/Polygon]\nType=0x????\n"
                        "String=4,English description\nString=4,German description\nColor=0,0x0000ff\n"
                        "Color=1,0xff0000\nColor=2,0x00ff00\nLine=1111111111111111\nLine=2222222222222222\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(kvtest::CountOf(text, "Line="), 16u);
    EXPECT_EQ(text.substr(text.size() - 6), "[END]\n");
}

TEST(TypImageConverter, XpmBlockCompilesWithMkgmapToTheSamePixels)
{
    TypPicture picture = Deep(16, 16, 0xFF0000FF);
    for (int x = 0; x < 16; ++x) {
        picture.pixels[static_cast<std::size_t>(x)] = 0xFFFF0000;
        picture.pixels[16 + static_cast<std::size_t>(x)] = 0xFF00FF00;
    }
    std::wstring report;
    ASSERT_TRUE(TypImageConverter::Convert(picture, report));
    std::string block = Narrow(report);
    // Cuts the mkgmap block out of the report: from its section line up to and including "[end]"
    // with its line end, which is 6 characters.
    block = block.substr(block.find("[_point/_line/_polygon]"));
    block = block.substr(0, block.find("[end]\n") + 6);
    block.replace(0, block.find('\n'), "[_point]");
    block.replace(block.find("Type=0x????"), 11, "Type=0x2f06");
    // imported.txt holds the block with its placeholders filled; make_typ.sh
    // compiled it with mkgmap into imported.typ.
    std::ifstream in(kvtest::TestDataPath("data/garmin/typ/imported.txt"));
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ties the compiled file to the converter's current output. When the report format changes,
    // imported.txt and imported.typ have to be made anew together, or the pixel check below would
    // test an old block.
    EXPECT_NE(source.find(block), std::string::npos) << block;

    TypFile typ;
    ASSERT_TRUE(typ.Open(kvtest::TestDataPath("data/garmin/typ/imported.typ").wstring()));
    TypIndexCursor cursor(typ, TypSectionKind::Points);
    // The cursor has to be loaded before its code and element are read.
    ASSERT_TRUE(cursor.Load());
    EXPECT_EQ(cursor.GetCode(), 0x2f06u);
    TypPointElement element;
    ASSERT_TRUE(DecodeTypPoint(cursor.GetElement(), cursor.GetSectionEnd(), typ.GetCodePage(), element));
    ASSERT_TRUE(element.hasDayIcon);
    // Both sizes are asserted before the loop, which relies on them for ColorAt.
    ASSERT_EQ(element.dayIcon.width, 16);
    ASSERT_EQ(element.dayIcon.height, 16);
    // The decoded icon gives plain RGB, so the alpha byte is masked off the source pixel:
    // 0xFFFF0000 is compared as 0xFF0000.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(element.dayIcon.ColorAt(x, y), picture.pixels[static_cast<std::size_t>(y * 16 + x)] & 0xFFFFFFu)
                << x << "," << y;
}

TEST(TypImageConverter, SizeLimitsStopWithTheSizeLineAndTheError)
{
    struct Case {
        int width, height;
        const char* report;
    };
    // 33 is one above the limit, tried in each direction alone. The size line comes before the
    // error, and nothing follows it.
    const Case cases[] = {
        {33, 10, "Image size: 33x10\nError: Image size is to large (WxH:33x10, allowed:32x32).\n"},
        {10, 33, "Image size: 10x33\nError: Image size is to large (WxH:10x33, allowed:32x32).\n"},
        {0, 0, "Image size: 0x0\nError: Image is empty.\n"},
    };
    for (const Case& c : cases) {
        std::wstring report;
        EXPECT_FALSE(TypImageConverter::Convert(Deep(c.width, c.height, 0xFF000000), report));
        EXPECT_EQ(Narrow(report), c.report);
    }
    std::wstring report;
    // The largest allowed picture passes. Its ruler has 32 digits and so ends with 1, for column
    // 31.
    ASSERT_TRUE(TypImageConverter::Convert(Deep(32, 32, 0xFF000000), report));
    EXPECT_NE(Narrow(report).find("\n;01234567890123456789012345678901\n"), std::string::npos);
}

TEST(TypImageConverter, SixtyThreeColoursAreReducedToAtMostSixtyTwo)
{
    for (int colours : {62, 63}) {
        // 8 x 8 pixels holding that many distinct colours.
        TypPicture picture = Deep(8, 8, 0);
        for (int i = 0; i < 64; ++i) {
            // Pixels past the last colour repeat it: for 62 colours, pixels 61 to 63 share one
            // value. Stepping by 4 keeps the colours distinct and within a byte, as 62 * 4 is 248.
            const auto c = static_cast<std::uint32_t>(std::min(i, colours - 1));
            picture.pixels[static_cast<std::size_t>(i)] = 0xFF000000u | (c * 4) << 16 | (255 - c * 4);
        }
        std::wstring report;
        ASSERT_TRUE(TypImageConverter::Convert(picture, report)) << Narrow(report);
        const std::string text = Narrow(report);
        // The count in the message is part of the searched text, so it must be the number of
        // colours before the reduction.
        const bool reduced = text.find("Info: Too many colors (63), reducing color depth.\n") != std::string::npos;
        EXPECT_EQ(reduced, colours == 63) << text;
        if (reduced)
            EXPECT_LE(kvtest::CountOf(text, "Color="), 62u);
        else
            EXPECT_EQ(kvtest::CountOf(text, "Color="), 62u);
    }
}

TEST(TypImageConverter, EqualCountsKeepFirstMetOrderAndAlphaMakesAColour)
{
    TypPicture picture = Deep(4, 1, 0);
    // The two values differ only in alpha and occur twice each. They count as two colours,
    // although both are printed as #00ff00, because the XPM line has no alpha.
    picture.pixels = {0xFF00FF00, 0x8000FF00, 0xFF00FF00, 0x8000FF00};
    std::wstring report;
    ASSERT_TRUE(TypImageConverter::Convert(picture, report));
    EXPECT_NE(Narrow(report).find("Xpm=\"4 1 2 1\"\n\"0 c #00ff00\"\n\"1 c #00ff00\"\n\"0101\"\n"), std::string::npos)
        << Narrow(report);

    // A palette picture: unused entries go, equal counts keep index order.
    TypPicture indexed;
    indexed.width = 3;
    indexed.height = 1;
    indexed.indexed = true;
    indexed.palette = {0x111111, 0x222222, 0x333333};
    indexed.pixels = {2, 0, 2};
    // Index 2 is used twice, index 0 once and index 1 not at all. The most frequent moves to the
    // front, so 2 becomes 0, 0 becomes 1, and the pixels are rewritten to match.
    TypImageConverter::CompactPalette(indexed);
    EXPECT_EQ(indexed.palette, (std::vector<std::uint32_t>{0x333333, 0x111111}));
    EXPECT_EQ(indexed.pixels, (std::vector<std::uint32_t>{0, 1, 0}));
}

TEST(TypImageConverter, FailedReductionIsReported)
{
    TypPicture picture = Deep(8, 8, 0);
    // The values 0 to 63 are 64 distinct colours, enough to require a reduction.
    for (int i = 0; i < 64; ++i)
        picture.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    std::wstring report;
    // The third argument replaces the reduction step, which lets the test force its failure. The
    // report then ends with the error and contains no XPM or MapTk block.
    EXPECT_FALSE(TypImageConverter::Convert(picture, report, [](TypPicture&) { return false; }));
    EXPECT_EQ(Narrow(report), "Image size: 8x8\nInfo: Too many colors (64), reducing color depth.\n"
                              "Error: Reducing color depth failed.\n");
}

} // namespace
