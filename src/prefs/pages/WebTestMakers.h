#pragma once

#include "app/docapi/ElevationSource.h"
#include "app/docapi/ProgramUpdater.h"

#include <functional>
#include <memory>
#include <string>

struct AppSettings;
class GeoNameServer;
class GeoServerBase;

// The place-search services of the Online Search page, in the order it
// tests them.
enum class PlaceService { Nominatim, GeoNames, GoogleMaps };

// A place-search client: its search and its request base, one object.
struct PlaceSearchClient {
    std::unique_ptr<GeoNameServer> search;
    GeoServerBase* requests = nullptr;
};

// Makes the client of a service. credential is the GeoNames user name or the
// Google key (Nominatim takes none); settings give the service addresses and
// the certificate file.
using PlaceSearchMaker =
    std::function<PlaceSearchClient(PlaceService service, const std::wstring& credential, const AppSettings& settings)>;

// The program's own clients.
PlaceSearchClient MakePlaceSearchClient(PlaceService service, const std::wstring& credential,
                                        const AppSettings& settings);

// The program's update check over libcurl with the configuration's
// certificate file.
ProgramUpdaterFactory MakeUpdateCheckFactory();
