/*
 * Exercises PointText, a wide string wrapper that takes one pointer or six bytes, by holding it
 * against std::wstring: the same operation on both must give the same result. A second question
 * runs alongside, namely whether the text owns a string at all, which is read off the address that
 * Str() returns. The later tests turn to TextAddress, the packed form of an address, and to many
 * texts lying next to each other in a vector.
 */
#include "geo/model/PointText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A growing std::vector moves its elements only when their move cannot throw; otherwise it copies
// them, which here would duplicate every held string.
static_assert(std::is_nothrow_move_constructible_v<PointText>);
static_assert(std::is_nothrow_move_assignable_v<PointText>);
// A text is one pointer, or its six-byte form where PointText packs it.
static_assert(sizeof(PointText) == sizeof(void*) || sizeof(PointText) == sizeof(TextAddress));
// With a stricter alignment than two, the size would be rounded up past six bytes and the packing
// would gain nothing.
static_assert(sizeof(TextAddress) == 6 && alignof(TextAddress) <= 2);

// True when the text holds no string of its own: every empty text shares
// the one empty string.
bool HoldsNothing(const PointText& text)
{
    // Compares addresses, not contents. The temporary lives until the end of the full expression,
    // and an empty text hands out the shared string, so a text with its own empty string would
    // give false.
    return &text.Str() == &PointText().Str();
}

const std::wstring LongText(300, L'x'); // beyond any short-string buffer

