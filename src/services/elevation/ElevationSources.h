#pragma once

#include "services/elevation/GeoElevServerArgs.h"
#include "services/http/ServiceOptions.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

// What a local source reads, so that a failed test can name the setting
// that is missing.
enum class ElevationData { Web, Top50Folder, Srtm3Folder, Srtm1Folder };

// One elevation source the program offers. The settings keep its order word
// under its key; its place in the table is the number a stored source list
// names it by.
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

// The order word the settings keep under key (position in the user's order
// × 2 + enabled); for a key they do not keep, a source that is off and after
// every other.
int StoredElevationWord(const AppSettings& settings, std::wstring_view key);
// Keeps word as the order word under key; a key the settings do not keep
// stores nothing.
void StoreElevationWord(AppSettings& settings, std::wstring_view key, int word);

// The program's sources, by number.
std::span<const ElevationSourceEntry> ElevationSourceTable();

// The source of args.source in table, its web requests set up with the
// options of args; null for a number outside the table or a source that
// cannot be made.
std::unique_ptr<GeoElevServer> CreateElevationSource(const GeoElevServerArgs& args,
                                                     std::span<const ElevationSourceEntry> table);

// The source of entry, its web requests set up with the options of args
// (their time-out bounded by MaxElevLookupSecs); null when it cannot be
// made.
std::unique_ptr<GeoElevServer> MakeElevationSource(const ElevationSourceEntry& entry, const GeoElevServerArgs& args);

// The arguments the settings give every source: the SRTM folders, the
// GeoNames account (the program's without one of the user's), the web
// services' addresses, and options (MakeServiceOptions gives them for
// ServiceKind::Elevation). The source's number and the Top50 model are the
// caller's.
GeoElevServerArgs ElevationSourceArgs(const AppSettings& settings, const ServiceOptions& options);

// The rows of table as the document asks them: each reads its order word
// from the settings under its key and makes its source as
// MakeElevationSource does.
std::vector<ElevationSourceRow> ElevationSourceRows(std::span<const ElevationSourceEntry> table = ElevationSourceTable());
