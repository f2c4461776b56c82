#pragma once

#include "services/http/GeoServerBase.h"
#include "services/places/GeoNameServer.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct AppSettings;

// A place-search client: its search and its request base, one object.
struct PlaceSearchClient {
    std::unique_ptr<GeoNameServer> search;
    GeoServerBase* requests = nullptr;
};

// The account field a service that takes an account has on the Online
// Search page.
struct PlaceAccountField {
    const wchar_t* label = nullptr;               // the field's label, with its accelerator
    std::wstring AppSettings::*field = nullptr;   // where the settings keep what is typed there
    const wchar_t* missing = nullptr;             // why a failed test may have failed while it is empty
    bool followsBoxAtOpening = false;             // enabled with its box from the page's opening, else from
                                                  // the box's first click
};

// One place-search service the program offers, in the order the Geo Search
// pane asks them and the Online Search page lists and tests them.
struct PlaceSourceEntry {
    std::wstring_view key;      // the settings key of its check box
    const wchar_t* shownName;   // the check box's text
    bool needsAccount;          // asks for an account name or key
    bool AppSettings::*enabled; // its check box in the settings
    // The account name or key the searches use (empty when it takes none).
    std::wstring (*credential)(const AppSettings& settings);
    // Makes the client with a credential, set up with options; settings give
    // the service's address.
    PlaceSearchClient (*make)(const std::wstring& credential, const AppSettings& settings,
                              const ServiceOptions& options);
    // Of a service that needs an account: its field on the page.
    PlaceAccountField account = {};
    // A text shown under its check box (its data's licence), or null.
    const wchar_t* notice = nullptr;
};

// The program's services.
std::span<const PlaceSourceEntry> PlaceSourceTable();

// The clients of the services of table that the settings enable, in the
// table's order, each with its credential of the settings and options.
std::vector<PlaceSearchClient> MakeEnabledPlaceClients(const AppSettings& settings, const ServiceOptions& options,
                                                       std::span<const PlaceSourceEntry> table = PlaceSourceTable());

