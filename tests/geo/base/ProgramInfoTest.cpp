/*
 * Checks how a version number is packed, printed and read out of a VersionBlock, first with
 * hand-made blocks and then with the program's own data. ReadVersionInfo joins name and version
 * line into one text and parses that line into two packed numbers; FormatVersion turns the packed
 * version back into dotted text, which GetClientIdentifier is expected to carry after a slash.
 */
#include "geo/base/ProgramInfo.h"

#include "geo/base/BuildInfo.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

TEST(ProgramInfo, FormatVersion)
{
    struct Case {
        std::uint32_t version;
        const wchar_t* text;
    };
    // Major sits in bits 24-31, minor in 16-23 and the last part in the low 16, hence the maxima
    // 255, 255 and 65535.
    const Case cases[] = {
        {1u << 24 | 2u << 16 | 3u, L"1.2.3"},
        {0, L"0.0.0"},
        {0xFFFFFFFFu, L"255.255.65535"},
        {10u << 24 | 0u << 16 | 1234u, L"10.0.1234"},
    };
    for (const Case& c : cases) {
        std::wstring out;
        FormatVersion(out, c.version);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ProgramInfo, ReadVersionInfoFromABlock)
{
    const VersionBlock block{L"Korvalinde", L"1.2.3, 2024-05-17", L"Copyright (C) Somebody", L"korvalinde"};
    std::wstring text;
    // Starting at 7 shows that the call really writes: an untouched output could not pass for a
    // parsed one or for the 0 of a failure.
    std::uint32_t version = 7;
    std::uint32_t date = 7;
    std::wstring legal;
    std::wstring file;
    ReadVersionInfo(&block, text, &version, &date, &legal, &file);
    EXPECT_EQ(text, L"Korvalinde 1.2.3, 2024-05-17");
    EXPECT_EQ(version, 1u << 24 | 2u << 16 | 3u);
    // Year in the high half, then a byte each for month and day, so packed dates compare in
    // calendar order.
    EXPECT_EQ(date, 2024u << 16 | 5u << 8 | 17u);
    EXPECT_EQ(legal, L"Copyright (C) Somebody");
    EXPECT_EQ(file, L"korvalinde");

    // Outputs nobody asked for are left alone.
    ReadVersionInfo(&block, text, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(text, L"Korvalinde 1.2.3, 2024-05-17");
}

TEST(ProgramInfo, IncompleteBlocks)
{
    std::wstring text;
    std::uint32_t version = 7;
    std::uint32_t date = 7;
    std::wstring legal = L"old";

    // Without the date the text still grows, but version and date stay 0.
    const VersionBlock noDate{L"Korvalinde", L"1.2.3", L"", L""};
    ReadVersionInfo(&noDate, text, &version, &date, &legal, nullptr);
    EXPECT_EQ(text, L"Korvalinde 1.2.3");
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(legal, L"");

    // An empty name yields the bare program name and version 0, although the version line itself
    // is complete.
    const VersionBlock noName{L"", L"1.2.3, 2024-05-17", L"", L""};
    ReadVersionInfo(&noName, text, &version, &date, nullptr, nullptr);
    EXPECT_EQ(text, L"Korvalinde");
    EXPECT_EQ(version, 0u);

    ReadVersionInfo(nullptr, text, &version, &date, &legal, nullptr);
    EXPECT_EQ(text, L"Korvalinde");
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(date, 0u);
}

TEST(ProgramInfo, TheProgramsOwnVersion)
{
    std::wstring text;
    std::uint32_t version = 0;
    std::uint32_t date = 0;
    std::wstring legal;
    std::wstring file;
    ReadVersionInfo(text, &version, &date, &legal, &file);
    EXPECT_EQ(text, L"Korvalinde " KV_VERSION_TEXT L", " KV_BUILD_DATE_TEXT);
    std::wstring number;
    FormatVersion(number, version);
    EXPECT_EQ(number, KV_VERSION_TEXT);
    EXPECT_GE(date >> 16, 2024u);
    EXPECT_NE(legal.find(L"Copyright"), std::wstring::npos);
    EXPECT_EQ(file, L"korvalinde");

    std::wstring identifier;
    GetClientIdentifier(identifier);
    // The slash and number are expected only for a nonzero version.
    EXPECT_EQ(identifier, version != 0 ? L"Korvalinde/" + number : L"Korvalinde");
}
