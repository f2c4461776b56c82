#pragma once

#include "garmin/img/RgnObject.h"

#include <functional>
#include <string>
#include <vector>

// One frame's open list as the route search's queue dumps show it: for each
// live entry the arc it stands for, from the arc's start to its end, named
// with the entry's nodes and its costs in metres.
struct RouteQueueDump {
    struct Arc {
        std::wstring name;
        GarminPosition from;
        GarminPosition to;
    };
    std::vector<Arc> arcs;
};

// Writes a frame's dump to the file at path; false when it cannot.
using RouteQueueDumpWriter = std::function<bool(const RouteQueueDump& dump, const std::wstring& path)>;