// Each source enters by five routes: constructed from a string, a pointer and a moved string, then
// assigned from a string and a pointer. All five must read alike.
TEST(PointTextTest, ReadsAsTheTextItWasMadeFromAndHoldsNothingWhenEmpty)
{
    for (const std::wstring& source : {std::wstring(), std::wstring(L"a"), std::wstring(L"Gipfel 1"),
             std::wstring(L"\u00e4\u00df \U0001F600"), LongText}) {
        // The length is enough to name the source, as no two of the five have the same one.
        SCOPED_TRACE(testing::Message() << "length " << source.size());
        // The move eats a copy, because source is still needed for the comparisons below.
        std::wstring moved = source;
        std::vector<PointText> made;
        made.emplace_back(source);
        made.emplace_back(source.c_str());
        made.emplace_back(std::move(moved));
        // Starting with a text makes the assignment replace a held string; with an empty source it
        // has to let go of it.
        PointText assigned(L"before");
        assigned = source;
        made.push_back(std::move(assigned));
        PointText assignedPointer(L"before");
        assignedPointer = source.c_str();
        made.push_back(std::move(assignedPointer));
        for (const PointText& text : made) {
            const std::wstring& read = text; // the conversion every reader uses
            EXPECT_EQ(read, source);
            EXPECT_EQ(text.empty(), source.empty());
            EXPECT_EQ(HoldsNothing(text), source.empty());
            EXPECT_EQ(text.size(), source.size());
            EXPECT_EQ(std::wstring(text.c_str()), source);
            EXPECT_EQ(std::wstring(text.begin(), text.end()), source);
            // Index size() must be the terminator, also for an empty text, whose data() therefore
            // cannot be null.
            EXPECT_EQ(text.data()[text.size()], L'\0');
        }
    }
    // The cast picks the pointer constructor, which must take null as an empty text.
    const PointText null(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(HoldsNothing(null));
}

TEST(PointTextTest, ChangesThatLeaveNoTextFreeTheString)
{
    struct Case {
        const char* what;
        std::wstring start;
        // A plain function pointer will do, since none of the lambdas below captures anything.
        void (*change)(PointText&);
        std::wstring expected;
    };
    // Positions count as in std::wstring: erase(1, 1) turns "abc" into "ac", and assign(L"<link>",
    // 1, 4) takes four characters from index 1. Starting at 3 in "xyz" is still allowed, being
    // exactly the end, and yields an empty part.
    const std::vector<Case> cases = {
        {"assign empty", L"abc", [](PointText& t) { t = std::wstring(); }, L""},
        {"assign empty pointer", L"abc", [](PointText& t) { t = L""; }, L""},
        {"assign empty text", L"abc", [](PointText& t) { t = PointText(); }, L""},
        {"clear", L"abc", [](PointText& t) { t.clear(); }, L""},
        {"erase all", L"abc", [](PointText& t) { t.erase(); }, L""},
        {"erase part", L"abc", [](PointText& t) { t.erase(1, 1); }, L"ac"},
        {"append to none", L"", [](PointText& t) { t += L"x"; }, L"x"},
        {"append nothing to none", L"", [](PointText& t) { t += std::wstring(); }, L""},
        {"append a character", L"ab", [](PointText& t) { t += L'c'; }, L"abc"},
        {"insert into none", L"", [](PointText& t) { t.insert(0, L"ab"); }, L"ab"},
        {"insert in the middle", L"ac", [](PointText& t) { t.insert(1, std::wstring(L"b")); }, L"abc"},
        {"assign a part", L"", [](PointText& t) { t.assign(std::wstring(L"<link>"), 1, 4); }, L"link"},
        {"assign an empty part", L"abc", [](PointText& t) { t.assign(std::wstring(L"xyz"), 3); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointText text(c.start);
        c.change(text);
        EXPECT_EQ(text.Str(), c.expected);
        // Checked both ways: an empty result must not keep a string, and any other result must
        // have its own.
        EXPECT_EQ(HoldsNothing(text), c.expected.empty());
    }
    // Out of range as for a string, and nothing changed.
    PointText none;
    // Position 1 lies beyond size 0, so the range check is needed even when there is no string to
    // erase from.
    EXPECT_THROW(none.erase(1), std::out_of_range);
    EXPECT_TRUE(HoldsNothing(none));
    PointText some(L"ab");
    // Position 2 would append to "ab"; 3 is the first one out of range.
    EXPECT_THROW(some.insert(3, L"x"), std::out_of_range);
    EXPECT_EQ(some, L"ab");
}

TEST(PointTextTest, CopiesAreIndependentAndMovesLeaveNothingBehind)
{
    for (const std::wstring& source : {std::wstring(L"a"), LongText}) {
        PointText original(source);
        PointText copy(original);
        PointText assigned(L"older text");
        // Here a held string is replaced, while assignedToNone starts without one; both must end
        // with a string of their own.
        assigned = original;
        PointText assignedToNone;
        assignedToNone = original;
        EXPECT_NE(&copy.Str(), &original.Str());
        EXPECT_NE(&assigned.Str(), &original.Str());
        // Both changes work on the original's string: "a" becomes "a!" and then "!". A copy
        // sharing that string would show it.
        original += L"!";
        original.erase(0, 1);
        for (const PointText* text : {&copy, &assigned, &assignedToNone})
            EXPECT_EQ(text->Str(), source);
        // Emptying the original frees its string, so the copies must not depend on it.
        original = L"";
        EXPECT_EQ(copy.Str(), source);

        // Self-assignment: dropping the held string before reading the source would lose the text.
        const PointText& self = copy;
        copy = self;
        EXPECT_EQ(copy.Str(), source);

        // Remembers the address so that the moves below can be shown to hand over the same string
        // instead of copying it.
        const std::wstring* held = &copy.Str();
        PointText moved(std::move(copy));
        EXPECT_EQ(&moved.Str(), held); // the string itself moved over
        EXPECT_TRUE(HoldsNothing(copy)); // a moved-from text is empty
        PointText target(L"replaced");
        target = std::move(moved);
        EXPECT_EQ(&target.Str(), held);
        EXPECT_TRUE(HoldsNothing(moved));
        copy = target; // a moved-from text takes a new value
        EXPECT_EQ(copy.Str(), source);

        PointText other(L"other");
        swap(target, other);
        EXPECT_EQ(target, L"other");
        EXPECT_EQ(other.Str(), source);
    }
}

TEST(PointTextTest, ComparesAsStringsInBothDirectionsWithEveryKindOfText)
{
    // Covers the empty text, prefixes (a, ab, abc), a space, a letter beyond ASCII and a long
    // text. The order is by character value, not by language, so "Z" comes before "a".
    const std::vector<std::wstring> texts = {
        L"", L"A", L"a", L"ab", L"abc", L"b", L"\u00e4", L"Z", L"a b", LongText};
    for (const std::wstring& left : texts) {
        for (const std::wstring& right : texts) {
            SCOPED_TRACE(testing::Message() << "left length " << left.size() << ", right length " << right.size());
            const PointText a(left);
            const PointText b(right);
            // The plain strings give the expected results, so no order is written down by hand.
            const std::strong_ordering expected = left <=> right;
            const bool equal = left == right;
            const bool less = left < right;

            EXPECT_EQ(a <=> b, expected);
            EXPECT_EQ(a <=> right, expected);
            EXPECT_EQ(a <=> right.c_str(), expected);
            EXPECT_EQ(left <=> b, expected);
            // With the text on the right, the language may turn the comparison round and reverse
            // its result; a missed reversal would show here.
            EXPECT_EQ(left.c_str() <=> b, expected);

            EXPECT_EQ(a == b, equal);
            EXPECT_EQ(a == right, equal);
            EXPECT_EQ(right == a, equal);
            EXPECT_EQ(a == right.c_str(), equal);
            EXPECT_EQ(right.c_str() == a, equal);
            EXPECT_EQ(a != b, !equal);
            EXPECT_EQ(a != right, !equal);
            EXPECT_EQ(right != a, !equal);
            EXPECT_EQ(a != right.c_str(), !equal);
            EXPECT_EQ(right.c_str() != a, !equal);

            EXPECT_EQ(a < b, less);
            EXPECT_EQ(a < right, less);
            EXPECT_EQ(left < b, less);
            EXPECT_EQ(a < right.c_str(), less);
            EXPECT_EQ(left.c_str() < b, less);
            EXPECT_EQ(b > a, less);
            EXPECT_EQ(right > a, less);
            EXPECT_EQ(b >= a, right >= left);
            EXPECT_EQ(a <= right, left <= right);
        }
    }
}

TEST(PointTextTest, SearchesAndPartsReadAsTheString)
{
    const std::wstring source = L"see <a> and <b>";
    const PointText text(source);
    const PointText none;
    // The first '<' is at 4; the search from 5 finds the one at 12, which rfind finds too.
    EXPECT_EQ(text.find(L'<'), source.find(L'<'));
    EXPECT_EQ(text.find(L'<', 5), source.find(L'<', 5));
    EXPECT_EQ(text.find(L"and"), source.find(L"and"));
    EXPECT_EQ(text.find(std::wstring(L"<b")), source.find(L"<b"));
    EXPECT_EQ(text.rfind(L'<'), source.rfind(L'<'));
    EXPECT_EQ(text.rfind(L"<"), source.rfind(L"<"));
    EXPECT_EQ(text.substr(4, 3), L"<a>");
    EXPECT_EQ(text[4], L'<');
    EXPECT_EQ(text.front(), L's');
    EXPECT_EQ(text.back(), L'>');
    EXPECT_EQ(none.find(L'<'), PointText::npos);
    EXPECT_EQ(none.rfind(L"x"), PointText::npos);
    // Position 0 equals the size of an empty text and is valid; position 1 throws.
    EXPECT_EQ(none.substr(), L"");
    EXPECT_THROW(none.substr(1), std::out_of_range);
    EXPECT_EQ(none.begin(), none.end());
}

} // namespace

// The six-byte form keeps every address below 2^48, the extremes and every
// bit included, and no other address has one.
TEST(PointTextTest, AddressesBelowTwoToTheFortyEighthKeepTheirSixByteForm)
{
    // The values sit on both sides of the 16-bit and 32-bit borders. From 0x800000000000 on, the
    // top bit is set and must come back without being extended into the upper 16 bits.
    std::vector<std::uint64_t> addresses = {0, 1, 0xFFFF, 0x10000, 0xFFFFFFFF, 0x100000000, 0x7FFFFFFFFFFF,
                                            0x800000000000, 0xFFFFFFFFFFFF, 0xA5A55A5AF00F, 0x5A5AA5A50FF0};
    for (int bit = 0; bit < 48; ++bit)
        addresses.push_back(std::uint64_t{1} << bit);
    for (const std::uint64_t address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(TextAddress::Fits(address));
        EXPECT_EQ(TextAddress(address).Value(), address);
    }
    EXPECT_EQ(TextAddress().Value(), 0u);
    // The last value has low bits as well: cut to 48 bits it would pass for 0x1234.
    for (const std::uint64_t address : {std::uint64_t{1} << 48, std::uint64_t{0xFFFF800000000000}, ~std::uint64_t{0},
                                        std::uint64_t{0x0001000000000000} | 0x1234})
        EXPECT_FALSE(TextAddress::Fits(address)) << address;
}

// Texts side by side in an array (as in the points of a track, at offsets
// of two bytes) each read as their own, through copies, moves and changes.
TEST(PointTextTest, NeighbouringTextsKeepTheirOwnStrings)
{
    std::vector<PointText> texts;
    // Every third text is empty and the others begin with their index, so a text reading its
    // neighbour's string is noticed.
    for (int i = 0; i < 200; ++i)
        texts.emplace_back(i % 3 == 0 ? std::wstring() : std::to_wstring(i) + LongText);
    // Copied before the changes, so the copies must keep the old contents.
    std::vector<PointText> copies = texts;
    // Even indexes include empty texts such as 0 and 6, which get their first string here and
    // become "!".
    for (std::size_t i = 0; i < texts.size(); i += 2)
        texts[i] += L"!";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::wstring original = i % 3 == 0 ? std::wstring() : std::to_wstring(i) + LongText;
        EXPECT_EQ(copies[i], original);
        EXPECT_EQ(texts[i], i % 2 == 0 ? original + L"!" : original);
    }
}
