#pragma once

// One table of link targets and whether each may leave the program for the
// desktop: every user of the shared address check answers the same.
struct WebAddressCase {
    const wchar_t* address;
    bool opens;
};

inline constexpr WebAddressCase kWebAddressCases[] = {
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
    {L"smb://host/share", false},
};
