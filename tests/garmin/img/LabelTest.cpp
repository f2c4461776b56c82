/*
 * Checks label decoding from single codes up to whole maps. The first tests hand the 6-bit and
 * 8-bit decoders small byte ranges and compare both results, the return value and the text with
 * its words capitalized. CapitalizeWords is then tested alone, against fixed strings and against a
 * reference rule built on the C library's character classes. Splitting and shield parsing follow
 * on hand-made labels. The last test opens three fixture maps that differ in encoding and reads
 * their labels through the label file and the object cursor together.
 */
#include "geo/base/BitWriter.h"
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminLabel.h"
#include "garmin/img/LabelText.h"
#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"

#include "support/garmin/img/ImgFixtures.h"
#include "support/garmin/img/ImgWalk.h"

#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>
#include <string>
#include <vector>

using namespace kvtest::garmin;

namespace {

// Packs 6-bit codes most significant bit first and closes with an end code,
// as labels are stored.
std::vector<std::uint8_t> Pack6(const std::vector<unsigned>& codes)
{
    // Room for the codes, the end code and a partly filled last byte: two codes make 12 / 8 + 2 =
    // 3 bytes, just enough for the 18 bits written. Seven codes get 7 bytes but need 6, so the
    // resize below drops what the writer did not reach.
    std::vector<std::uint8_t> bytes(codes.size() * 6 / 8 + 2);
    BitWriter writer(bytes.data(), bytes.size());
    for (unsigned c : codes)
        writer.WriteBits(c, 6);
    writer.WriteBits(0x3F, 6);
    bytes.resize(writer.GetByteCount());
    return bytes;
}

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST(LabelTextTest, SixBitCodes)
{
    struct Case {
        std::vector<unsigned> codes;
        bool ok;
        std::wstring text;
    };
    // Codes 0x01 to 0x1A stand for letters, so 0x0D 0x01 0x09 0x0E spells MAIN, which comes out as
    // "Main". 0x1B and 0x1C are shifts that change only the meaning of the code after them: 0x01
    // alone is "A", after 0x1B it is "a", after 0x1C it is "!". A shield code counts only at the
    // start; after a letter, as in {0x01, 0x2E, 0x02}, it leaves no character.
    const Case cases[] = {
        {{0x1C, 0x01}, true, L"!"},
        {{0x1B, 0x01}, true, L"a"},
        {{0x1C, 0x2C, 0x1C, 0x00, 0x1C, 0x02}, true, L"\\@\""},
        {{0x0D, 0x01, 0x09, 0x0E, 0x1D, 0x13, 0x14}, true, L"Main St"},
        {{0x21, 0x13, 0x14}, true, L"1St"},
        {{0x01, 0x3F, 0x02}, true, L"A"},           // 0x3F ends the label
        {{0x01, 0x30, 0x02}, true, L"A"},
        {{0x01, 0x1B, 0x30, 0x02}, true, L"A"},     // an end code after a shift ends too
        {{0x3F}, false, L""},
        {{0x1B, 0x3F}, false, L""},                  // a shift alone produces nothing
        // Shield codes: the kinds 1 to 6 as the first byte, nothing later.
        {{0x2A, 0x02}, true, L"\x01" L"B"},
        {{0x2B, 0x02}, true, L"\x02" L"B"},
        {{0x2E, 0x02, 0x00, 0x23, 0x21}, true, L"\x05" L"B 31"},
        {{0x2F, 0x02}, true, L"\x06" L"B"},
        {{0x01, 0x2E, 0x02}, true, L"Ab"},
        {{0x1B, 0x2A}, true, L"."},                  // shifted, the code is a dot
        {{0x1E}, true, L" "},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = Pack6(c.codes);
        // The old content proves that the decoder replaces the text and also empties it when it
        // returns false.
        std::wstring text = L"old";
        EXPECT_EQ(DecodeLabel6Bit(text, bytes.data(), bytes.data() + bytes.size(), 0), c.ok) << c.codes[0];
        EXPECT_EQ(text, c.text) << c.codes[0];
    }
    // 300 letters stop at 255.
    const std::vector<std::uint8_t> many = Pack6(std::vector<unsigned>(300, 0x01));
    std::wstring text;
    ASSERT_TRUE(DecodeLabel6Bit(text, many.data(), many.data() + many.size(), 0));
    EXPECT_EQ(text.size(), MaxLabelBytes);
    EXPECT_FALSE(DecodeLabel6Bit(text, many.data(), many.data(), 0));
    // Without an end code the data's end ends the label: two bytes hold two
    // codes and four bits.
    const std::uint8_t ab[] = {0x04, 0x20};
    // The 16 bits read 000001 000010 0000, so A and B come out and the four bits left over are too
    // few for a code.
    ASSERT_TRUE(DecodeLabel6Bit(text, ab, ab + 2, 0));
    EXPECT_EQ(text, L"Ab");
    EXPECT_FALSE(DecodeLabel6Bit(text, nullptr, nullptr, 0));
}

TEST(LabelTextTest, EightBitCodePages)
{
    struct Case {
        std::string bytes;
        unsigned codePage;
        bool ok;
        std::wstring text;
    };
    // The return value tells whether the label has any bytes, not whether text came out of them: a
    // leading zero byte gives false, an unknown code page gives true with empty text. Code page 0
    // decodes the accents here just as 1252 does. The separator 0x1D stays in the text and starts
    // a new word, hence "North".
    const Case cases[] = {
        {"CAF\xC9 Z\xDCRICH", 0, true, L"Caf\u00E9 Z\u00FCrich"},
        {"CAF\xC9", 1252, true, L"Caf\u00E9"},
        {"CAF\xC3\x89 Z\xC3\x9CRICH", 65001, true, L"Caf\u00E9 Z\u00FCrich"},
        {"\xCC\xCE\xD1\xCA\xC2\xC0", 1251, true, L"\u041C\u043E\u0441\u043A\u0432\u0430"},
        {"MAIN\0STREET", 1252, true, L"Main"},
        {std::string("\0X", 2), 1252, false, L""},
        {"\x05" "B31", 1252, true, L"\x05" L"B31"},
        {"\x04" "A 7\x1D" "NORTH", 1252, true, L"\x04" L"A 7\x1D" L"North"},
        {"ABC", 99999, true, L""},                  // unknown code page: no text, no failure
    };
    for (const Case& c : cases) {
        std::wstring text = L"old";
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(DecodeLabel8Bit(text, p, p + c.bytes.size(), c.codePage), c.ok) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
    const std::string many(300, 'X');
    const auto* p = reinterpret_cast<const std::uint8_t*>(many.data());
    std::wstring text;
    ASSERT_TRUE(DecodeLabel8Bit(text, p, p + many.size(), 0));
    EXPECT_EQ(text.size(), 255u);
    EXPECT_FALSE(DecodeLabel8Bit(text, p, p, 0));
    ASSERT_TRUE(DecodeLabel8Bit(text, p, p + 3, 0));  // the end of the data ends the label
    EXPECT_EQ(text, L"Xxx");
}

TEST(LabelTextTest, CapitalizeWordsWhateverTheLocale)
{
    // A digit, a space or a hyphen lets the next letter keep its capital, while an apostrophe, a
    // question mark or an underscore carries the word on. The accented and Cyrillic rows must come
    // out alike in both locales, which rules out relying on the process locale for casing.
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"MAIN STREET", L"Main Street"},
        {L"O'NEIL ROAD", L"O'neil Road"},
        {L"1ST AVE", L"1St Ave"},
        {L"WHAT?NOW", L"What?now"},
        {L"A_B C-D", L"A_b C-D"},
        {L"\u00C4PFEL\u00D6DE \u00C9COLE", L"\u00C4pfel\u00F6de \u00C9cole"},
        {L"\u041C\u041E\u0421\u041A\u0412\u0410", L"\u041C\u043E\u0441\u043A\u0432\u0430"},
        {L"", L""},
    };
    // The name is copied because later setlocale calls may overwrite the string this call returns.
    // The locale belongs to the whole process, so it is put back after the loop for the tests that
    // follow.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_CTYPE, locale);
        for (const auto& c : cases) {
            std::wstring text = c.in;
            CapitalizeWords(text);
            EXPECT_EQ(text, c.out) << locale;
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    std::wstring zip = L"ab-12\u00E9";
    ToUpperCase(zip);
    EXPECT_EQ(zip, L"AB-12\u00C9");
}

TEST(LabelTextTest, CapitalizeWordsCasesAsciiAsTheUnicodeLocale)
{
    // Each ASCII character after a letter and at a word's start, cased as
    // the C library cases it in a Unicode locale.
    const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_TRUE(unicode);
    for (wchar_t c = 1; c < 0x80; ++c) {
        // The character stands once after a letter and once after a space, each time with a
        // capital behind it. An apostrophe gives "A'b 'c", a hyphen leaves "A-B -C" as it is, and
        // a D gives "Adb Dc".
        std::wstring text = {L'A', c, L'B', L' ', c, L'C'};
        CapitalizeWords(text);
        std::wstring expected = {L'A', c, L'B', L' ', c, L'C'};
        bool wordStart = true;
        for (wchar_t& e : expected) {
            if (e == L'_' || iswalpha_l(static_cast<wint_t>(e), unicode)) {
                // The first letter of a word is left as it is rather than raised, so a small d
                // after the space stays small.
                if (!wordStart)
                    e = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(e), unicode));
                wordStart = false;
            } else {
                wordStart = e != L'\'' && e != L'?';
            }
        }
        // Printed as a number, since many of these characters are controls.
        EXPECT_EQ(text, expected) << static_cast<int>(c);
    }
    freelocale(unicode);
}

