#pragma once

#include "services/http/GeoServerBase.h"
#include "services/places/GeoNameServer.h"
#include "services/places/PlaceResults.h"

#include <memory>
#include <string>

// The OpenStreetMap Nominatim search; the program names itself by its
// client identifier as user agent, as the service asks.
class NominatimGeocoding : public GeoNameServer, public GeoServerBase {
public:
    class NgcLocation : public GeoNameServer::Location {
    public:
        std::wstring GetName() const override { return name; }
        double GetLatitude() const override { return latitude; }
        double GetLongitude() const override { return longitude; }
        bool GetFeatureText(std::wstring& text) const override { return GetText(featureClass, text); }
        bool GetFeatureClass(std::wstring& text) const override { return GetText(featureClass, text); }
        bool GetFeatureCode(std::wstring& text) const override { return GetText(featureCode, text); }

        std::wstring name;
        double latitude = 0;
        double longitude = 0;
        std::wstring featureClass;
        std::wstring featureCode;
    };
    using NgcSearchResult = OwningSearchResult<NgcLocation>;

    // clientId: GetClientIdentifier's text; baseUrl: the service's address
    // ("" for the public one).
    explicit NominatimGeocoding(std::wstring clientId, std::wstring baseUrl = {});

    const wchar_t* GetName() const override { return L"nominatim.openstreetmap.org"; }
    SearchResult* Search(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country, unsigned maxRows,
                         unsigned startRow) override;

    std::string BuildSearchUrl(const wchar_t* query) const;
    // Null unless the reply is XML with the document element "searchresults".
    static std::unique_ptr<NgcSearchResult> ReadReply(const std::string& reply);

private:
    std::wstring m_clientId;
    std::wstring m_baseUrl;
};
