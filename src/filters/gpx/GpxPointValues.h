#pragma once

#include <string>
#include <string_view>

class Waypoint;

// How the GPX reader takes a point's values from their texts. The tree
// reader and the reader of common track points both read through these, so
// that a point reads alike whichever of them meets it.

// Reads a number as "%lf" does: white space, then the longest number at the
// start; what follows it is ignored. Values that are no finite number count
// as no number.
bool ScanGpxNumber(std::string_view text, double& value);

// A raw attribute value as text: itself, or decoded into scratch when it
// holds a reference.
std::string_view DecodeGpxValue(std::string_view raw, std::string& scratch);

// The lat and lon attributes, found in one pass over the attributes; false
// when either is missing, empty, no number or outside the world (latitude
// -90 to 90, longitude -180 to 180 degrees).
bool ReadGpxPosition(std::string_view attributes, double& lat, double& lon);

// The values of a TrackPointExtension element from the texts of its first
// hr, cad and Temperature children (empty for none), or from the first two
// as XmlTextToInt reads them (0 and -1 for none): each is kept when it is in
// its range.
void SetGpxTrackPointValues(int bpm, int rpm, std::string_view temperature, Waypoint& point);
void SetGpxTrackPointValues(std::string_view heartRate, std::string_view cadence, std::string_view temperature,
                            Waypoint& point);

// The power from the text of an extensions element's first PowerInWatts
// child, or from that text as XmlTextToInt reads it (-1 for none).
void SetGpxPower(int watts, Waypoint& point);
void SetGpxPower(std::string_view power, Waypoint& point);