TEST(GarminLabelTest, SplitAndShield)
{
    struct Case {
        std::wstring text;
        bool split;
        std::wstring before, after;
        bool shield;
        unsigned kind;
        std::size_t start, end;
    };
    const Case cases[] = {
        {L"\x05" L"B31", false, L"", L"", true, 5, 1, 4},
        {L"\x01" L"I 95 North", false, L"", L"", true, 1, 1, 2},
        {L"\x06", false, L"", L"", true, 6, 1, 1},
        {L"\x07" L"X", false, L"", L"", false, 0, 0, 0},
        {L"Main\x1D" L"Street", true, L"Main", L"Street", false, 0, 0, 0},
        {L"\x1D", true, L"", L"", false, 0, 0, 0},
        {L"", false, L"", L"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GarminLabel label;
        label.text = c.text;
        // These values must be overwritten even when a part is empty, as for a label that is only
        // the separator. Split takes the part after the separator first and the part before it
        // second.
        std::wstring before = L"x", after = L"y";
        EXPECT_EQ(label.Split(after, before), c.split);
        if (c.split) {
            EXPECT_EQ(before, c.before);
            EXPECT_EQ(after, c.after);
        }
        unsigned kind = 0;
        std::size_t start = 0, end = 0;
        // The first character, 1 to 6, is the kind. The shield's text starts at index 1 and ends
        // before the first space or at the label's end: "\x01" "I 95 North" gives the range 1 to
        // 2, just "I". A lone kind character is still a shield, with an empty range.
        ASSERT_EQ(label.ParseShield(kind, start, end), c.shield);
        if (c.shield) {
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
    GarminLabel label;
    label.text = L"x";
    label.Clear();
    EXPECT_TRUE(label.text.empty());
    EXPECT_EQ(label.raw, nullptr);
}

TEST(LabelTest, TestMapsInEveryEncoding)
{
    struct Case {
        const char* map;
        unsigned encoding;
        std::wstring cafe;
    };
    const Case cases[] = {
        {"town6.img", 6, L"Cafe Zurich"},  // 6-bit labels have no accents
        {"town1252.img", 9, L"Caf\u00E9 Z\u00FCrich"},
        {"townutf8.img", 10, L"Caf\u00E9 Z\u00FCrich"},
    };
    for (const Case& c : cases) {
        GarminImgFileComplete image;
        ASSERT_TRUE(image.Open(PathToWide(FixturePath(c.map))));
        auto tile = image.CreateFactory()->CreateSubImage();
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->GetLblHeader().encoding, c.encoding);
        const std::vector<std::wstring> labels = AllLabels(*tile);
        for (const std::wstring& text : {std::wstring(L"Main Street"), std::wstring(L"O'neil Road"),
                 std::wstring(L"Main Street Diner"), std::wstring(L"Pond"), c.cafe})
            EXPECT_TRUE(Contains(labels, text)) << c.map << " " << WideToPath(text);
        // Offset 0, which unnamed objects such as the background polygon
        // carry, is no label in every encoding.
        GarminLabel none;
        EXPECT_FALSE(tile->GetLblFile().GetLabel(none, 0, LblFile::LabelKind::Text)) << c.map;
        EXPECT_EQ(none.text, L"") << c.map;
        int backgrounds = 0;
        RgnCursor cursor;
        for (unsigned i = 0; i < tile->GetTre()->GetSubdivisionCount(0); ++i) {
            for (bool more = cursor.BeginPolygons(*tile, 0, i); more; more = cursor.Next()) {
                if (cursor.Object().GetPolygonType() != 0x4b)
                    continue;
                ++backgrounds;
                GarminPosition first;
                GarminLabel label;
                // One point is enough here, because the call is made for the label it fills in.
                ASSERT_GT(cursor.Object().GetPolygonPoints(&first, 1, &label), 0u) << c.map;
                EXPECT_EQ(label.text, L"") << c.map << " \"" << WideToPath(label.text) << "\"";
            }
        }
        // Without this count the loop above would pass on a map that has no background at all.
        EXPECT_GE(backgrounds, 1) << c.map;
        // The road with the reference "B 31" is named by a box shield.
        EXPECT_TRUE(Contains(labels, L"\x05" L"B31")) << c.map;
        GarminLabel shield;
        shield.text = L"\x05" L"B31";
        unsigned kind = 0;
        std::size_t start = 0, end = 0;
        ASSERT_TRUE(shield.ParseShield(kind, start, end));
        EXPECT_EQ(kind, 5u);
        EXPECT_EQ(shield.text.substr(start, end - start), L"B31");

        // The first road record names Main Street; the label's record is it.
        GarminLabel road;
        // For roads the offset counts from the start of the NET road records, so 0 is the first
        // record and valid, unlike offset 0 among the texts.
        ASSERT_TRUE(tile->GetLblFile().GetLabel(road, 0, LblFile::LabelKind::Road)) << c.map;
        EXPECT_EQ(road.text, L"Main Street");
        EXPECT_EQ(road.raw, tile->GetNet()->data + tile->GetNetRoadArea().roads.begin);
    }
}
