#pragma once

// The property dialogs of the project's items: the project, a route, a track
// and a point (one or several). Each is modal and edits the caller's copy;
// true when the user pressed OK. Without a dialog: false (Cancel).

#include <string>

class ProjectContent;
class Route;
class Track;
class Waypoint;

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

class IItemDialogs {
public:
    virtual ~IItemDialogs();

    // Project, route and track properties: caption string id, the copy;
    // changed tells whether a value differs.
    virtual bool EditProjectProperties(unsigned captionId, ProjectContent& copy, bool& changed);
    virtual bool EditRouteProperties(unsigned captionId, Route& copy, bool& changed);
    virtual bool EditTrackProperties(unsigned captionId, Track& copy, bool& changed);
    // A point: caption string id, the copy, the fields offered; changedFields
    // gets one bit per changed field (0: nothing changed).
    virtual bool EditPointProperties(unsigned captionId, Waypoint& copy, const PointDialogOptions& options,
                                     unsigned& changedFields);
};
