/*
 * Searches places by name at Nominatim with a single request. Search sends the address from
 * BuildSearchUrl together with the client identifier, and ReadReply takes each place from the
 * attributes of its element, not from child elements. Feature code, country and row numbers are
 * ignored.
 */
#include "services/places/NominatimGeocoding.h"

#include "services/http/TransferFailure.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"

namespace {

constexpr const char* DefaultBaseUrl = "https://nominatim.openstreetmap.org/";

} // namespace

NominatimGeocoding::NominatimGeocoding(std::wstring clientId, std::wstring baseUrl)
    : m_clientId(std::move(clientId)), m_baseUrl(std::move(baseUrl))
{
}

std::string NominatimGeocoding::BuildSearchUrl(const wchar_t* query) const
{
    // "Berlin" gives "search?q=Berlin&format=xml"; the format must stay XML because ReadReply
    // parses nothing else.
    return JoinServiceUrl(m_baseUrl, DefaultBaseUrl,
                          "search?q=" + UrlEncode(query != nullptr ? query : L"") + "&format=xml");
}

std::unique_ptr<NominatimGeocoding::NgcSearchResult> NominatimGeocoding::ReadReply(const std::string& reply)
{
    XmlNode root;
    XmlParseResult parse;
    if (!parseXmlTree(parse, root, reply.data(), reply.data() + reply.size()))
        return nullptr;
    const XmlNode* top = root.GetChild("searchresults");
    if (top == nullptr)
        return nullptr;
    // A "searchresults" element without places gives an empty result, so nothing found is told
    // apart from a reply that cannot be read.
    auto result = std::make_unique<NgcSearchResult>();
    for (const XmlNode* child : top->children) {
        if (!child->IsElement() || child->Name() != "place")
            continue;
        const XmlAttributes attributes = parseXmlAttributes(child->AttributeText());
        const std::string& name = GetXmlAttribute(attributes, "display_name");
        double latitude = 0;
        double longitude = 0;
        // A place needs a name and both coordinates; otherwise it is skipped and the rest are
        // still read.
        if (name.empty() || !ScanCoordinate(GetXmlAttribute(attributes, "lat"), latitude)
            || !ScanCoordinate(GetXmlAttribute(attributes, "lon"), longitude))
            continue;
        auto location = std::make_unique<NgcLocation>();
        location->name = FromUtf8(name);
        location->latitude = latitude;
        location->longitude = longitude;
        // A place with class "place" and type "city" answers "place" for both feature text and
        // feature class, and "city" for the feature code. The country getters keep the base's
        // false.
        location->featureClass = FromUtf8(GetXmlAttribute(attributes, "class"));
        location->featureCode = FromUtf8(GetXmlAttribute(attributes, "type"));
        result->Add(std::move(location));
    }
    return result;
}

GeoNameServer::SearchResult* NominatimGeocoding::Search(const wchar_t* query, const wchar_t*, const wchar_t*,
                                                        unsigned, unsigned)
{
    if (query == nullptr || *query == L'\0')
        return nullptr;
    std::string reply;
    if (!RequestText(BuildSearchUrl(query), reply, nullptr, WideToAnsiString(m_clientId)))
        return nullptr;
    std::unique_ptr<NgcSearchResult> result = ReadReply(reply);
    // The transfer has succeeded by now, so null can only mean that the content was not the
    // expected XML.
    if (result == nullptr)
        SetFailure(UnreadableReplyText);
    return result.release();
}
