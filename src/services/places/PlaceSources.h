#pragma once

#include "services/http/GeoServerBase.h"
#include "services/places/GeoNameServer.h"

#include <memory>
#include <string>

struct AppSettings;

// The place-search services of the Geo Search pane and the Online Search
// page, in the order they are asked.
enum class PlaceService { Nominatim, GeoNames, GoogleMaps };

// A place-search client: its search and its request base, one object.
struct PlaceSearchClient {
    std::unique_ptr<GeoNameServer> search;
    GeoServerBase* requests = nullptr;
};

// Makes the client of a service set up with options. credential is the
// GeoNames user name or the Google key (Nominatim takes none, and names
// itself by the program's client identifier); settings give the service
// addresses.
PlaceSearchClient MakePlaceSearchClient(PlaceService service, const std::wstring& credential,
                                        const AppSettings& settings, const ServiceOptions& options);
