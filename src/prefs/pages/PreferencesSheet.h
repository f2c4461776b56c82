#pragma once

#include "prefs/input/DlgShortcut.h"
#include "prefs/pages/WebTestMakers.h"
#include "services/elevation/ElevationSources.h"

#include <array>
#include <memory>
#include <span>
#include <string>

struct AppSettings;
class Profile;
class QWidget;

namespace TreePropSheet {
class CTreePropSheet;
}

// One page of the "Preferences" sheet: its dialog id and title. The index in
// PreferencePages() is the page's place in the sheet and the value stored as
// "ActivePropPageIndex".
struct PrefPageInfo {
    unsigned dialogId;
    const wchar_t* title;
};
inline constexpr int PreferencePageCount = 20;
const std::array<PrefPageInfo, PreferencePageCount>& PreferencePages();

// What the pages show or keep beyond the settings.
struct PrefSheetContext {
    std::wstring profileLocation; // the General page's "Ini-file location"
    Profile* profile = nullptr;   // where dialogs of the pages keep their placement; may be null
    KeyToShortcut keyToShortcut;  // the program's key mapping for the key captures; may be empty
    // What the tests of the Elevation and Update pages reach the services
    // with, and the services the Online Search and Elevation pages show and
    // test; empty: the program's own.
    GeoElevServerFactory elevationFactory;
    std::span<const PlaceSourceEntry> placeSources;
    std::span<const ElevationSourceEntry> elevationSources;
    ProgramUpdaterFactory updaterFactory;
};

// The sheet with its twenty pages on the copy, tree mode with page captions,
// tree width 200, opening at startPage (outside the pages: the first).
std::unique_ptr<TreePropSheet::CTreePropSheet> MakePreferencesSheet(QWidget* parent, AppSettings& copy, int startPage,
                                                                     const PrefSheetContext& context);

// Runs the sheet modally; activePage gets the page active at closing. True on
// OK, when the shown pages have written into the copy.
bool RunPreferencesSheet(QWidget* parent, AppSettings& copy, int startPage, int& activePage,
                         const PrefSheetContext& context);
