/*
 * Finds interface texts by number in a table fixed at compile time. LoadStringResource walks the
 * table from the front and copies the first match into a new string; ComposeCaptionWithId uses it
 * to get the second part of a caption and leaves the joining to ComposeCaption.
 */
#include "geo/base/StringTable.h"

#include "geo/base/TextHelpers.h"

#include <iterator>

namespace {

struct StringEntry {
    unsigned id;
    const wchar_t* text;
};

// Entries may stand in any order, because the search compares the ids one after another; if an id
// appeared twice, the later entry would not be found.
constexpr StringEntry kStrings[] = {
    {IDS_OPEN_FILE, L"Open File"},
    {IDS_SAVE_FILE, L"Save File"},
    {IDS_EDIT_WAYPOINT, L"Edit Waypoint"},
    {IDS_EDIT_ROUTEPOINT, L"Edit Routepoint"},
    {IDS_EDIT_TRACKPOINT, L"Edit Trackpoint"},
    {IDS_SAVE_GESTURES, L"Save Gestures"},
    {IDS_LOAD_GESTURES, L"Load Gestures"},
    {IDS_EXPORT_MAP, L"Export Map"},
    {IDS_EXPORT, L"Export"},
    {IDS_IMPORT, L"Import"},
    {IDS_SAVE_SHORTCUTS, L"Save Shortcuts"},
    {IDS_LOAD_SHORTCUTS, L"Load Shortcuts"},
    {IDS_IMPORT_MAP, L"Import Map"},
    {IDS_SAVE_MAP, L"Save Map"},
    {IDS_SAVE_MAP_CALIBRATION, L"Save Map Calibration"},
    {IDS_MAP_RECALIBRATION, L"Map Recalibration"},
    {IDS_NEW_WAYPOINT, L"New Waypoint"},
    {IDS_NEW_ROUTE, L"New Route"},
    {IDS_NEW_TRACK, L"New Track"},
    {IDS_NEW_ROUTEPOINT, L"New Routepoint"},
    {IDS_NEW_TRACKPOINT, L"New Trackpoint"},
    {IDS_EDIT_ROUTE, L"Edit Route"},
    {IDS_EDIT_TRACK, L"Edit Track"},
    {IDS_EDIT_MULTIPLE_POINTS, L"Edit Multiple Points"},
    {IDS_EDIT_PROJECT, L"Edit Project"},
    {IDS_REDUCE_COLOR_DEPTH, L"Reduce color depth"},
    {IDS_SAVE_TYP_FILE, L"Save Typ File"},
    {IDS_OPEN_TYP_FILE, L"Open Typ File"},
    {IDS_OPEN_GARMIN_MAP, L"Open Garmin Map"},
    {IDS_SELECT_GESTURES, L"Please select at least one gesture."},
};

} // namespace

std::wstring LoadStringResource(unsigned id)
{
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id)
            return entry.text;
    }
    // An unknown id gives an empty text rather than an error, and ComposeCaptionWithId passes that
    // on as it is.
    return std::wstring();
}

std::wstring ComposeCaptionWithId(const std::wstring& first, unsigned id)
{
    return ComposeCaption(first, LoadStringResource(id));
}
