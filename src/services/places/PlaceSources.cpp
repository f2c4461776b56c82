#include "services/places/PlaceSources.h"

#include "app/settings/AppSettings.h"
#include "geo/base/ProgramInfo.h"
#include "services/places/GeoNamesOrg.h"
#include "services/places/GoogleMapsGeocoding.h"
#include "services/places/NominatimGeocoding.h"

namespace {

template <class Client>
PlaceSearchClient Wrap(std::unique_ptr<Client> client, const ServiceOptions& options)
{
    client->Configure(options);
    PlaceSearchClient made;
    made.requests = client.get();
    made.search = std::move(client);
    return made;
}

std::wstring NoCredential(const AppSettings&)
{
    return {};
}

const PlaceSourceEntry Sources[] = {
    // Nominatim names the program by its client identifier, as the service asks.
    {L"SearchNominatim", L"https://nominatim.openstreetmap.org", false, &AppSettings::SearchNominatim, NoCredential,
     [](const std::wstring&, const AppSettings& settings, const ServiceOptions& options) {
         std::wstring clientId;
         GetClientIdentifier(clientId);
         return Wrap(std::make_unique<NominatimGeocoding>(clientId, settings.NominatimBaseUrl), options);
     }},
    {L"SearchGeonames", L"http://www.geonames.org", true, &AppSettings::SearchGeonames,
     [](const AppSettings& settings) { return settings.GetSearchGeonamesUsername(); },
     [](const std::wstring& account, const AppSettings& settings, const ServiceOptions& options) {
         return Wrap(std::make_unique<GeoNamesOrg>(account, settings.GeonamesBaseUrl), options);
     }},
    {L"SearchGoogleMaps", L"https://maps.googleapis.com", true, &AppSettings::SearchGoogleMaps,
     [](const AppSettings& settings) { return settings.SearchGoogleMapsKey; },
     [](const std::wstring& key, const AppSettings& settings, const ServiceOptions& options) {
         return Wrap(std::make_unique<GoogleMapsGeocoding>(key, settings.GoogleGeocodingBaseUrl), options);
     }},
};

} // namespace

std::span<const PlaceSourceEntry> PlaceSourceTable()
{
    return Sources;
}

PlaceSearchClient MakePlaceSearchClient(PlaceService service, const std::wstring& credential,
                                        const AppSettings& settings, const ServiceOptions& options)
{
    return Sources[static_cast<std::size_t>(service)].make(credential, settings, options);
}

std::vector<PlaceSearchClient> MakeEnabledPlaceClients(const AppSettings& settings, const ServiceOptions& options,
                                                       std::span<const PlaceSourceEntry> table)
{
    std::vector<PlaceSearchClient> clients;
    for (const PlaceSourceEntry& entry : table) {
        if (settings.*entry.enabled)
            clients.push_back(entry.make(entry.credential(settings), settings, options));
    }
    return clients;
}
