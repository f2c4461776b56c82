#include "help/core/HelpAddress.h"

bool ParseAboutUrl(const std::wstring& address, std::wstring& topic, std::wstring& anchor)
{
    static const std::wstring prefix = L"about:";
    if (address.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::wstring part;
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
    topic = part == L"blank" ? std::wstring() : part;
    return true;
}

bool IsOpenableExternalUrl(const std::wstring& address)
{
    const std::size_t colon = address.find(L':');
    if (colon == std::wstring::npos)
        return false;
    const std::wstring scheme = LowerTopicName(address.substr(0, colon));
    if (scheme == L"mailto")
        return colon + 1 < address.size();
    if (scheme != L"http" && scheme != L"https")
        return false;
    // A host after "//"; a bare "http:" names nothing.
    return address.compare(colon + 1, 2, L"//") == 0 && colon + 3 < address.size();
}

std::wstring LowerTopicName(const std::wstring& name)
{
    std::wstring lower = name;
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower;
}
