#pragma once

#include <string>

// The program's table of short texts that are chosen by number: dialog and
// prompt titles, progress captions. Numbers are stable; callers may pass
// them around as plain integers.
enum StringId : unsigned {
    IDS_OPEN_FILE = 129,
    IDS_SAVE_FILE = 130,
    IDS_EDIT_WAYPOINT = 132,
    IDS_EDIT_ROUTEPOINT = 133,
    IDS_EDIT_TRACKPOINT = 134,
    IDS_SAVE_GESTURES = 135,
    IDS_LOAD_GESTURES = 136,
    IDS_EXPORT_MAP = 137,
    IDS_EXPORT = 138,
    IDS_IMPORT = 139,
    IDS_SAVE_SHORTCUTS = 140,
    IDS_LOAD_SHORTCUTS = 141,
    IDS_IMPORT_MAP = 142,
    IDS_SAVE_MAP = 143,
    IDS_SAVE_MAP_CALIBRATION = 144,
    IDS_MAP_RECALIBRATION = 145,
    IDS_NEW_WAYPOINT = 146,
    IDS_NEW_ROUTE = 147,
    IDS_NEW_TRACK = 148,
    IDS_NEW_ROUTEPOINT = 149,
    IDS_NEW_TRACKPOINT = 150,
    IDS_EDIT_ROUTE = 151,
    IDS_EDIT_TRACK = 152,
    IDS_EDIT_MULTIPLE_POINTS = 153,
    IDS_EDIT_PROJECT = 154,
    IDS_REDUCE_COLOR_DEPTH = 155,
    IDS_SAVE_TYP_FILE = 157,
    IDS_OPEN_TYP_FILE = 158,
    IDS_OPEN_GARMIN_MAP = 159,
    IDS_SELECT_GESTURES = 401,
};

// The text of a string id; empty for a number the table does not hold.
std::wstring LoadStringResource(unsigned id);

// ComposeCaption (TextHelpers.h) with the second part taken from the table.
std::wstring ComposeCaptionWithId(const std::wstring& first, unsigned id);
