#pragma once

#include <string>

struct RouteQueueDump;

// Writes a frame's queue dump as a GPX file of the project "Links": one
// black track per arc, a segment of two points from the arc's start to its
// end, named as the arc. False when the file cannot be written. The router's
// queue dump writer (GarminRouter::SetQueueDumpWriter).
bool WriteQueueDumpAsGpx(const RouteQueueDump& dump, const std::wstring& path);
