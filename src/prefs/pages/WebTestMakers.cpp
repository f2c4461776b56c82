#include "prefs/pages/WebTestMakers.h"

#include "app/settings/AppSettings.h"
#include "geo/base/ProgramInfo.h"
#include "services/places/GeoNamesOrg.h"
#include "services/places/GoogleMapsGeocoding.h"
#include "services/places/NominatimGeocoding.h"
#include "services/update/CurlUpdateTransfer.h"
#include "services/update/ProgramUpdater.h"

namespace {

template <class Client>
PlaceSearchClient Wrap(std::unique_ptr<Client> client)
{
    PlaceSearchClient made;
    made.requests = client.get();
    made.search = std::move(client);
    return made;
}

} // namespace

PlaceSearchClient MakePlaceSearchClient(PlaceService service, const std::wstring& credential,
                                        const AppSettings& settings)
{
    switch (service) {
    case PlaceService::Nominatim: {
        std::wstring clientId;
        GetClientIdentifier(clientId);
        return Wrap(std::make_unique<NominatimGeocoding>(clientId, settings.NominatimBaseUrl));
    }
    case PlaceService::GeoNames: return Wrap(std::make_unique<GeoNamesOrg>(credential, settings.GeonamesBaseUrl));
    case PlaceService::GoogleMaps:
        return Wrap(std::make_unique<GoogleMapsGeocoding>(credential, settings.GoogleGeocodingBaseUrl));
    }
    return {};
}

ProgramUpdaterFactory MakeUpdateCheckFactory()
{
    // The check reads the version file only; the history it would compare
    // with is not needed.
    const UpdateTransferMaker makeTransfer = [](const ProgramUpdaterConfig& config) {
        return std::make_shared<CurlUpdateTransfer>(config.caBundle);
    };
    return MakeProgramUpdaterFactory(makeTransfer, std::wstring());
}
