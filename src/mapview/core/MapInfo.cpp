/*
 * Builds the multi-line text of the Map Info command from a MapInfo record, with helpers that
 * group the scale's digits in threes.
 */
#include "mapview/core/MapInfo.h"

#include "geo/base/NumberText.h"

namespace {

// 1234567 -> "1 234 567"
std::wstring GroupDigits(std::uint64_t number)
{
    const std::wstring digits = std::to_wstring(number);
    std::wstring out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever a multiple of three digits remains: in 1234567 before the 2
        // (six left) and before the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += L' ';
        out += digits[i];
    }
    return out;
}

std::wstring ScaleText(int scale)
{
    // Widened to 64 bits before negating, since the smallest int has no positive counterpart in
    // int.
    if (scale < 0)
        return L"-" + GroupDigits(0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(scale)));
    return GroupDigits(static_cast<std::uint64_t>(scale));
}

} // namespace

std::wstring FormatMapInfoText(const MapInfo& info, double zoomFactor, std::uint64_t availableMiB)
{
    std::wstring text = L"Name:   " + info.name;
    text += L"\nPath:   " + info.path;
    text += L"\nSize:   " + std::to_wstring(info.width) + L'x' + std::to_wstring(info.height) + L" px";
    text += L"\nScale:  1:" + ScaleText(info.scale);
    text += L"\nColors: " + std::to_wstring(info.bitsPerPixel) + L" bit";
    // The factor is inverse to the percentage shown: 0.5 gives 200%.
    text += L"\nZoom:   " + FormatFixed(100.0 / zoomFactor, 0) + L'%';
    text += L"\nAvailable Address Space: " + std::to_wstring(availableMiB) + L" MiB";
    if (!info.note.empty())
        text += L"\n\n" + info.note;
    return text;
}
