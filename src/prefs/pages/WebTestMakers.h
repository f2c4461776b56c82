#pragma once

#include "app/docapi/ElevationSource.h"
#include "app/docapi/ProgramUpdater.h"

#include <functional>
#include <memory>
#include <string>

#include "services/places/PlaceSources.h"

// Makes the client of a service for the Online Search page's test (see
// MakePlaceSearchClient).
using PlaceSearchMaker = std::function<PlaceSearchClient(PlaceService service, const std::wstring& credential,
                                                         const AppSettings& settings, const ServiceOptions& options)>;

// The program's update check over libcurl with the configuration's
// certificate file.
ProgramUpdaterFactory MakeUpdateCheckFactory();
