/*
 * Turns a source number or a table entry into a ready elevation source, and ties each entry to its
 * order word in the settings. CreateElevationSource checks the number and picks the row,
 * MakeElevationSource bounds the time-out and calls the row's make function, and the web rows pass
 * the options on through Configured while the local rows ignore them. ElevationSourceRows wraps
 * the same steps in closures, so their holder needs no access to the table.
 */
#include "services/elevation/ElevationSources.h"

#include "app/settings/AppSettings.h"
#include "services/elevation/GeoNamesOrgElev.h"
#include "services/elevation/OpenElevationCom.h"
#include "services/elevation/SrtmLocal.h"
#include "services/elevation/Top50Elev.h"
#include "services/elevation/UsgsGovElev.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Takes the concrete type so that Configure is called on it before the pointer is converted to the
// GeoElevServer base. Ownership passes through to the caller.
template <typename Web>
std::unique_ptr<GeoElevServer> Configured(std::unique_ptr<Web> server, const ServiceOptions& options)
{
    server->Configure(options);
    return server;
}

// model is the GeoNames number, not the row's place in the table: rows 1, 2 and 3 pass 0, 1 and 2.
std::unique_ptr<GeoElevServer> MakeGeoNames(const GeoElevServerArgs& args, const ServiceOptions& options, int model)
{
    return Configured(std::make_unique<GeoNamesOrgElev>(args.geonamesUser, model, args.geonamesBaseUrl), options);
}

// By number: the order of the rows is the order of the settings' words.
const ElevationSourceEntry Sources[] = {
    {L"ElevTop50", L"Top50 offline data", false, ElevationData::Top50Folder,
     [](const GeoElevServerArgs& args, const ServiceOptions&) -> std::unique_ptr<GeoElevServer> {
         // The provider is used here only; the copy goes when this returns.
         const std::function<Top50dgm*()> provider = args.top50;
         // Calling an empty std::function would throw, so it is tested first; a missing provider
         // and a null model both end in a null source.
         Top50dgm* model = provider ? provider() : nullptr;
         if (model == nullptr)
             return nullptr;
         return std::make_unique<Top50Elev>(model);
     }},
    {L"ElevGeonamesSrtm3", L"GeoNames (geonames.org) SRTM3, 90m - account necessary", true, ElevationData::Web,
     [](const GeoElevServerArgs& args, const ServiceOptions& options) { return MakeGeoNames(args, options, 0); }},
    {L"ElevGeonamesAstergdem", L"GeoNames (geonames.org) ASTER GDEM, 30m - account necessary", true,
     ElevationData::Web,
     [](const GeoElevServerArgs& args, const ServiceOptions& options) { return MakeGeoNames(args, options, 1); }},
    {L"ElevGeonamesGtopo30", L"GeoNames (geonames.org) GTOPO30, 1km - account necessary", true, ElevationData::Web,
     [](const GeoElevServerArgs& args, const ServiceOptions& options) { return MakeGeoNames(args, options, 2); }},
    {L"ElevUsgs", L"U.S. Geological Survey (usgs.gov) 3DEP 10m - US area", false, ElevationData::Web,
     [](const GeoElevServerArgs& args, const ServiceOptions& options) {
         return Configured(std::make_unique<UsgsGovElev>(args.usgsBaseUrl), options);
     }},
    {L"ElevSrtm3Local", L"SRTM3 offline data", false, ElevationData::Srtm3Folder,
     [](const GeoElevServerArgs& args, const ServiceOptions&) -> std::unique_ptr<GeoElevServer> {
         // The lambda spells out its return type because make_unique gives a pointer to the
         // derived class, while the table's function pointer needs the base type exactly.
         return std::make_unique<Srtm3Local>(args.srtm3Folder);
     }},
    {L"ElevOpenElevation", L"Open-Elevation (open-elevation.com)", false, ElevationData::Web,
     [](const GeoElevServerArgs& args, const ServiceOptions& options) {
         return Configured(std::make_unique<OpenElevationCom>(args.openElevationBaseUrl), options);
     }},
    {L"ElevSrtm1Local", L"SRTM1 offline data", false, ElevationData::Srtm1Folder,
     [](const GeoElevServerArgs& args, const ServiceOptions&) -> std::unique_ptr<GeoElevServer> {
         return std::make_unique<Srtm1Local>(args.srtm1Folder);
     }},
};

} // namespace

