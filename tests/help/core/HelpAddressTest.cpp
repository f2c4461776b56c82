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
        std::wstring topic = L"?";
        std::wstring anchor = L"?";
        ASSERT_EQ(ParseAboutUrl(c.address, topic, anchor), c.ok);
        if (c.ok) {
            EXPECT_EQ(topic, c.topic);
            EXPECT_EQ(anchor, c.anchor);
        }
    }
}

TEST(HelpAddress, OnlyWebAndMailAddressesLeaveTheHelp)
{
    const std::vector<std::pair<const wchar_t*, bool>> cases = {
        {L"https://example.org", true},
        {L"http://example.org/a?b#c", true},
        {L"HTTPS://example.org", true},
        {L"mailto:someone@example.org", true},
        {L"file:///bin/sh", false},
        {L"javascript:x", false},
        {L"/bin/sh", false},
        {L"ftp://example.org", false},
        {L"data:text/html,x", false},
        {L"http:", false},
        {L"https:relative", false},
        {L"mailto:", false},
        {L"shell:startup", false},
    };
    for (const auto& [address, ok] : cases)
        EXPECT_EQ(IsOpenableExternalUrl(address), ok) << std::wstring(address).c_str();
}
