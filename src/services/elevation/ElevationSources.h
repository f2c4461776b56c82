#pragma once

#include "app/docapi/ElevationSource.h"
#include "services/http/ServiceOptions.h"

#include <memory>
#include <span>
#include <string_view>

// What a local source reads, so that a failed test can name the setting
// that is missing.
enum class ElevationData { Web, Top50Folder, Srtm3Folder, Srtm1Folder };

// One elevation source the program offers. Its place in the table is the
// number under which the settings keep its order word.
struct ElevationSourceEntry {
    std::wstring_view key;    // the settings key of its order word (AppSettings::ElevSourceKeys)
    const wchar_t* shownName; // as the Elevation page lists it
    bool needsAccount;        // asks for the GeoNames account
    ElevationData data;
    // Makes the source from the arguments (folders, model, account,
    // addresses) and, for a web source, the options of its requests; null
    // when it cannot be made.
    std::unique_ptr<GeoElevServer> (*make)(const GeoElevServerArgs& args, const ServiceOptions& options);
};

// The program's sources, by number.
std::span<const ElevationSourceEntry> ElevationSourceTable();

// The source of args.source in table, its web requests set up with the
// options of args; null for a number outside the table or a source that
// cannot be made.
std::unique_ptr<GeoElevServer> CreateElevationSource(const GeoElevServerArgs& args,
                                                     std::span<const ElevationSourceEntry> table);
