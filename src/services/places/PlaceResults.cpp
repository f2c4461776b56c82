#include "services/places/PlaceResults.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlWriter.h"
#include "services/http/GeoServerBase.h"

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
    return ScanDouble(text, value);
}
