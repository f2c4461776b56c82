/*
 * Checks how TYP data becomes the styles for lines, polygons and points, and how these mix with
 * the built-in ones. Bytes come from a compiled file or from a TypBuilder, are attached to a
 * TypFile and then loaded into a GarminTyp, which answers by type code. Without loaded data the
 * built-in styles and general fallbacks answer; loading takes the fallbacks away and Reset brings
 * them back. Filter and font scale are state of the GarminTyp, so the order of steps within a test
 * matters.
 */
#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/TypFile.h"

#include "support/TestSupport.h"
#include "support/garmin/typ/TypBuilder.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace kvtest::garmin;

namespace {

// Returns no bytes if the file cannot be opened, which is why the callers check for an empty
// result first.
Bytes ReadCompiledTyp()
{
    std::ifstream in(kvtest::TestDataPath("data/garmin/typ/styles.typ"), std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads only what Attach accepted. The TypFile ends with this function, and the bytes are often a
// temporary, so the styles looked up afterwards must not depend on either.
bool LoadBytes(GarminTyp& typ, const Bytes& bytes)
{
    TypFile file;
    return file.Attach(bytes.data(), bytes.size()) && typ.Load(file);
}

// Builds a polygon element: the type byte, the foreground, a background for type 8 only, and 32
// equal rows of four bytes. Type 14 has no background colour, so its unset bits are clear.
Bytes PatternPolygon(std::uint8_t type, std::uint32_t foreground, std::uint32_t background, std::uint32_t row)
{
    Bytes b{type};
    PutColor(b, foreground);
    if (type == 8)
        PutColor(b, background);
    for (int i = 0; i < 32; ++i)
        Put(b, row, 4);
    return b;
}

} // namespace

// The styles of a TYP text source compiled by mkgmap (tests/data/garmin/typ/styles.txt).
TEST(GarminTypTest, LoadsTheCompiledStyles)
{
    const Bytes bytes = ReadCompiledTyp();
    ASSERT_FALSE(bytes.empty());
    GarminTyp typ;
    ASSERT_TRUE(LoadBytes(typ, bytes));

    // Line 0x01: width 3, border 1, red on black: a 3-px red pen inside a
    // 5-px black one, flat ends.
    const GarminTypStyle* highway = typ.FindLineStyle(0x01);
    ASSERT_NE(highway, nullptr);
    EXPECT_EQ(highway->name, L"Highway");
    // Both pens can be absent, as for the trail below, so they are checked before they are
    // followed.
    ASSERT_TRUE(highway->inner && highway->border);
    EXPECT_EQ(highway->inner->width, 3);
    EXPECT_EQ(highway->inner->colour, 0xFF0000u);
    EXPECT_TRUE(highway->inner->flatEnds);
    EXPECT_TRUE(highway->inner->dashes.empty());
    EXPECT_EQ(highway->border->width, 5);
    EXPECT_EQ(highway->border->colour, 0x000000u);
    EXPECT_TRUE(highway->border->flatEnds);
    EXPECT_EQ(highway->font, 11 + 18 - 16);  // the built-in style's font stays

    // Line 0x16: one colour, width 2, round ends, no label.
    const GarminTypStyle* trail = typ.FindLineStyle(0x16);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->name, L"Trail");
    ASSERT_TRUE(trail->inner);
    EXPECT_FALSE(trail->border);
    EXPECT_EQ(trail->inner->width, 2);
    EXPECT_EQ(trail->inner->colour, 0x00FF00u);
    EXPECT_FALSE(trail->inner->flatEnds);
    // A font of -1 means that no label is drawn.
    EXPECT_EQ(trail->font, -1);

    // Line 0x10: two equal rows of 8 on, 8 off with a clear background: a
    // dashed pen of width 2.
    const GarminTypStyle* dashes = typ.FindLineStyle(0x10);
    ASSERT_NE(dashes, nullptr);
    ASSERT_TRUE(dashes->inner);
    // The dashed pen takes the place of the line's pattern, so none is kept.
    EXPECT_FALSE(dashes->linePattern);
    EXPECT_EQ(dashes->inner->width, 2);
    EXPECT_EQ(dashes->inner->colour, 0x0000FFu);
    EXPECT_TRUE(dashes->inner->flatEnds);
    EXPECT_EQ(dashes->inner->dashes, (std::vector<double>{8, 8, 8, 8}));
    EXPECT_EQ(dashes->font, -1);  // no built-in style, no font chosen

    // Polygon "Lake" in #0000FF: a solid blue brush.
    const GarminTypStyle* lake = typ.FindPolygonStyle(0x3C);
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->name, L"Lake");
    EXPECT_EQ(lake->brush.kind, TypBrushKind::Solid);
    EXPECT_EQ(lake->brush.colour, 0x0000FFu);
    // Polygon 0x01: a chequered red and black pattern.
    const GarminTypStyle* town = typ.FindPolygonStyle(0x01);
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->brush.kind, TypBrushKind::Pattern);
    EXPECT_EQ(town->brush.colour, 0xFF0000u);
    EXPECT_EQ(town->brush.background, 0x000000u);
    // 0x5 is 0101 and 0xA is 1010: each row is the inverse of its neighbour, which makes the
    // chequers.
    EXPECT_EQ(town->brush.pattern[0], 0x55555555u);
    EXPECT_EQ(town->brush.pattern[1], 0xAAAAAAAAu);
    const GarminTypStyle* extended = typ.FindPolygonStyle(0x10101);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->name, L"Extended");
    EXPECT_EQ(extended->brush.colour, 0x00FF00u);

    // Draw order 0x3c, 0x4b, separator, 0x01, separator, 0x10101.
    EXPECT_EQ(lake->drawOrder, 1u);
    EXPECT_EQ(typ.FindPolygonStyle(0x4B)->drawOrder, 1u);
    EXPECT_EQ(town->drawOrder, 2u);
    EXPECT_EQ(extended->drawOrder, 3u);
    // The largest number puts a type without an order behind all ordered ones, as the comparison
    // of 0x50 with 0x10101 shows.
    EXPECT_EQ(typ.FindPolygonStyle(0x50)->drawOrder, 0xFFFFFFFFu);  // built-in, unordered
    EXPECT_EQ(typ.ComparePolygonOrder(0x3C, 0x01), -1);
    EXPECT_EQ(typ.ComparePolygonOrder(0x4B, 0x3C), 1);   // equal order: by code
    EXPECT_EQ(typ.ComparePolygonOrder(0x50, 0x10101), 1);
    EXPECT_EQ(typ.ComparePolygonOrder(0x2F, 0x50), -1);  // neither ordered, 0x2F has no style
    EXPECT_EQ(typ.ComparePolygonOrder(0x3C, 0x3C), 0);

    // Point 0x2a00: language 4 wins over 0, small font, green label, the
    // icon's pixels as drawn in the source.
    const GarminTypStyle* dining = typ.FindPointStyle(0x2A00);
    ASSERT_NE(dining, nullptr);
    EXPECT_EQ(dining->name, L"Dining");
    EXPECT_EQ(dining->font, 10);
    EXPECT_EQ(dining->labelColour, 0x00FF00u);
    ASSERT_TRUE(dining->HasIcon());
    EXPECT_EQ(dining->icon->ColorAt(0, 0), 0x0000FFu);
    EXPECT_EQ(dining->icon->ColorAt(1, 0), 0xFFFF00u);
    EXPECT_TRUE(dining->icon->IsTransparent(0, 1));
    EXPECT_EQ(dining->icon->ColorAt(1, 1), 0x0000FFu);
    EXPECT_EQ(dining->symbolWidth, 1);
    EXPECT_EQ(dining->symbolHeight, 1);

    const GarminTypStyle* bank = typ.FindPointStyle(0x2F06);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->name, L"Bank");
    EXPECT_EQ(bank->labelColour, TypNoColor);
    ASSERT_TRUE(bank->HasIcon());
    // A dot stands for a clear pixel. The picture is indexed by row first, while the icon's
    // methods take x first.
    const char* rows[] = {"!!..", ".!!.", "..!!"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bank->icon->IsTransparent(x, y), rows[y][x] == '.') << x << "," << y;
    EXPECT_EQ(bank->icon->ColorAt(0, 0), 0xFF0000u);
    // These values fit half of the 4 x 3 icon: for the height of 3, the symbol size is rounded up
    // to 2 and the label offset down to 1.
    EXPECT_EQ(bank->symbolWidth, 2);
    EXPECT_EQ(bank->symbolHeight, 2);
    EXPECT_EQ(bank->labelOffsetX, 2);
    EXPECT_EQ(bank->labelOffsetY, 1);

    // Built-in types the TYP does not name keep their style; others have none.
    EXPECT_EQ(typ.FindLineStyle(0x02)->name, L"Principal highway");
    // With TYP data loaded, a point type that neither the data nor the built-in table knows gets
    // no general fallback.
    EXPECT_EQ(typ.FindPointStyle(0x2B00), nullptr);
}

