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

} // namespace

PlaceSearchClient MakePlaceSearchClient(PlaceService service, const std::wstring& credential,
                                        const AppSettings& settings, const ServiceOptions& options)
{
    switch (service) {
    case PlaceService::Nominatim: {
        std::wstring clientId;
        GetClientIdentifier(clientId);
        return Wrap(std::make_unique<NominatimGeocoding>(clientId, settings.NominatimBaseUrl), options);
    }
    case PlaceService::GeoNames:
        return Wrap(std::make_unique<GeoNamesOrg>(credential, settings.GeonamesBaseUrl), options);
    case PlaceService::GoogleMaps:
        return Wrap(std::make_unique<GoogleMapsGeocoding>(credential, settings.GoogleGeocodingBaseUrl), options);
    }
    return {};
}
