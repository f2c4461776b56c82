#pragma once

#include <string>

// A place search service: a place name in, found places with positions out.
class GeoNameServer {
public:
    // One found place.
    class Location {
    public:
        virtual ~Location() = default;
        virtual std::wstring GetName() const = 0;
        virtual double GetLatitude() const = 0;
        virtual double GetLongitude() const = 0;
        // Each text getter: false when the service gave no such text.
        virtual bool GetFeatureText(std::wstring& text) const;
        virtual bool GetFeatureClass(std::wstring& text) const;
        virtual bool GetCountryName(std::wstring& text) const;
        virtual bool GetCountryCode(std::wstring& text) const;
        virtual bool GetFeatureCode(std::wstring& text) const;

    protected:
        // false for an empty stored text, else copies it.
        static bool GetText(const std::wstring& stored, std::wstring& text);
    };

    // The places of one search, in the order of the reply; owns them.
    class SearchResult {
    public:
        virtual ~SearchResult() = default;
        virtual std::size_t GetCount() const = 0;
        // index below GetCount(); the location lives as long as the result.
        virtual const Location* GetLocation(std::size_t index) const = 0;
        const Location* At(std::size_t index) const { return GetLocation(index); }
    };

    virtual ~GeoNameServer() = default;
    // A new result owned by the caller (possibly without locations), or null
    // when the search failed. featureCode and country may be null; row
    // numbers of 0 are not sent.
    virtual SearchResult* Search(const wchar_t* query, const wchar_t* featureCode, const wchar_t* country,
                                 unsigned maxRows, unsigned startRow) = 0;
    // Whether a search for "Berlin" finds at least one place.
    virtual bool Test();
};