int StoredElevationWord(const AppSettings& settings, std::wstring_view key)
{
    for (std::size_t i = 0; i < AppSettings::ElevSourceCount; ++i) {
        if (AppSettings::ElevSourceKeys[i] == key)
            return settings.ElevSources[i];
    }
    // An even word has the enabled bit clear, and 0xFFFE / 2 gives position 32767, behind any
    // ordinary place in the order.
    return 0xFFFE;
}

void StoreElevationWord(AppSettings& settings, std::wstring_view key, int word)
{
    for (std::size_t i = 0; i < AppSettings::ElevSourceCount; ++i) {
        if (AppSettings::ElevSourceKeys[i] == key)
            settings.ElevSources[i] = word;
    }
}

std::span<const ElevationSourceEntry> ElevationSourceTable()
{
    // The array has static storage, so the span stays valid after the call.
    return Sources;
}

std::unique_ptr<GeoElevServer> MakeElevationSource(const ElevationSourceEntry& entry, const GeoElevServerArgs& args)
{
    // Lookups wait on the window thread: never without a bound, never
    // longer than the longest.
    ServiceOptions options = args.options;
    // A value above INT_MAX is capped before the cast, which would otherwise turn 4294967295 into
    // -1. Only the local copy changes; the caller's args keep their time-out.
    options.timeoutSecs = ElevationTimeoutSecs(static_cast<int>(std::min<std::uint32_t>(options.timeoutSecs, INT_MAX)));
    return entry.make(args, options);
}

GeoElevServerArgs ElevationSourceArgs(const AppSettings& settings, const ServiceOptions& options)
{
    // source stays 0 and top50 stays empty here, so with the program's table these arguments yield
    // null until the caller fills in one or the other.
    GeoElevServerArgs args;
    args.srtm1Folder = settings.RegEntrySrtm1Path;
    args.srtm3Folder = settings.RegEntrySrtm3Path;
    args.geonamesUser = settings.GetElevGeonamesUsername();
    args.geonamesBaseUrl = settings.GeonamesBaseUrl;
    args.usgsBaseUrl = settings.UsgsElevationBaseUrl;
    args.openElevationBaseUrl = settings.OpenElevationBaseUrl;
    args.options = options;
    return args;
}

std::unique_ptr<GeoElevServer> CreateElevationSource(const GeoElevServerArgs& args,
                                                     std::span<const ElevationSourceEntry> table)
{
    // The sign is tested before the cast, because a negative number would become a huge unsigned
    // one. With the program's eight rows, 0 to 7 pass and 8 gives null.
    if (args.source < 0 || static_cast<std::size_t>(args.source) >= table.size())
        return nullptr;
    return MakeElevationSource(table[static_cast<std::size_t>(args.source)], args);
}

std::vector<ElevationSourceRow> ElevationSourceRows(std::span<const ElevationSourceEntry> table)
{
    std::vector<ElevationSourceRow> rows;
    rows.reserve(table.size());
    for (const ElevationSourceEntry& entry : table) {
        ElevationSourceRow row;
        // Captures only a view of the key, so the characters behind it must outlive the row; the
        // program's table uses string literals, which do.
        row.word = [key = entry.key](const AppSettings& settings) { return StoredElevationWord(settings, key); };
        // Holds a copy of the entry, so the row does not depend on the table's array. The entry is
        // already fixed, which is why args.source plays no part.
        row.make = [entry](const GeoElevServerArgs& args) { return MakeElevationSource(entry, args); };
        rows.push_back(std::move(row));
    }
    return rows;
}
