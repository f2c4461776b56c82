/*
 * Decides from the text alone, looking nothing up, whether an address has an accepted scheme and
 * something after it.
 */
#include "platform/core/WebAddress.h"

bool IsWebAddress(const std::wstring& address)
{
    const std::size_t colon = address.find(L':');
    if (colon == std::wstring::npos)
        return false;
    std::wstring scheme = address.substr(0, colon);
    for (wchar_t& c : scheme) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    // A bare "mailto:" has its colon at 6 and size 7, so it is refused.
    if (scheme == L"mailto")
        return colon + 1 < address.size();
    if (scheme != L"http" && scheme != L"https")
        return false;
    // A host after "//"; a bare "http:" names nothing.
    return address.compare(colon + 1, 2, L"//") == 0 && colon + 3 < address.size();
}
