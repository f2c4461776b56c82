#include "mapview/core/MapViewState.h"

#include "geo/base/NumberText.h"

#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// The "C" locale, for reading numbers independently of the user's locale.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

std::wstring MapViewState::ToText() const
{
    std::wstring text = FormatFixed(latitude, 6);
    text += L',';
    text += FormatFixed(longitude, 6);
    text += L',';
    text += std::to_wstring(scale);
    text += L',';
    text += FormatFixed(zoomFactor, 6);
    text += L',';
    text += std::to_wstring(serverWord);
    return text;
}

bool MapViewState::FromText(std::wstring_view text)
{
    // The fields are ASCII; any other character ends the scan there.
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text) {
        if (c == 0)
            break;
        narrow.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
    }

    double lat = 0.0;
    double lon = 0.0;
    long scaleValue = 0;
    double zoom = 0.0;
    std::size_t word = 0;
    const locale_t c = CLocale();
    if (c == static_cast<locale_t>(nullptr))
        return false;
    const locale_t previous = uselocale(c);
    const int fields = std::sscanf(narrow.c_str(), "%lf,%lf,%li,%lf,%zu", &lat, &lon, &scaleValue, &zoom, &word);
    uselocale(previous);
    if (fields != 5 || scaleValue < INT_MIN || scaleValue > INT_MAX)
        return false;
    // sscanf reads "nan" and "inf" as numbers: no view has them.
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(zoom))
        return false;
    latitude = lat;
    longitude = lon;
    scale = static_cast<int>(scaleValue);
    zoomFactor = zoom;
    serverWord = word;
    return true;
}
