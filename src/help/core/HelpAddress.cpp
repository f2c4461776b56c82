/*
 * Splits "about:" addresses into topic and anchor, and lowercases topic names.
 */
#include "help/core/HelpAddress.h"

bool ParseAboutUrl(const std::wstring& address, std::wstring& topic, std::wstring& anchor)
{
    static const std::wstring prefix = L"about:";
    if (address.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::wstring part;
    // The last '#' divides: "about:a#b#c" gives topic "a#b" and anchor "c".
    const std::size_t hash = address.rfind(L'#');
    if (hash != std::wstring::npos && hash >= prefix.size()) {
        if (hash + 1 == address.size())
            return false;
        anchor = address.substr(hash + 1);
        part = address.substr(prefix.size(), hash - prefix.size());
    } else {
        anchor.clear();
        part = address.substr(prefix.size());
    }
    if (part.empty())
        return false;
    // "about:blank" succeeds with an empty topic, which differs from failure.
    topic = part == L"blank" ? std::wstring() : part;
    return true;
}

std::wstring LowerTopicName(const std::wstring& name)
{
    std::wstring lower = name;
    for (wchar_t& c : lower) {
        // Changes A to Z alone, so the result does not depend on the locale.
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower;
}
