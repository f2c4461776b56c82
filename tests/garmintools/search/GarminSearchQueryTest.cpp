/*
 * Checks how a search text is sorted into a kind of query and split into its fields, and how the
 * expressions made from such fields match names. One table runs texts through Classify, with a
 * callback that recognises type filters; a second sets patterns on an Expression and matches them
 * against names. Patterns are kept in lower case, so the expected fields are written that way.
 */
#include "garmintools/search/GarminSearchQuery.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Query = GarminSearchQuery;

// The fields from country on are compared only for addresses and postcodes; in the other cases
// they are mere filling.
struct Case {
    const wchar_t* text;
    Query::Kind kind;
    const wchar_t* country;
    const wchar_t* city;
    const wchar_t* street;
    std::int32_t number;
    const wchar_t* postcode;
};

constexpr std::int32_t None = AddressResult::NoHouseNumber;

} // namespace

TEST(GarminSearchQueryTest, ClassifiesAndSplitsFindTexts)
{
    // An address needs at least two commas, so "Berlin, Mitte" stays text, while an escaped comma
    // belongs to its field. The house number may stand before or after the street or in a field of
    // its own, and "4a" gives 4. Numbers must fit 32 signed bits: 2147483647 is kept, 4294967296
    // gives none. Hexadecimal needs a small x and nothing after the digits.
    const Case cases[] = {
        {L"POI: 0x2f08", Query::TypeFilter, L"", L"", L"", None, L""},
        {L"0x2f08", Query::HexType, L"", L"", L"", None, L""},
        {L"0X2F08", Query::Text, L"", L"", L"", None, L""},
        {L"0x2f08 ", Query::Text, L"", L"", L"", None, L""},
        {L"0xFFFFFFFF", Query::Text, L"", L"", L"", None, L""},
        {L"zip:", Query::Text, L"", L"", L"", None, L""},
        {L"ZIP: nederl, 56 11 CA", Query::Postcode, L"nederl", L"", L"", None, L"5611ca"},
        {L"zip: 80331", Query::Postcode, L"", L"", L"", None, L"80331"},
        {L"Deu, München, Bahn 4", Query::Address, L"deu", L"münchen", L"bahn", 4, L""},
        {L"Deu, München, 4 Bahn", Query::Address, L"deu", L"münchen", L"bahn", 4, L""},
        {L"Deu, München, Bahnhofstr.", Query::Address, L"deu", L"münchen", L"bahnhofstr.", None, L""},
        {L"Deu, München, Bahnhofstr., 4a", Query::Address, L"deu", L"münchen", L"bahnhofstr.", 4, L""},
        {L"Deu, Lichten,", Query::Address, L"deu", L"lichten", L"", None, L""},
        {L"a\\, b, c, d", Query::Address, L"a, b", L"c", L"d", None, L""},
        {L"a, b, c, d, e", Query::Address, L"a", L"b", L"c", None, L""},
        {L"Berlin, Mitte", Query::Text, L"", L"", L"", None, L""},
        {L"Deu, Ort, Weg 123456789012", Query::Address, L"deu", L"ort", L"weg", None, L""},
        {L"Deu, Ort, Weg 2147483647", Query::Address, L"deu", L"ort", L"weg", 2147483647, L""},
        {L"Deu, Ort, Weg, 4294967296", Query::Address, L"deu", L"ort", L"weg", None, L""},
    };
    // Plays the caller's part in recognising a filter. Its answer goes before the other kinds.
    const auto isFilter = [](const std::wstring& text) { return text.rfind(L"POI:", 0) == 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        const Query::Classification got = Query::Classify(c.text, isFilter);
        EXPECT_EQ(got.kind, c.kind);
        if (c.kind == Query::Address || c.kind == Query::Postcode) {
            EXPECT_EQ(got.query.country.GetPattern(), c.country);
            EXPECT_EQ(got.query.city.GetPattern(), c.city);
            EXPECT_EQ(got.query.street.GetPattern(), c.street);
            EXPECT_EQ(got.query.houseNumber, c.number);
            EXPECT_EQ(got.query.postcode.GetPattern(), c.postcode);
        }
        if (c.kind == Query::Text) {
            EXPECT_EQ(got.text, Query::Lower(c.text));
        }
    }
    // Without a filter callback the other kinds are still recognised.
    EXPECT_EQ(Query::Classify(L"0x2f08", nullptr).hexValue, 0x2F08u);
    EXPECT_STREQ(Query::TitleSuffix(Query::Postcode), L" - ZIP Search");
}

TEST(GarminSearchQueryTest, ExpressionsMatchQuotedExactlyAndTransliterated)
{
    struct Match {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    };
    // Quotes demand the whole name, so "Bahn" in quotes misses Bahnhofstraße. Only the name is
    // tried in its ASCII form as well: a quoted bahnhofstrasse finds Bahnhofstraße, but a pattern
    // written with ß does not find the spelling with SS.
    const Match cases[] = {
        {L"bahn", L"Bahnhofstraße", true},
        {L"\"Bahn\"", L"Bahnhofstraße", false},
        {L"'Bahnhofstraße'", L"BAHNHOFSTRASSE", false},
        {L"'bahnhofstrasse'", L"Bahnhofstraße", true},  // by the ASCII form
        {L"zurich", L"Zürich", true},
        {L"", L"anything", true},
        {L"\"", L"a \" b", true},                      // one quote: not exact
        {L"'Weg\"", L"Der 'Weg\" hier", true},         // different quotes stay
        {L"'Weg\"", L"Weg", false},
    };
    for (const Match& c : cases) {
        Query::Expression e;
        e.Set(c.pattern);
        EXPECT_EQ(e.Match(c.text), c.match) << std::wstring(c.pattern).size() << " " << e.GetPattern().size();
    }
    // Blanks count on neither side: the pattern becomes 5611ca and meets both spellings, while one
    // different digit is enough to fail.
    Query::ZipExpression zip;
    zip.Set(L"56 11 CA");
    EXPECT_TRUE(zip.Match(L"5611 CA"));
    EXPECT_TRUE(zip.Match(L"5611CA"));
    EXPECT_FALSE(zip.Match(L"5612 CA"));
}
