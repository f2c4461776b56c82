/*
 * Cuts a decoded label into its parts by position, without changing the label.
 */
#include "garmin/img/GarminLabel.h"

bool GarminLabel::Split(std::wstring& after, std::wstring& before) const
{
    if (text.empty())
        return false;
    const std::size_t mark = text.find(L'\x1D');
    if (mark == std::wstring::npos)
        return false;
    // The mark itself goes to neither part.
    before = text.substr(0, mark);
    after = text.substr(mark + 1);
    return true;
}

bool GarminLabel::ParseShield(unsigned& kind, std::size_t& textStart, std::size_t& shieldEnd) const
{
    if (text.empty())
        return false;
    const wchar_t first = text[0];
    // Kind 0 would be a zero byte, which ends a label before it starts.
    if (first < 1 || first > 6)
        return false;
    kind = static_cast<unsigned>(first);
    textStart = 1;
    const std::size_t space = text.find(L' ', 1);
    // A first character of value 2 followed by "66 Main" gives textStart 1 and shieldEnd 3.
    shieldEnd = space == std::wstring::npos ? text.size() : space;
    return true;
}
