/*
 * Gets one elevation from a web service that answers in XML: the address is built, the base class
 * fetches the reply, and the number is read from the parsed tree.
 */
#include "services/elevation/UsgsGovElev.h"

#include "geo/base/XmlReader.h"
#include "services/elevation/GeoNamesOrgElev.h"

#include <cmath>

std::string UsgsGovElev::BuildUrl(double latitude, double longitude) const
{
    // x is the longitude and y the latitude, the reverse of this method's parameters. Metres are
    // asked for, so the number needs no conversion.
    const std::string path = "v1/xml?x=" + FormatCoordinate(longitude) + "&y=" + FormatCoordinate(latitude)
                             + "&wkid=4326&units=Meters&includeDate=false";
    return JoinServiceUrl(m_baseUrl, UsgsElevationDefaultBaseUrl, path);
}

bool UsgsGovElev::ReadReply(const std::string& reply, double& elevation)
{
    XmlNode root;
    XmlParseResult result;
    if (!parseXmlTree(result, root, reply.data(), reply.data() + reply.size()))
        return false;
    const XmlNode* value = root.FindPath("result/value");
    if (value == nullptr)
        return false;
    double number = 0;
    // Written as a negated comparison so that NaN fails too; the last test stops infinity.
    if (!ScanDouble(value->GetText(), number) || !(number > -1000000.0) || !std::isfinite(number))
        return false;
    elevation = number;
    return true;
}

bool UsgsGovElev::GetElevation(double& elevation, double latitude, double longitude)
{
    std::string reply;
    return RequestText(BuildUrl(latitude, longitude), reply) && ReadReply(reply, elevation);
}

bool UsgsGovElev::IsAvailable()
{
    return TestWebElevation(*this);
}
