/*
 * Searches places at GeoNames. Search builds the address, fetches the reply with RequestText and
 * hands it to ReadReply, which turns the XML into locations owned by the result. Null stands for a
 * search that failed or was not made, whereas a readable reply without usable places gives a
 * result with a count of 0.
 */
#include "services/places/GeoNamesOrg.h"

#include "services/http/TransferFailure.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"

namespace {

constexpr const char* DefaultBaseUrl = "http://api.geonames.org/";

bool HasText(const wchar_t* text)
{
    return text != nullptr && *text != L'\0';
}

} // namespace

GeoNamesOrg::GeoNamesOrg(std::wstring account, std::wstring baseUrl)
    : m_account(std::move(account)), m_baseUrl(std::move(baseUrl))
{
}

std::string GeoNamesOrg::BuildSearchUrl(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country,
                                        unsigned maxRows, unsigned startRow) const
{
    // Account "demo", query "Berlin" and maxRows 5 give
    // "search?username=demo&q=Berlin&maxRows=5&style=LONG".
    std::string path = "search?username=" + UrlEncode(m_account) + "&q=" + UrlEncode(query != nullptr ? query : L"");
    if (HasText(featureCode))
        path += "&fcode=" + UrlEncode(featureCode);
    if (HasText(country))
        path += "&country=" + UrlEncode(country);
    if (maxRows != 0)
        path += "&maxRows=" + std::to_string(maxRows);
    if (startRow != 0)
        path += "&startRow=" + std::to_string(startRow);
    path += "&style=LONG";
    return JoinServiceUrl(m_baseUrl, DefaultBaseUrl, path);
}

std::unique_ptr<GeoNamesOrg::GnoSearchResult> GeoNamesOrg::ReadReply(const std::string& reply)
{
    XmlNode root;
    XmlParseResult parse;
    if (!parseXmlTree(parse, root, reply.data(), reply.data() + reply.size()))
        return nullptr;
    const XmlNode* top = root.GetChild("geonames");
    if (top == nullptr)
        return nullptr;
    // From here on the method returns a result, even if no "geoname" child follows; null stays
    // reserved for replies that cannot be read.
    auto result = std::make_unique<GnoSearchResult>();
    for (const XmlNode* child : top->children) {
        if (!child->IsElement() || child->Name() != "geoname")
            continue;
        const std::string name = XmlNodeText(child->GetChild("name"));
        double latitude = 0;
        double longitude = 0;
        // An entry without a name or with an unreadable coordinate is left out instead of being
        // placed at 0/0, so the count can be lower than the number of entries in the reply.
        if (name.empty() || !ScanCoordinate(XmlNodeText(child->GetChild("lng")), longitude)
            || !ScanCoordinate(XmlNodeText(child->GetChild("lat")), latitude))
            continue;
        auto location = std::make_unique<GnoLocation>();
        location->name = FromUtf8(name);
        location->latitude = latitude;
        location->longitude = longitude;
        location->featureText = FromAnsi(XmlNodeText(child->GetChild("fcodeName")));
        location->featureClass = FromAnsi(XmlNodeText(child->GetChild("fcl")));
        location->countryName = FromUtf8(XmlNodeText(child->GetChild("countryName")));
        location->countryCode = FromAnsi(XmlNodeText(child->GetChild("countryCode")));
        location->featureCode = FromAnsi(XmlNodeText(child->GetChild("fcode")));
        result->Add(std::move(location));
    }
    return result;
}

GeoNameServer::SearchResult* GeoNamesOrg::Search(const wchar_t* query, const wchar_t* featureCode,
                                                 const wchar_t* country, unsigned maxRows, unsigned startRow)
{
    // Ends without a request and without setting a cause, so null alone does not prove that a
    // transfer failed.
    if (!HasText(query))
        return nullptr;
    std::string reply;
    if (!RequestText(BuildSearchUrl(query, featureCode, country, maxRows, startRow), reply))
        return nullptr;
    std::unique_ptr<GnoSearchResult> result = ReadReply(reply);
    if (result == nullptr)
        SetFailure(UnreadableReplyText);
    // Hands the result over to the caller, who must delete it; an unreadable reply passes through
    // as null.
    return result.release();
}
