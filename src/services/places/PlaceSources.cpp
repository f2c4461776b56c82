/*
 * Holds the table of place-search services and builds clients from it. Each row carries its own
 * functions for reading a credential and making a client, so the building loop needs no case for a
 * particular service. For an enabled row it reads the credential and hands it to the row's make
 * function, which goes through Wrap to configure the new client.
 */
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
    // Taken before the move below empties client. Both members then point to one object, which
    // search owns, so requests is valid only as long as search keeps it.
    made.requests = client.get();
    made.search = std::move(client);
    return made;
}

// Fills the credential slot of a service without an account, so the building loop can call it
// without a null test.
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
     },
     {},
     L"Search results contain information from OpenStreetMap (https://www.openstreetmap.org), made available "
     L"under the Open Database License (ODbL)."},
    {L"SearchGeonames", L"http://www.geonames.org", true, &AppSettings::SearchGeonames,
     [](const AppSettings& settings) { return settings.GetSearchGeonamesUsername(); },
     [](const std::wstring& account, const AppSettings& settings, const ServiceOptions& options) {
         return Wrap(std::make_unique<GeoNamesOrg>(account, settings.GeonamesBaseUrl), options);
     },
     {L"&Username:", &AppSettings::SearchGeonamesUsername, L"No GeoNames account defined in this settings.", false}},
    {L"SearchGoogleMaps", L"https://maps.googleapis.com", true, &AppSettings::SearchGoogleMaps,
     [](const AppSettings& settings) { return settings.SearchGoogleMapsKey; },
     [](const std::wstring& key, const AppSettings& settings, const ServiceOptions& options) {
         return Wrap(std::make_unique<GoogleMapsGeocoding>(key, settings.GoogleGeocodingBaseUrl), options);
     },
     {L"API &key:", &AppSettings::SearchGoogleMapsKey, L"No Google API key defined in this settings.", true}},
};

} // namespace

std::span<const PlaceSourceEntry> PlaceSourceTable()
{
    return Sources;
}

std::vector<PlaceSearchClient> MakeEnabledPlaceClients(const AppSettings& settings, const ServiceOptions& options,
                                                       std::span<const PlaceSourceEntry> table)
{
    std::vector<PlaceSearchClient> clients;
    for (const PlaceSourceEntry& entry : table) {
        // A disabled row has neither its credential read nor its client made. An empty credential
        // does not keep an enabled row out.
        if (settings.*entry.enabled)
            clients.push_back(entry.make(entry.credential(settings), settings, options));
    }
    return clients;
}
