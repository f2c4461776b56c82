#pragma once

#include "services/http/GeoServerBase.h"
#include "services/places/GeoNameServer.h"
#include "services/places/PlaceResults.h"

#include <memory>
#include <string>

// The Google geocoding service; an API key is optional. Without a key an
// OVER_QUERY_LIMIT answer is tried again, three attempts in all within the
// time-out.
class GoogleMapsGeocoding : public GeoNameServer, public GeoServerBase {
public:
    class GmgLocation : public GeoNameServer::Location {
    public:
        std::wstring GetName() const override { return name; }
        double GetLatitude() const override { return latitude; }
        double GetLongitude() const override { return longitude; }
        bool GetCountryName(std::wstring& text) const override { return GetText(countryName, text); }
        bool GetCountryCode(std::wstring& text) const override { return GetText(countryCode, text); }

        std::wstring name;
        std::wstring countryName;
        std::wstring countryCode;
        double latitude = 0;
        double longitude = 0;
    };
    using GmgSearchResult = OwningSearchResult<GmgLocation>;

    // The reply's status: 0 OK, 1 ZERO_RESULTS, 2 OVER_QUERY_LIMIT,
    // 3 REQUEST_DENIED, 4 INVALID_REQUEST, 5 anything else or no reply element.
    enum Status { StatusOk, StatusZeroResults, StatusOverQueryLimit, StatusRequestDenied, StatusInvalidRequest,
                  StatusOther };
    // The status as the service writes it; empty for StatusOther.
    static const wchar_t* StatusText(Status status);

    // baseUrl: the service's address ("" for the public one, over HTTPS).
    explicit GoogleMapsGeocoding(std::wstring apiKey, std::wstring baseUrl = {});

    const wchar_t* GetName() const override { return L"Google Maps Geocoding (maps.googleapis.com)"; }
    SearchResult* Search(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country, unsigned maxRows,
                         unsigned startRow) override;

    std::string BuildSearchUrl(const wchar_t* query) const;
    // The result when the status is OK, else null; status gets the status.
    static std::unique_ptr<GmgSearchResult> ReadReply(const std::string& reply, Status& status);

private:
    std::wstring m_apiKey;
    std::wstring m_baseUrl;
};
