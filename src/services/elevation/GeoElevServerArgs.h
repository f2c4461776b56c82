#pragma once

#include "app/docapi/ElevationSource.h"
#include "services/http/ServiceOptions.h"

#include <functional>
#include <memory>
#include <string>

class Top50dgm;
struct AppSettings;

// What a source is made from: its number (0 Top50 elevation model,
// 1 GeoNames SRTM3, 2 GeoNames ASTER GDEM, 3 GeoNames GTOPO30, 4 USGS,
// 5 SRTM3 files, 6 Open-Elevation, 7 SRTM1 files), its settings and the
// options of a web source's requests.
struct GeoElevServerArgs {
    int source = 0;
    std::function<Top50dgm*()> top50; // the Top50 model, or null while none is set
    std::wstring srtm1Folder;
    std::wstring srtm3Folder;
    std::wstring geonamesUser;
    // Addresses of the web services ("" for the public ones); set from the
    // profile's section "Diagnostic".
    std::wstring geonamesBaseUrl;
    std::wstring usgsBaseUrl;
    std::wstring openElevationBaseUrl;
    // The time-out, proxy, certificate file and stop of a web source's
    // requests. A web source waits at most MaxElevLookupSecs whatever the
    // time-out says (also for none). The stop is asked by the source, on
    // the thread it runs on, while a request waits; true ends the request,
    // which then fails.
    ServiceOptions options;
};

// Makes a source; null when it cannot be made.
using GeoElevServerFactory = std::function<std::unique_ptr<GeoElevServer>(const GeoElevServerArgs& args)>;

// One source the document may ask, as the program's table of sources hands
// it over at start-up: where the settings keep its order word and how it is
// made (args.source is not read).
struct ElevationSourceRow {
    // Its order word: position in the user's order × 2 + enabled.
    std::function<int(const AppSettings& settings)> word;
    GeoElevServerFactory make;
};
