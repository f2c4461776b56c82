// The saved Garmin map configurations as one text: what the settings store
// must read back, including texts of older versions and cut-off texts.
#include "app/settings/GarminMapConfigList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Fields joined with their closing NULs, plus the closing NUL of the list.
std::wstring Fields(const std::vector<std::wstring>& fields, bool closed = true)
{
    std::wstring text;
    for (const std::wstring& field : fields)
        text += field + L'\0';
    // An open text ends right after the closing NUL of its last field, which is how a cut-off text
    // looks to the parser.
    if (closed)
        text += L'\0';
    return text;
}

// The paths and filters that the arguments leave out are filled with text holding blanks, commas,
// a colon and angle brackets, so a round trip also proves that these characters come back
// unchanged.
GarminMapConfig Config(const std::wstring& map, int details, int fontScale, int typMode, int flags)
{
    GarminMapConfig config;
    config.mapPath = map;
    config.typPath = L"<mapdir>/style.typ";
    config.typFilter = L"POINT 0x2a00";
    config.tileFilter = L"BOX: 47,8,48,9";
    config.details = details;
    config.fontScale = fontScale;
    config.typMode = typMode;
    config.flags = flags;
    return config;
}

TEST(GarminMapConfigListTest, ThreeConfigurationsWithAllValuesRoundTrip)
{
    // The values sit at awkward spots on purpose: a quoted map list with a bar in it, letters
    // beyond ASCII, details of 0 and negative flags. Each must come back as it was, since the
    // vectors are compared whole.
    const std::vector<TitledGarminMapConfig> configs = {
        {L"Town", Config(L"/maps/town.img", 40, 150, 2, 5)},
        {L"Hills", Config(L"\"/maps/hills\"|/maps/extra.img", 100, 200, 0, 0)},
        {L"Gr\u00FCn \u00E9t\u00E9", Config(L"/maps/\u00FC.img", 0, 125, 1, -3)},
    };
    const std::wstring text = FormatGarminMapConfigs(configs);
    // The s suffix takes the length from the literal, so this compares two characters, the version
    // digit and its closing NUL. A plain literal would end at the NUL and have length 1.
    EXPECT_EQ(text.substr(0, 2), L"4\0"s);
    EXPECT_EQ(text.back(), L'\0');
    EXPECT_EQ(ParseGarminMapConfigs(text), configs);
}

TEST(GarminMapConfigListTest, OlderVersionsReadWithTheirDefaults)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::vector<TitledGarminMapConfig> expected;
    };
    // Both expected values have a font scale of 100 although their texts hold none: that is the
    // default for versions 2 and 3. Version 2 also lacks the tile filter, which must then read as
    // empty.
    GarminMapConfig v2 = Config(L"a.img", 30, 100, 2, 7);
    v2.tileFilter.clear();
    GarminMapConfig v3 = Config(L"b.img", 60, 100, 0, 1);
    // The version 1 text has the same ten fields as a complete version 4 text, so it is its number
    // that makes it unreadable and not a missing field. A text that cannot be read gives an empty
    // list, not an error.
    const std::vector<Case> cases = {
        {"version 2: no tile filter, no font scale",
         Fields({L"2", L"A", L"a.img", L"<mapdir>/style.typ", L"POINT 0x2a00", L"30", L"2", L"7"}),
         {{L"A", v2}}},
        {"version 3: no font scale",
         Fields({L"3", L"B", L"b.img", L"<mapdir>/style.typ", L"POINT 0x2a00", L"BOX: 47,8,48,9", L"60", L"0", L"1"}),
         {{L"B", v3}}},
        {"version 1", Fields({L"1", L"C", L"c.img", L"", L"", L"", L"75", L"100", L"1", L"255"}), {}},
        {"empty text", L"", {}},
        {"no version", Fields({L"x", L"C", L"c.img"}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGarminMapConfigs(c.text), c.expected) << c.name;
}

TEST(GarminMapConfigListTest, TrailingBlanksAreCutLeadingOnesKept)
{
    // Blanks and tabs are mixed at the ends of the text fields. " Town \t" must become " Town":
    // the cut takes both kinds at the end and leaves the one in front.
    const std::wstring text = Fields({L"4", L" Town \t", L" town.img  ", L"t.typ ", L" f ", L"BOX: 1,2,3,4\t", L"75",
                                      L"100", L"1", L"255"});
    const std::vector<TitledGarminMapConfig> read = ParseGarminMapConfigs(text);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].first, L" Town");
    EXPECT_EQ(read[0].second.mapPath, L" town.img");
    EXPECT_EQ(read[0].second.typPath, L"t.typ");
    EXPECT_EQ(read[0].second.typFilter, L" f");
    EXPECT_EQ(read[0].second.tileFilter, L"BOX: 1,2,3,4");
}

TEST(GarminMapConfigListTest, ATextCutInsideAConfigurationKeepsTheOnesBefore)
{
    const std::vector<std::wstring> first = {L"4", L"A", L"a.img", L"", L"", L"", L"75", L"100", L"1", L"255"};
    std::vector<std::wstring> cut = first;
    // These are eight of the nine fields a configuration has in version 4; the flags are the
    // ninth.
    for (const wchar_t* field : {L"B", L"b.img", L"", L"", L"", L"50", L"100", L"1"})
        cut.push_back(field);
    // Cut after the last configuration's TYP mode, and inside its flags.
    for (const std::wstring& text : {Fields(cut, false), Fields(cut, false) + L"25"}) {
        const std::vector<TitledGarminMapConfig> read = ParseGarminMapConfigs(text);
        // The "25" of the second text could be the start of "255". Without its closing NUL the
        // number may be incomplete, so the whole configuration B is dropped rather than read with
        // wrong flags.
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].first, L"A");
    }
}

