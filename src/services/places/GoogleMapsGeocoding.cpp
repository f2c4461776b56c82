/*
 * Looks up a place name with Google's XML geocoding. Search builds the address once, then repeats
 * request and ReadReply as needed: ReadReply returns the places and the status, and the status
 * decides whether Search stops, records a cause or tries again. The attempts share one time limit,
 * measured from the start of the search. Feature code, country and row numbers are ignored.
 */
#include "services/places/GoogleMapsGeocoding.h"

#include "services/http/TransferFailure.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"

#include <algorithm>
#include <cwchar>
#include <ctime>

namespace {

// Over HTTPS: the request may carry the user's API key.
constexpr const char* DefaultBaseUrl = "https://maps.googleapis.com/";

// The list is built on the first call and lives until the program ends, so the pointer that Search
// passes to RequestText stays valid.
const std::vector<std::string>& RequestHeaders()
{
    static const std::vector<std::string> lines = {
        "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.0; de; rv:1.8.1.11) Gecko/20071127 Firefox/2.0.0.11",
        "Accept: text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5",
        "Accept-Language: de-de,de;q=0.8,en-us;q=0.5,en;q=0.3",
        "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7",
    };
    return lines;
}

} // namespace

const wchar_t* GoogleMapsGeocoding::StatusText(Status status)
{
    // Indexed by Status, so the order must match the enum; ReadReply uses the same table to turn
    // the reply's text back into a Status.
    static const wchar_t* const texts[] = {L"OK", L"ZERO_RESULTS", L"OVER_QUERY_LIMIT", L"REQUEST_DENIED",
                                           L"INVALID_REQUEST"};
    // StatusOther has no entry: the check keeps its value 5 from reading past the five texts.
    return status >= StatusOk && status < StatusOther ? texts[status] : L"";
}

GoogleMapsGeocoding::GoogleMapsGeocoding(std::wstring apiKey, std::wstring baseUrl)
    : m_apiKey(std::move(apiKey)), m_baseUrl(std::move(baseUrl))
{
}

std::string GoogleMapsGeocoding::BuildSearchUrl(const wchar_t* query) const
{
    std::string path = "maps/api/geocode/xml?address=" + UrlEncode(query != nullptr ? query : L"") + "&sensor=false";
    // Query "Berlin" and key "abc" give
    // "maps/api/geocode/xml?address=Berlin&sensor=false&output=xml&key=abc"; without a key the
    // address ends after "sensor=false".
    if (!m_apiKey.empty())
        path += "&output=xml&key=" + UrlEncode(m_apiKey);
    return JoinServiceUrl(m_baseUrl, DefaultBaseUrl, path);
}

std::unique_ptr<GoogleMapsGeocoding::GmgSearchResult> GoogleMapsGeocoding::ReadReply(const std::string& reply,
                                                                                     Status& status)
{
    // Set first, so that the early returns below leave a defined status, which Search reports as
    // an unreadable reply.
    status = StatusOther;
    XmlNode root;
    XmlParseResult parse;
    if (!parseXmlTree(parse, root, reply.data(), reply.data() + reply.size()))
        return nullptr;
    const XmlNode* top = root.GetChild("GeocodeResponse");
    if (top == nullptr)
        return nullptr;
    const std::string statusText = XmlNodeText(top->GetChild("status"));
    for (int i = 0; i < StatusOther; ++i) {
        const wchar_t* text = StatusText(static_cast<Status>(i));
        // With four iterators std::equal compares the lengths too, so "OK" does not match a longer
        // text that begins with it. A text that matches no entry leaves StatusOther.
        if (std::equal(statusText.begin(), statusText.end(), text, text + std::wcslen(text)))
            status = static_cast<Status>(i);
    }
    // ZERO_RESULTS also gives null, not an empty result; the caller can tell it from a failure
    // only by status.
    if (status != StatusOk)
        return nullptr;
    auto result = std::make_unique<GmgSearchResult>();
    for (const XmlNode* child : top->children) {
        if (!child->IsElement() || child->Name() != "result")
            continue;
        const std::string name = XmlNodeText(child->GetChild("formatted_address"));
        double latitude = 0;
        double longitude = 0;
        // Skips an entry that lacks a name or a readable position, so even an OK reply can give a
        // result without locations.
        if (name.empty() || !ScanCoordinate(XmlNodeText(child->FindPath("geometry/location/lat")), latitude)
            || !ScanCoordinate(XmlNodeText(child->FindPath("geometry/location/lng")), longitude))
            continue;
        auto location = std::make_unique<GmgLocation>();
        location->name = FromUtf8(name);
        location->latitude = latitude;
        location->longitude = longitude;
        for (const XmlNode* component : child->children) {
            if (!component->IsElement() || component->Name() != "address_component")
                continue;
            if (XmlNodeText(component->GetChild("type")) != "country")
                continue;
            location->countryName = FromUtf8(XmlNodeText(component->GetChild("long_name")));
            location->countryCode = FromUtf8(XmlNodeText(component->GetChild("short_name")));
            // The first country component wins. Without one both texts stay empty and their
            // getters return false.
            break;
        }
        result->Add(std::move(location));
    }
    return result;
}

GeoNameServer::SearchResult* GoogleMapsGeocoding::Search(const wchar_t* query, const wchar_t*, const wchar_t*,
                                                         unsigned, unsigned)
{
    if (query == nullptr || *query == L'\0')
        return nullptr;
    const std::string url = BuildSearchUrl(query);
    const std::uint32_t timeout = GetTimeout();
    const std::time_t start = std::time(nullptr);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Stays 0 only when there is no limit. With a limit at least 1 second is left here,
        // because a used-up limit has returned already.
        std::uint32_t left = 0;
        if (timeout != 0) {
            const std::time_t now = std::time(nullptr);
            // If the clock was set back, the negative difference would become a huge unsigned
            // number and end the search at once; it counts as 0 instead. With a limit of 60 and 25
            // seconds gone, 35 are left.
            const auto elapsed = now > start ? static_cast<std::uint64_t>(now - start) : 0u;
            if (elapsed >= timeout) {
                SetFailure(DescribeTransferFailure(CURLE_OPERATION_TIMEDOUT, 0));
                return nullptr;
            }
            left = static_cast<std::uint32_t>(timeout - elapsed);
        }
        std::string reply;
        // A failed transfer is not repeated; only an answered request can lead to another attempt.
        if (!RequestText(url, reply, &RequestHeaders(), {}, left))
            return nullptr;
        Status status = StatusOther;
        std::unique_ptr<GmgSearchResult> result = ReadReply(reply, status);
        if (result != nullptr)
            return result.release();
        // Nothing found is an answer; any other status says why there is none.
        if (status == StatusOther)
            SetFailure(UnreadableReplyText);
        else if (status != StatusZeroResults)
            SetFailure(L"answered " + std::wstring(StatusText(status)));
        // Only OVER_QUERY_LIMIT without a key goes round again. After the third such answer the
        // loop ends and null is returned, with the cause set above.
        if (status != StatusOverQueryLimit || !m_apiKey.empty())
            return nullptr;
    }
    return nullptr;
}
