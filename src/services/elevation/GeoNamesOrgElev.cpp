/*
 * Gets the elevation of a position from GeoNames: BuildUrl writes the request,
 * RequestElevationText fetches the reply and ReadReply turns it into a number. The model fixed at
 * construction decides the request path, the display name and the grid spacing together.
 * IsAvailable runs a real lookup through GetElevation, so it costs a request.
 */
#include "services/elevation/GeoNamesOrgElev.h"

#include "geo/base/TextConvert.h"

#include <cfloat>
#include <cmath>
#include <charconv>

namespace {

// Keeps the model within 0 to 2, which BuildUrl relies on to index its paths: 7 or -1 becomes 0.
int NormalModel(int model)
{
    return model == 1 || model == 2 ? model : 0;
}

} // namespace

std::string FormatCoordinate(double value)
{
    char buffer[64];
    // to_chars ignores the locale, so the separator is a point: 38.889248 gives 38.8892480. A
    // number too long for the buffer becomes "nan".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 7);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("nan");
}

bool TestWebElevation(GeoElevServer& server)
{
    double elevation = DBL_EPSILON;
    return server.GetElevation(elevation, 38.889248, -77.050636) && elevation > 0;
}

GeoNamesOrgElev::GeoNamesOrgElev(std::wstring account, int model, std::wstring baseUrl)
    : m_account(std::move(account)), m_model(NormalModel(model)), m_baseUrl(std::move(baseUrl))
{
}

const wchar_t* GeoNamesOrgElev::GetDisplayName() const
{
    switch (m_model) {
    case 1:
        return L"GeoNames (geonames.org, ASTER GDEM, 30m) - account necessary";
    case 2:
        return L"GeoNames (geonames.org, GTOPO30, 1km) - account necessary";
    default:
        return L"GeoNames (geonames.org, SRTM3, 90m) - account necessary";
    }
}

double GeoNamesOrgElev::GetGridSpacing() const
{
    switch (m_model) {
    case 1:
        // Spacing is in degrees: 1/3600 is one arc second, 1/120 is thirty and 1/1200 is three.
        return 1.0 / 3600.0;
    case 2:
        return 1.0 / 120.0;
    default:
        return 1.0 / 1200.0;
    }
}

std::string GeoNamesOrgElev::BuildUrl(double latitude, double longitude) const
{
    static const char* const paths[] = {"srtm3", "astergdem", "gtopo30"};
    const std::string path = std::string(paths[m_model]) + "?lat=" + FormatCoordinate(latitude)
                             + "&lng=" + FormatCoordinate(longitude) + "&username=" + UrlEncode(m_account);
    return JoinServiceUrl(m_baseUrl, GeoNamesDefaultBaseUrl, path);
}

bool GeoNamesOrgElev::ReadReply(const std::string& reply, double& elevation)
{
    double value = 0;
    // The negated comparison also refuses NaN, and isfinite refuses infinity. On refusal elevation
    // keeps its earlier value.
    if (!ScanDouble(reply, value) || !(value > -9999.0) || !std::isfinite(value))
        return false;
    elevation = value;
    return true;
}

bool GeoNamesOrgElev::GetElevation(double& elevation, double latitude, double longitude)
{
    std::string reply;
    return RequestElevationText(BuildUrl(latitude, longitude), reply) && ReadReply(reply, elevation);
}

bool GeoNamesOrgElev::IsAvailable()
{
    return TestWebElevation(*this);
}