// One GarminTyp goes through four states: nothing loaded, filtered, loaded with the filter still
// set, and reset. Each block relies on the state the one before it left behind.
TEST(GarminTypTest, FallbacksSlotsAndFilter)
{
    GarminTyp typ;
    const GarminTypStyle* fallback = typ.FindPointStyle(0x2A00);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->symbolWidth, 2);
    EXPECT_EQ(typ.GetFontPixelHeight(fallback->font), 8);
    // Only the lower five bits of the subtype count: 0x25 and 0x05 both give 5, just as 0x20 gives
    // 0 and finds the style of 0x0100.
    EXPECT_EQ(typ.FindPointStyle(0x2A05), typ.FindPointStyle(0x2A25)) << "one slot";
    EXPECT_EQ(typ.FindPointStyle(0x0100)->name, L"City (pop. over 8M)");
    EXPECT_EQ(typ.FindPointStyle(0x0120), typ.FindPointStyle(0x0100));
    // Type 0x20 is a contour line, so its label is turned from feet into metres: 1000 x 0.3048 =
    // 304.8, rounded to 305. Type 0x01 leaves the text alone.
    EXPECT_EQ(typ.FindLineStyle(0x20)->FormatLabel(L"1000"), L"305m");
    EXPECT_EQ(typ.FindLineStyle(0x01)->FormatLabel(L"1000"), L"1000");

    ASSERT_TRUE(typ.SetTypFilter(L"PLN: 0x01 (0)"));
    // The filter keeps type 0x01 at level 0 only. A query for any level still finds it, while line
    // types the filter does not name vanish at every level.
    EXPECT_EQ(typ.FindLineStyle(0x01, 1), nullptr);
    EXPECT_NE(typ.FindLineStyle(0x01, 0), nullptr);
    EXPECT_NE(typ.FindLineStyle(0x01, GarminTyp::AnyLevel), nullptr);
    EXPECT_EQ(typ.FindLineStyle(0x02, 0), nullptr);
    EXPECT_NE(typ.FindLineStyle(0x30, 5), nullptr) << "the fallback keeps all levels";
    std::size_t position = 0;
    EXPECT_FALSE(typ.SetTypFilter(L"PLN: 0x01 (", &position));
    // The text has 11 characters, so the error is reported at its end, where a level is missing.
    EXPECT_EQ(position, 11u);
    EXPECT_EQ(typ.FindLineStyle(0x01, 1), nullptr) << "a bad filter leaves the masks";

    // Loading TYP data: no fallbacks any more; the filter applies to the new styles.
    TypBuilder builder;
    // Section 1 holds the lines; in the tests below, section 0 holds the points and section 2 the
    // polygons.
    builder.sections[1].push_back({TypeWord(0x01), {0x06, 0x00, 0, 0, 0xFF, 2}});
    ASSERT_TRUE(LoadBytes(typ, builder.Build()));
    EXPECT_EQ(typ.FindPointStyle(0x2A00), nullptr);
    EXPECT_EQ(typ.FindLineStyle(0x01, 1), nullptr);
    EXPECT_NE(typ.FindLineStyle(0x01, 0), nullptr);
    EXPECT_EQ(typ.FindLineStyle(0x20)->FormatLabel(L"1000"), L"305m");
    TypFile empty;
    // A TypFile that was never attached has nothing to load, and the call reports that.
    EXPECT_FALSE(typ.Load(empty));
    typ.Reset();
    EXPECT_NE(typ.FindPointStyle(0x2A00), nullptr);
}

