#pragma once

#include "geo/model/IndexSet.h"

#include <functional>
#include <memory>
#include <string>

class Top50dgm;
class Wpts;
struct AppSettings;

// One source of elevations: local height data or a web service.
class GeoElevServer {
public:
    virtual ~GeoElevServer() = default;
    // True for local data, false for a web service.
    virtual bool IsOffline() const = 0;
    // The name shown to the user.
    virtual const wchar_t* GetDisplayName() const = 0;
    // The elevation in metres at the position; on false elevation is left as
    // it was.
    virtual bool GetElevation(double& elevation, double latitude, double longitude) = 0;
    // Distance between neighbouring samples, degrees.
    virtual double GetGridSpacing() const = 0;
    // Whether the position lies within the source's data (a height file or
    // sheet holds it), whether or not it has a height there: where this is
    // true and GetElevation fails, the data has a void. False where the
    // source cannot tell.
    virtual bool Covers(double /*latitude*/, double /*longitude*/) { return false; }
    // Whether the source can answer at all.
    virtual bool IsAvailable() = 0;
};

// What a source is made from: its number (0 Top50 elevation model,
// 1 GeoNames SRTM3, 2 GeoNames ASTER GDEM, 3 GeoNames GTOPO30, 4 USGS,
// 5 SRTM3 files, 6 Open-Elevation, 7 SRTM1 files) and its settings.
struct GeoElevServerArgs {
    int source = 0;
    std::function<Top50dgm*()> top50; // the Top50 model, or null while none is set
    std::wstring srtm1Folder;
    std::wstring srtm3Folder;
    std::wstring geonamesUser;
    int timeoutSecs = 5;
    std::wstring proxyHost;
    std::wstring proxyUser;
    std::wstring proxyPass;
    // Addresses of the web services ("" for the public ones) and a
    // certificate file the web sources trust instead of the system's store
    // ("" for the store); set from the profile's section "Diagnostic".
    std::wstring geonamesBaseUrl;
    std::wstring usgsBaseUrl;
    std::wstring openElevationBaseUrl;
    std::wstring caBundle;
    // Asked by a web source, on the thread it runs on, while a request
    // waits; true ends the request, which then fails. Empty: every request
    // runs to its answer or time-out.
    std::function<bool()> stop;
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

// The document's elevation sources, asked in the user's order.
class IElevationProvider {
public:
    // Whether there is a source at all (with offlineOnly: a local one).
    virtual bool HasElevationSource(bool offlineOnly) const = 0;
    // The first answer of the sources, in order; false when none answers.
    virtual bool GetElevation(double& elevation, double latitude, double longitude, bool offlineOnly) = 0;
    // Fills the elevations of the chosen points of the list from the sources
    // (interactively, with a progress window, unless offlineOnly). False when
    // cancelled or when there is no source; then nothing is changed.
    virtual bool ObtainElevations(Wpts& points, const IndexSet& selection, bool offlineOnly) = 0;

protected:
    ~IElevationProvider() = default;
};
