// Coordinate texts on any position and template. Positions come from files
// (any double a reader lets through, out of range, infinite or NaN included)
// and templates from the profile, so every combination must format without a
// sanitizer finding; a finite position normalises into the world.
//
// Input: latitude and longitude (8 bytes each), a byte of switches, then the
// template as UTF-8, which is also read as a typed position.
#include "FuzzTarget.h"

#include "geo/base/TextConvert.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input input(data, size);
    double latitude = input.Take<double>();
    double longitude = input.Take<double>();
    const std::uint8_t switches = input.Byte();
    const std::wstring format = Utf8ToWide(input.Rest());

    (void)FormatCoordinate(latitude, longitude, (switches & 1) != 0, format);
    (void)FormatLatLon(latitude, longitude, (switches & 2) != 0, format, format);
    (void)FormatGeoref(latitude, longitude, 2 + (switches >> 2) % 3);
    (void)FormatUtm(latitude, longitude);
    const bool finite = std::isfinite(latitude) && std::isfinite(longitude);
    NormalizeLatLon(latitude, longitude);
    if (finite) {
        KV_FUZZ_CHECK(-90.0 <= latitude && latitude <= 90.0);
        KV_FUZZ_CHECK(-180.0 <= longitude && longitude < 180.0);
    }
    (void)FormatCoordinate(latitude, longitude, (switches & 1) != 0, format);

    // The same bytes as a typed position: whatever reads must be a position
    // in the world.
    ParsedPosition position;
    if (ParsePosition(format, position)) {
        KV_FUZZ_CHECK(-90.0 <= position.latitude && position.latitude <= 90.0);
        KV_FUZZ_CHECK(-180.0 <= position.longitude && position.longitude <= 180.0);
    }
    return 0;
}
