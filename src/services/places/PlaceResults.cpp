/*
 * Turns the texts of place-search replies into program values: node text through the XML codec,
 * bytes into wide strings, coordinates into finite doubles.
 */
#include "services/places/PlaceResults.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlWriter.h"
#include "services/http/GeoServerBase.h"

#include <cmath>

std::string XmlNodeText(const XmlNode* node)
{
    if (node == nullptr)
        return {};
    return XmlTextCodec().Decode(node->GetText());
}

std::wstring FromUtf8(std::string_view text)
{
    return Utf8ToWide(text);
}

std::wstring FromAnsi(std::string_view text)
{
    return AnsiToWideString(text);
}

bool ScanCoordinate(const std::string& text, double& value)
{
    // "inf" and "nan" are numbers to the scanner, but no place lies there.
    double scanned = 0;
    // Scanning into a local leaves the caller's value untouched when the text is refused.
    if (!ScanDouble(text, scanned) || !std::isfinite(scanned))
        return false;
    value = scanned;
    return true;
}
