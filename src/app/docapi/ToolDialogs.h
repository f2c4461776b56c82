#pragma once

// What the document's tool dialogs hand back: the answers of the property
// dialogs, the time planner, the milestone dialog and the wizards. The
// dialogs themselves are IDocUi calls; each works on the caller's copy.

#include "geo/calc/TimePlannerSettings.h"

#include <cstdint>
#include <string>

// The fields the point dialog offers (its field set) and how it shows them.
struct PointDialogOptions {
    // Field sets of the three kinds of point.
    static constexpr unsigned WaypointFields = 2175;
    static constexpr unsigned RoutePointFields = 2143;
    static constexpr unsigned TrackPointFields = 4045;
    // Added to a field set: several points at once, each field written only
    // when its box is ticked.
    static constexpr unsigned MultiEdit = 0x8000;

    unsigned fieldSet = WaypointFields;
    int systemOfMeasurement = 0; // as the settings value
    std::wstring latFormat;      // coordinate templates of the settings
    std::wstring lonFormat;
};

// The time planner's answer on OK.
struct TimePlannerAnswer {
    TimePlannerSettings settings;
    // The gradient is considered, the way's elevations are incomplete and a
    // local source can fill them: obtain and smooth them before planning.
    bool obtainElevations = false;
    // "Export as course on 'OK'": run the course wizard after the plan.
    bool exportAsCourse = false;
};

// What the raster map explorer did to the sheets after OK.
struct RasterExplorerOutcome {
    bool changed = false;          // sheets were deleted or hidden: their outlines are stale
    bool shown = false;            // the chosen sheet became the active one
    std::wstring calibratePath;    // the sheet chosen for re-calibration, or empty
};

// String ids of the captions of the property dialogs.
namespace ItemCaption {
inline constexpr unsigned EditWaypoint = 132;
inline constexpr unsigned EditRoutePoint = 133;
inline constexpr unsigned EditTrackPoint = 134;
inline constexpr unsigned NewWaypoint = 146;
inline constexpr unsigned NewRoute = 147;
inline constexpr unsigned NewTrack = 148;
inline constexpr unsigned NewRoutePoint = 149;
inline constexpr unsigned NewTrackPoint = 150;
inline constexpr unsigned EditRoute = 151;
inline constexpr unsigned EditTrack = 152;
inline constexpr unsigned EditMultiplePoints = 153;
inline constexpr unsigned EditProject = 154;
} // namespace ItemCaption
