/*
 * Turns a receiver's last fix and the settings into the map's information box: one step picks
 * kind, position and course, the next writes the text.
 */
#include "ui/frame/LiveTrackingBox.h"

#include "app/settings/AppSettings.h"
#include "geo/calc/CoordinateText.h"
#include "geo/calc/Units.h"

#include <cwchar>

int MakeLiveTrackingBox(const GpsFix* given, std::int64_t now, const AppSettings& settings, double shownCourse,
                        MapInfoBox& box)
{
    box = MapInfoBox{};
    GpsFix fix;
    int kind = LiveBoxKind::NoFix;
    // The limit is inclusive: with now at 100, a fix stamped 95 still counts and one stamped 94
    // does not. A rejected fix leaves the default one, which the text then shows.
    if (given != nullptr && given->HasPosition() && given->time >= now - kLiveFixMaxAge) {
        fix = *given;
        box.latitude = fix.latitude;
        box.longitude = fix.longitude;
        // A threshold of zero turns the holding off, so the fix's own course is used even at
        // unknown speed.
        const bool slow = fix.speed == GpsFix::NoValue || fix.speed < settings.NmeaTmgThreshold;
        box.course = settings.NmeaTmgThreshold > 0.0 && slow ? shownCourse : fix.course;
        kind = settings.NmeaCenterCursor ? LiveBoxKind::Centred : LiveBoxKind::InView;
    }
    // Kind, position and course are already set here, so hiding the text does not affect the
    // symbol.
    if (!settings.NmeaShowInfo)
        return kind;

    std::wstring& text = box.text;
    wchar_t line[128];
    if (fix.satellites < 0)
        text += L"sat: \t---\n";
    else {
        std::swprintf(line, 128, L"sat: \t%zu\n", static_cast<std::size_t>(fix.satellites));
        text += line;
    }
    const bool known = fix.HasPosition();
    const std::wstring lat =
        L"lat: \t" + (known ? FormatLatitude(fix.latitude, fix.longitude, settings.UnitsLatFormat) : L"---") + L"\n";
    const std::wstring lon =
        L"lon: \t" + (known ? FormatLongitude(fix.latitude, fix.longitude, settings.UnitsLonFormat) : L"---") + L"\n";
    text += settings.UnitsSwapLatLon ? lon + lat : lat + lon;
    const UnitSystem units(settings.SystemOfMeasurement);
    if (fix.altitude == GpsFix::NoValue)
        text += L"alt: \t---\n";
    else
        text += L"alt: \t" + units.FormatShortDistance(fix.altitude) + L"\n";
    if (fix.speed == GpsFix::NoValue)
        text += L"spd: \t---\n";
    else if (units.GetSystem() == UnitSystem::Imperial) {
        // Speeds come in metres per second: 10 gives 22.4 mi/h here and 36.0 km/h below.
        std::swprintf(line, 128, L"spd: \t%.1lf mi/h\n", fix.speed / 0.9144 / 1760.0 * 3600.0);
        text += line;
    } else {
        std::swprintf(line, 128, L"spd: \t%.1lf km/h\n", fix.speed * 3.6);
        text += line;
    }
    return kind;
}