TEST(GarminTypTest, ContourLabels)
{
    struct Case {
        const wchar_t* label;
        const wchar_t* shown;
    };
    // Plain decimal numbers are converted and rounded: 12.5 feet are 3.81 m and become 4m, -100
    // become -30m. Text with a unit, an exponent, too many digits or no digit at all comes back
    // unchanged.
    const Case cases[] = {
        {L"1000", L"305m"}, {L"12.5", L"4m"},  {L"A1", L"A1"},        {L"", L""},     {L"-100", L"-30m"},
        {L"100ft", L"100ft"}, {L"1e3", L"1e3"}, {L"99999999999", L"99999999999"}, {L".", L"."}, {L"0", L"0m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatContourLabel(c.label), c.shown) << std::string(c.label, c.label + wcslen(c.label));
}

TEST(GarminTypTest, FontsAndLabelKeys)
{
    GarminTyp typ;
    // Zero and negative scales are refused and change nothing: font 0 still has 18 pixels below.
    EXPECT_FALSE(typ.SetFontScale(0));
    EXPECT_FALSE(typ.SetFontScale(-1));
    EXPECT_EQ(typ.GetFontPixelHeight(0), 18);
    EXPECT_EQ(typ.GetFontPixelHeight(10), 8);
    // Heights repeat after 11 fonts: 21 is 11 + 10 and matches font 10, 22 is twice 11 and matches
    // font 0.
    EXPECT_EQ(typ.GetFontPixelHeight(21), 8);
    EXPECT_EQ(typ.GetFontPixelHeight(22), 18);
    ASSERT_TRUE(typ.SetFontScale(1.5));
    // 18 x 1.5 = 27 and 8 x 1.5 = 12.
    EXPECT_EQ(typ.GetFontPixelHeight(0), 27);
    EXPECT_EQ(typ.GetFontPixelHeight(10), 12);

    // A fixed measurer makes the result independent of installed fonts. It adds 3 to the pixel
    // height, so font 0 at the scale set above gives 27 + 3 = 30.
    typ.SetMeasurer([](int, int px) { return GarminTyp::Extent{140, px + 3}; });
    GarminTypStyle style;
    style.font = 0;
    EXPECT_EQ(typ.GetLabelExtent(style, L"ABCDEFG").width, 14);
    EXPECT_EQ(typ.GetLabelExtent(style, L"ABCDEFG").height, 30);
    style.labelColour = 0xFFFFFF;  // Y = 255
    // The key has two bytes: the label height, 30 or 0x1E, and 255 minus the brightness of the
    // colour, which is 0 for white. The flag swaps the two bytes, and a label without a colour
    // counts as 0xFF.
    EXPECT_EQ(typ.GetLabelKey(style, false), 0x001E);
    EXPECT_EQ(typ.GetLabelKey(style, true), 0x1E00);
    style.labelColour = TypNoColor;
    EXPECT_EQ(typ.GetLabelKey(style, false), 0xFF1E);
    style.font = -1;
    // Without a font the extent is empty, whatever the measurer would return.
    EXPECT_EQ(typ.GetLabelExtent(style, L"ABC").width, 0);
}

TEST(GarminTypTest, DrawOrderAndPatterns)
{
    TypBuilder builder;
    // Each element holds 128 bytes of pattern alone, so the third one already starts past 255.
    builder.recordSize[2] = 4;  // offsets beyond 255
    builder.sections[2].push_back({TypeWord(0x01), PatternPolygon(8, 0xFF0000, 0x0000FF, 0)});
    builder.sections[2].push_back({TypeWord(0x102, 0), PatternPolygon(8, 0xFF0000, 0x0000FF, 0xFFFFFFFF)});
    builder.sections[2].push_back({TypeWord(0x102, 2), PatternPolygon(14, 0xFF0000, 0, 0)});
    builder.sections[2].push_back({TypeWord(0x102, 3), PatternPolygon(14, 0xFF0000, 0, 0x0F0F0F0F)});
    // The entry with type 0 is the separator. The last entry names subtypes by bits: 0b101 sets
    // bits 0 and 2, which puts 0x10200 and 0x10202 on level 2 and leaves 0x10203 unordered.
    builder.DrawOrder(0x01, 0);
    builder.DrawOrder(0x00, 0);
    builder.DrawOrder(0x02, 0b101);
    GarminTyp typ;
    ASSERT_TRUE(LoadBytes(typ, builder.Build()));
    // All-zero pattern, red on blue: solid blue. All set: solid red.
    const GarminTypStyle* zero = typ.FindPolygonStyle(0x01);
    EXPECT_EQ(zero->brush.kind, TypBrushKind::Solid);
    EXPECT_EQ(zero->brush.colour, 0x0000FFu);
    EXPECT_EQ(typ.FindPolygonStyle(0x10200)->brush.colour, 0xFF0000u);
    // A clear background with no bit set draws nothing.
    EXPECT_EQ(typ.FindPolygonStyle(0x10202)->brush.kind, TypBrushKind::Hollow);
    // Set and unset bits are mixed here, so it can be neither solid nor hollow and stays a pattern
    // with a clear background.
    const GarminTypStyle* clear = typ.FindPolygonStyle(0x10203);
    EXPECT_EQ(clear->brush.kind, TypBrushKind::Pattern);
    EXPECT_TRUE(clear->brush.transparent);

    EXPECT_EQ(zero->drawOrder, 1u);
    EXPECT_EQ(typ.FindPolygonStyle(0x10200)->drawOrder, 2u);
    EXPECT_EQ(typ.FindPolygonStyle(0x10202)->drawOrder, 2u);
    EXPECT_EQ(clear->drawOrder, 0xFFFFFFFFu);
}

// Feeds single point elements through the loader to tell icons from dots. Without an icon,
// symbolWidth holds the dot's radius, and 0 means no dot.
TEST(GarminTypTest, PointIconsAndDots)
{
    struct Case {
        const char* what;
        Bytes element;
        int dot;
        bool icon;
    };
    // After the flag byte come width, height and the number of colours, here none; the trailing
    // zeros give one byte per row.
    Bytes clear3{0x01, 3, 3, 0, 0, 0, 0, 0};      // all transparent 3 x 3: a dot of radius 3
    Bytes clear1{0x01, 1, 1, 0, 0, 0};            // 1 x 1: no dot
    Bytes clear32{0x01, 3, 2, 0, 0, 0, 0};        // not square: no dot
    Bytes textOnly{0x04};
    textOnly.insert(textOnly.end(), {0, 0});
    PutTexts(textOnly, {{4, "CITY"}});
    Bytes opaque{0x01, 1, 1, 1, 0};
    PutColor(opaque, 0x123456);
    opaque.push_back(0);
    const Case cases[] = {
        {"clear square", clear3, 3, false},
        {"clear single pixel", clear1, 0, false},
        {"clear oblong", clear32, 0, false},
        {"no icon keeps the built-in dot", textOnly, 3, false},
        {"opaque", opaque, 1, true},
    };
    for (const Case& c : cases) {
        TypBuilder builder;
        builder.sections[0].push_back({TypeWord(0x01), c.element});
        GarminTyp typ;
        ASSERT_TRUE(LoadBytes(typ, builder.Build())) << c.what;
        // The type word 0x01 is looked up as 0x0100, with the subtype in the low byte.
        const GarminTypStyle* style = typ.FindPointStyle(0x0100);
        ASSERT_NE(style, nullptr) << c.what;
        EXPECT_EQ(style->symbolWidth, c.dot) << c.what;
        EXPECT_EQ(style->HasIcon(), c.icon) << c.what;
    }
}

// Truncated and randomly changed copies of the compiled TYP load without
// reading outside their bytes; what cannot be decoded keeps the built-in style.
TEST(GarminTypTest, BadInputKeepsBuiltInStyles)
{
    const Bytes good = ReadCompiledTyp();
    ASSERT_FALSE(good.empty());
    // The fixed seed repeats the same changes in each run, so a failing round can be run again.
    std::mt19937 random(25);
    for (int round = 0; round < 600; ++round) {
        Bytes bytes;
        // Even rounds below the file's size cut the file to that many bytes, starting with none at
        // all. The other rounds keep the full length and overwrite one to eight bytes.
        if (round < static_cast<int>(good.size()) && round % 2 == 0) {
            bytes.assign(good.begin(), good.begin() + round);
        } else {
            bytes = good;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        GarminTyp typ;
        TypFile file;
        // Refusing the bytes is a valid outcome. Once they are accepted, though, Load has to
        // succeed, however damaged the sections are.
        if (!file.Attach(bytes.data(), bytes.size()))
            continue;
        ASSERT_TRUE(typ.Load(file));
        // Built-in types survive: either the built-in style or a decoded one.
        EXPECT_NE(typ.FindLineStyle(0x02), nullptr);
        EXPECT_NE(typ.FindPolygonStyle(0x50), nullptr);
        EXPECT_NE(typ.FindPointStyle(0x0100), nullptr);
        for (const auto& [code, style] : typ.ListPointStyles())
            if (style->HasIcon()) {
                // One index per pixel is the rule that pixel lookups rely on, so a damaged size
                // must not leave an icon with too few.
                EXPECT_EQ(style->icon->indices.size(), static_cast<std::size_t>(style->icon->width * style->icon->height));
            }
    }
}

// Lists the built-in styles of a GarminTyp with nothing loaded, so adding or removing a built-in
// type changes these counts. Code 0x2A00, which finds a fallback in this state, lies beyond the
// last point code listed.
TEST(GarminTypTest, StyleLists)
{
    GarminTyp typ;
    const auto points = typ.ListPointStyles();
    ASSERT_EQ(points.size(), 20u);
    EXPECT_EQ(points.front().first, 0x0100u);
    EXPECT_EQ(points.back().first, 0x1500u);
    EXPECT_EQ(typ.ListLineStyles().size(), 34u);
    EXPECT_EQ(typ.ListPolygonStyles().size(), 55u);
}
