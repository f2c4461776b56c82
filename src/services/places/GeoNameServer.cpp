/*
 * Gives place services their common defaults: a location reports an optional text as absent unless
 * its class overrides the getter, and Test judges a service by a real search.
 */
#include "services/places/GeoNameServer.h"

#include <memory>

bool GeoNameServer::Location::GetFeatureText(std::wstring&) const
{
    return false;
}

bool GeoNameServer::Location::GetFeatureClass(std::wstring&) const
{
    return false;
}

bool GeoNameServer::Location::GetCountryName(std::wstring&) const
{
    return false;
}

bool GeoNameServer::Location::GetCountryCode(std::wstring&) const
{
    return false;
}

bool GeoNameServer::Location::GetFeatureCode(std::wstring&) const
{
    return false;
}

bool GeoNameServer::Location::GetText(const std::wstring& stored, std::wstring& text)
{
    // On false the caller's text keeps its old content, so the return value must be checked first.
    if (stored.empty())
        return false;
    text = stored;
    return true;
}

bool GeoNameServer::Test()
{
    const std::unique_ptr<SearchResult> result(Search(L"Berlin", nullptr, nullptr, 0, 0));
    return result != nullptr && result->GetCount() > 0;
}