TEST(GarminMapConfigListTest, AnUntitledConfigurationNoLongerEndsTheList)
{
    // Neither title nor map: there is nothing to name this configuration after, so writing leaves
    // it out. Written with an empty title it would end the list when read, and "Last" would be
    // lost.
    GarminMapConfig noMap = Config(L"", 75, 100, 1, 255);
    const std::vector<TitledGarminMapConfig> configs = {
        {L"First", Config(L"/maps/one.img", 75, 100, 1, 255)},
        {L"", Config(L"\"/maps/two.img\"|/maps/three.img", 75, 100, 1, 255)},
        {L"", Config(L"/maps/hills/", 75, 100, 1, 255)},
        {L"", noMap},
        {L"Last", Config(L"/maps/four.img", 75, 100, 1, 255)},
    };
    const std::vector<TitledGarminMapConfig> read = ParseGarminMapConfigs(FormatGarminMapConfigs(configs));
    // Five go in and four come back. "Last" therefore moves from index 4 to index 3, while the
    // configurations in front of the dropped one keep their places.
    ASSERT_EQ(read.size(), 4u);
    // The name comes from the first map of the list, without quotes and folder. For "/maps/hills/"
    // it is the last folder name, in spite of the closing slash.
    EXPECT_EQ(read[1].first, L"two.img");
    EXPECT_EQ(read[1].second, configs[1].second);
    EXPECT_EQ(read[2].first, L"hills");
    EXPECT_EQ(read[3], configs[4]);
}

TEST(GarminMapConfigListTest, ATitleOfBlanksIsAsEmptyAsAnUntitledOne)
{
    const GarminMapConfig noMap = Config(L"", 75, 100, 1, 255);
    const std::vector<std::wstring> first = {L"4", L"A", L"a.img", L"", L"", L"", L"75", L"100", L"1", L"255"};
    for (const std::wstring& blanks : {L" "s, L"\t"s, L"  \t "s}) {
        // Stored by hand: the blank title ends the list, as an empty one does.
        std::vector<std::wstring> stored = first;
        // Every element has to be a std::wstring, hence the suffixes: with mixed types the element
        // type of the braced list could not be deduced.
        for (const std::wstring& field : {blanks, L"b.img"s, L""s, L""s, L""s, L"50"s, L"100"s, L"1"s, L"255"s})
            stored.push_back(field);
        const std::vector<TitledGarminMapConfig> read = ParseGarminMapConfigs(Fields(stored));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].first, L"A");

        // Written by us: named after its map, or left out without one, and the
        // ones after it survive; what was written reads back and writes the same.
        const std::vector<TitledGarminMapConfig> configs = {
            {blanks, Config(L"/maps/two.img", 75, 100, 1, 255)},
            {blanks, noMap},
            {L"Last", Config(L"/maps/four.img", 75, 100, 1, 255)},
        };
        const std::wstring text = FormatGarminMapConfigs(configs);
        const std::vector<TitledGarminMapConfig> back = ParseGarminMapConfigs(text);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0].first, L"two.img");
        EXPECT_EQ(back[0].second, configs[0].second);
        EXPECT_EQ(back[1], configs[2]);
        // The title given while writing is now a real one, so a second round changes nothing.
        EXPECT_EQ(FormatGarminMapConfigs(back), text);
    }
}

TEST(GarminMapConfigListTest, TheFirstEqualConfigurationIsFoundAndCaseMatters)
{
    const std::vector<TitledGarminMapConfig> configs = {
        {L"Other", Config(L"/maps/other.img", 75, 100, 1, 255)},
        {L"Town", Config(L"/maps/town.img", 75, 100, 1, 255)},
        {L"Town again", Config(L"/maps/town.img", 75, 100, 1, 255)},
    };
    // The search compares the configuration and not the title. Indexes 1 and 2 hold equal ones and
    // the lower index wins; a difference in the case of the path or in the flags alone gives -1.
    EXPECT_EQ(FindGarminMapConfig(configs, Config(L"/maps/town.img", 75, 100, 1, 255)), 1);
    EXPECT_EQ(FindGarminMapConfig(configs, Config(L"/maps/Town.img", 75, 100, 1, 255)), -1);
    EXPECT_EQ(FindGarminMapConfig(configs, Config(L"/maps/town.img", 75, 100, 1, 15)), -1);
}

TEST(GarminMapConfigListTest, NumbersThatAreNotDecimalReadAsZero)
{
    const std::vector<TitledGarminMapConfig> read =
        ParseGarminMapConfigs(Fields({L"4", L"A", L"a.img", L"", L"", L"", L"0x20", L" -7x", L"two", L"+12"}));
    // A number is read up to the first character that does not fit: "0x20" stops at the x and
    // gives 0, " -7x" gives -7 after its leading blank, "two" has no digits and gives 0, and "+12"
    // may carry its sign.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].second.details, 0);
    EXPECT_EQ(read[0].second.fontScale, -7);
    EXPECT_EQ(read[0].second.typMode, 0);
    EXPECT_EQ(read[0].second.flags, 12);
}

} // namespace
