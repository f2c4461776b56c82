/*
 * Turns raw GPX texts into numbers and, for sensor values, stores them in a Waypoint. Positions
 * are decoded, scanned and checked against the world's bounds; heart rate, cadence and power pass
 * from the text overloads to the int overloads, which hold the range checks. A sensor value that
 * fails leaves the point's field as it was.
 */
#include "filters/gpx/GpxPointValues.h"

#include "filters/core/FilterNumber.h"
#include "geo/base/WorldPosition.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlScanner.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/Waypoint.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

bool ScanGpxNumber(std::string_view text, double& value)
{
    std::size_t i = 0;
    const bool negative = SkipXmlNumberLead(text, i);
    // The sign is already taken into negative; from_chars would accept a second minus, so "--5"
    // would read as 5.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    if (!ScanShortDecimal(first, last, parsed)) {
        const auto result = std::from_chars(first, last, parsed);
        if (result.ec != std::errc() || !std::isfinite(parsed))
            return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

std::string_view DecodeGpxValue(std::string_view raw, std::string& scratch)
{
    if (raw.find('&') == std::string_view::npos)
        return raw;
    static const XmlTextCodec codec{};
    scratch = codec.Decode(raw);
    // This view points into scratch and holds only until scratch next changes.
    return scratch;
}

bool ReadGpxPosition(std::string_view attributes, double& lat, double& lon)
{
    std::string_view latRaw;
    std::string_view lonRaw;
    bool hasLat = false;
    bool hasLon = false;
    XmlAttributeSplitter pairs(attributes);
    std::string_view name;
    std::string_view value;
    while (pairs.Next(name, value)) {
        if (name == "lat") {
            latRaw = value;
            hasLat = true;
        } else if (name == "lon") {
            lonRaw = value;
            hasLon = true;
        }
    }
    std::string scratch;
    auto read = [&scratch](bool has, std::string_view raw, double& value) {
        if (!has)
            return false;
        // Both reads share scratch, so each text is scanned before the next is decoded.
        const std::string_view text = DecodeGpxValue(raw, scratch);
        return !text.empty() && ScanGpxNumber(text, value);
    };
    // A false answer can leave lon, or both values, already written.
    return read(hasLon, lonRaw, lon) && read(hasLat, latRaw, lat) && IsWorldPosition(lat, lon);
}

void SetGpxTrackPointValues(int bpm, int rpm, std::string_view temperature, Waypoint& point)
{
    if (bpm >= 1 && bpm <= 255)
        point.heartRate = static_cast<std::int16_t>(bpm);
    if (rpm >= 0 && rpm <= 254)
        point.cadence = static_cast<std::int16_t>(rpm);
    double degrees = 0.0;
    if (ScanGpxNumber(temperature, degrees))
        point.temperature = degrees;
}
void SetGpxTrackPointValues(std::string_view heartRate, std::string_view cadence, std::string_view temperature,
                            Waypoint& point)
{
    // The fallbacks lie outside the accepted ranges; cadence needs -1 because 0 is a valid
    // reading.
    SetGpxTrackPointValues(XmlTextToInt(heartRate, 0), XmlTextToInt(cadence, -1), temperature, point);
}

void SetGpxPower(int watts, Waypoint& point)
{
    if (watts >= 0 && watts <= 65535)
        point.power = static_cast<std::int16_t>(static_cast<std::uint16_t>(watts));
}
void SetGpxPower(std::string_view power, Waypoint& point)
{
    SetGpxPower(XmlTextToInt(power, -1), point);
}
