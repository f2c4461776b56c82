/*
 * Checks the conversion between path bytes and wide text in both directions. A table pins the
 * exact wide form of valid, broken and overlong UTF-8 and converts it back. A second test feeds
 * wide characters that no byte string yields, and a third sends random byte strings there and
 * back. Together they hold the rule that a path survives unchanged even when it is not valid
 * UTF-8.
 */
#include "platform/files/PathBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

struct PathCase {
    const char* what;
    std::string bytes;
    std::wstring wide;
};

// Escaped byte b as PathToWide gives it.
constexpr wchar_t Esc(unsigned b) { return static_cast<wchar_t>(0xDC00 + b); }

TEST(PathBytesTest, DecodesValidTextAndEscapesEachInvalidByte)
{
    const PathCase cases[] = {
        {"plain ASCII", "/home/u/tour.gpx", L"/home/u/tour.gpx"},
        {"two, three and four byte forms", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA", L"\u00E9\u20AC\U0001F5FA"},
        {"Latin-1 byte at the start", "\xE9tour", {Esc(0xE9), L't', L'o', L'u', L'r'}},
        {"Latin-1 byte in the middle", "tour-\xE9.gpx",
         {L't', L'o', L'u', L'r', L'-', Esc(0xE9), L'.', L'g', L'p', L'x'}},
        {"Latin-1 byte at the end", "a\xFF", {L'a', Esc(0xFF)}},
        {"stray continuation bytes", "\x80\xBF", {Esc(0x80), Esc(0xBF)}},
        {"truncated three byte form, then text", "\xE2\x82x", {Esc(0xE2), Esc(0x82), L'x'}},
        {"truncated four byte form at the end", "\xF0\x9F\x97", {Esc(0xF0), Esc(0x9F), Esc(0x97)}},
        {"overlong slash", "\xC0\xAF", {Esc(0xC0), Esc(0xAF)}},
        {"overlong three byte NUL", "\xE0\x80\x80", {Esc(0xE0), Esc(0x80), Esc(0x80)}},
        {"encoded lone surrogate U+DC80", "\xED\xB2\x80", {Esc(0xED), Esc(0xB2), Esc(0x80)}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {Esc(0xF4), Esc(0x90), Esc(0x80), Esc(0x80)}},
        {"invalid lead before a valid form", "\xFE\xC3\xA9", {Esc(0xFE), L'\u00E9'}},
        {"empty", "", L""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PathToWide(c.bytes), c.wide);
        EXPECT_EQ(WideToPath(c.wide), c.bytes);
    }
}

// Characters that no byte string decodes to still give bytes, never an escape.
TEST(PathBytesTest, CharactersNoPathHoldsBecomeReplacementCharacter)
{
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(WideToPath(std::wstring{L'a', static_cast<wchar_t>(0xD800)}), "a" + fffd);
    // 0xDC7F lies one below the lowest escape, 0xDC80, and 0x110000 below is one past the last
    // code point.
    EXPECT_EQ(WideToPath(std::wstring{static_cast<wchar_t>(0xDC7F)}), fffd);
    EXPECT_EQ(WideToPath(std::wstring{static_cast<wchar_t>(0x110000)}), fffd);
}

TEST(PathBytesTest, EveryByteStringSurvivesTheRoundTrip)
{
    // The fixed seed gives the same strings on each run, so a reported round can be repeated.
    std::mt19937 random(20261212);
    // Bytes weighted toward the ones that make or break UTF-8 sequences.
    const unsigned char interesting[] = {0x00, 0x2F, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                         0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(interesting) - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        // About half the bytes come from the table; the others are drawn anew from the full range,
        // since the first draw only chooses the branch.
        for (char& b : bytes)
            b = static_cast<char>(anyByte(random) < 128 ? interesting[pick(random)] : anyByte(random));
        ASSERT_EQ(WideToPath(PathToWide(bytes)), bytes) << "round " << round;
    }
}

} // namespace
