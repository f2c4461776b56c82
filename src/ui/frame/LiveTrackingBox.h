#pragma once

#include "devices/trackers/GpsFix.h"
#include "mapview/widget/InfoBoxOverlay.h"

#include <cstdint>

struct AppSettings;

// Kinds of the map's information box while a receiver is followed.
namespace LiveBoxKind {
constexpr int NoFix = 1;     // the symbol in the middle, the values dashed
constexpr int InView = 2;    // the fix kept in view
constexpr int Centred = 3;   // the map centred on the fix
} // namespace LiveBoxKind

// A fix older than this (seconds, by our clock) counts as none.
constexpr std::int64_t kLiveFixMaxAge = 5;

// Fills the box from the receiver's last fix (null: none) as the settings
// want it shown and returns its kind. The course stays shownCourse (what the
// box shows now) while "NmeaTmgThreshold" is positive and the speed is
// unknown or below it, so that the heading does not jitter while standing.
// The text, only with "NmeaShowInfo", has the lines "sat:", "lat:", "lon:"
// (longitude first with "UnitsSwapLatLon"), "alt:" and "spd:" with "---"
// for what is unknown.
int MakeLiveTrackingBox(const GpsFix* fix, std::int64_t now, const AppSettings& settings, double shownCourse,
                        MapInfoBox& box);
