/*
 * Declares a place search client with two bases: GeoNameServer is the interface its users search
 * through, GeoServerBase supplies the request. Search runs BuildSearchUrl, the request and
 * ReadReply in that order. The account and the address are set by the constructor and have no
 * setters.
 */
#pragma once

#include "services/http/GeoServerBase.h"
#include "services/places/GeoNameServer.h"
#include "services/places/PlaceResults.h"

#include <memory>
#include <string>

// The GeoNames place search; needs a GeoNames account name.
class GeoNamesOrg : public GeoNameServer, public GeoServerBase {
public:
    // ReadReply fills the fields directly before it adds the location to the result. Users of the
    // result get a const Location and so read through the getters; a text the reply lacked stays
    // empty, and its getter returns false.
    class GnoLocation : public GeoNameServer::Location {
    public:
        std::wstring GetName() const override { return name; }
        double GetLatitude() const override { return latitude; }
        double GetLongitude() const override { return longitude; }
        bool GetFeatureText(std::wstring& text) const override { return GetText(featureText, text); }
        bool GetFeatureClass(std::wstring& text) const override { return GetText(featureClass, text); }
        bool GetCountryName(std::wstring& text) const override { return GetText(countryName, text); }
        bool GetCountryCode(std::wstring& text) const override { return GetText(countryCode, text); }
        bool GetFeatureCode(std::wstring& text) const override { return GetText(featureCode, text); }

        std::wstring name;
        // 0 is a valid coordinate and therefore no mark for a missing one; ReadReply sets both
        // values before it adds a location.
        double latitude = 0;
        double longitude = 0;
        std::wstring featureClass;
        std::wstring countryName;
        std::wstring countryCode;
        std::wstring featureCode;
        std::wstring featureText;
    };
    using GnoSearchResult = OwningSearchResult<GnoLocation>;

    // baseUrl: the service's address ("" for the public one).
    explicit GeoNamesOrg(std::wstring account, std::wstring baseUrl = {});

    const wchar_t* GetName() const override { return L"geonames.org"; }
    SearchResult* Search(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country, unsigned maxRows,
                         unsigned startRow) override;

    // Makes no request. A null query is taken as empty text here, though Search turns it away
    // earlier.
    std::string BuildSearchUrl(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country,
                               unsigned maxRows, unsigned startRow) const;
    // Null unless the reply is XML with the document element "geonames".
    static std::unique_ptr<GnoSearchResult> ReadReply(const std::string& reply);

private:
    // Goes into each search address as the username, even when empty.
    std::wstring m_account;
    std::wstring m_baseUrl;
};
