/*
 * Runs ParseAboutUrl over a table of addresses and checks how it splits each into topic and
 * anchor.
 */
#include "help/core/HelpAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HelpAddress, ParseAboutUrl)
{
    struct Case {
        const wchar_t* address;
        bool ok;
        const wchar_t* topic;
        const wchar_t* anchor;
    };
    // The split is at the last '#', so "a#b#c" gives "a#b" and "c". The prefix and "blank" must be
    // in lower case, and a '#' with nothing after it is refused.
    const std::vector<Case> cases = {
        {L"about:HELP_TUTORIAL#tips", true, L"HELP_TUTORIAL", L"tips"},
        {L"about:help_tutorial", true, L"help_tutorial", L""},
        {L"about:blank", true, L"", L""},
        {L"about:blank#gpx", true, L"", L"gpx"},
        {L"about:Blank", true, L"Blank", L""},
        {L"about:BLANK#x", true, L"BLANK", L"x"},
        {L"about:a#b#c", true, L"a#b", L"c"},
        {L"about:", false, L"", L""},
        {L"about:#x", false, L"", L""},
        {L"about:HELP_TUTORIAL#", false, L"", L""},
        {L"About:HELP_TUTORIAL", false, L"", L""},
        {L"https://example.org/#about:x", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.address));
        // The marks show that empty results are really written.
        std::wstring topic = L"?";
        std::wstring anchor = L"?";
        ASSERT_EQ(ParseAboutUrl(c.address, topic, anchor), c.ok);
        if (c.ok) {
            EXPECT_EQ(topic, c.topic);
            EXPECT_EQ(anchor, c.anchor);
        }
    }
}

