/*
 * Gets one elevation from a web service. GetElevation builds the address, has the base class fetch
 * the reply, and hands the text to ReadReply, which checks its whole shape with a regular
 * expression and picks the number out. The caller's elevation is written only when each step has
 * succeeded.
 */
#include "services/elevation/OpenElevationCom.h"

#include "services/elevation/GeoNamesOrgElev.h"

#include <boost/regex.hpp>

#include <stdexcept>

OpenElevationCom::OpenElevationCom(std::wstring baseUrl) : m_baseUrl(std::move(baseUrl))
{
    SetRetryOn429(true);
}

std::string OpenElevationCom::BuildUrl(double latitude, double longitude) const
{
    const std::string path = "api/v1/lookup?locations=" + FormatCoordinate(latitude) + "," + FormatCoordinate(longitude);
    return JoinServiceUrl(m_baseUrl, OpenElevationDefaultBaseUrl, path);
}

bool OpenElevationCom::ReadReply(const std::string& reply, double& elevation)
{
    std::string compact;
    compact.reserve(reply.size());
    for (const char c : reply) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            compact += c;
    }
    static const boost::regex pattern(
        R"(\{"results":\[(\{"latitude":([+\-0-9.]+),"longitude":([+\-0-9.]+),"elevation":([+\-0-9.]+)\},?)+\]\})");
    boost::smatch match;
    try {
        if (!boost::regex_match(compact, match, pattern))
            return false;
    } catch (const std::runtime_error&) {
        return false; // a text too complex for the matcher is no reply of the service
    }
    // Group 4 sits inside the repeated group, so it keeps the last repetition: elevations 10 and
    // 20 give "20".
    const std::string captured = match[4].str();
    double value = 0;
    std::size_t consumed = 0;
    // The pattern lets through texts that are no single number: of "1.2.3" the scan reads three
    // characters out of five, and the reply is refused.
    if (!ScanDouble(captured, value, &consumed) || consumed != captured.size())
        return false;
    elevation = value;
    return true;
}

bool OpenElevationCom::GetElevation(double& elevation, double latitude, double longitude)
{
    std::string reply;
    return RequestText(BuildUrl(latitude, longitude), reply) && ReadReply(reply, elevation);
}

bool OpenElevationCom::IsAvailable()
{
    return TestWebElevation(*this);
}
