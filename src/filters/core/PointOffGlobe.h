#pragma once

#include <string>

class ProjectContent;
class Waypoint;

// Why a writer refuses the content: the sentence that names a point of it
// that lies off the globe (where no reader of the program takes a position,
// see IsWorldPosition) and where the point is, as a filter's last error adds
// it to "Error on writing file.". For example
//   Waypoint 3 "Summit" lies off the globe (latitude 162.77, longitude 9.6).
//   Point 12 of segment 1 of track 2 "Morning ride" lies off the globe (...).
// Items are numbered from 1 in their lists, named when they have a name.
// Empty when the point is none of the content's.
std::wstring DescribePointOffGlobe(const ProjectContent& content, const Waypoint& point);

// The lists of a content whose points a writer writes.
struct WrittenPoints {
    bool waypoints = false;
    bool routes = false;
    bool tracks = false;
};

// The first point of the lists given that lies off the globe
// (IsWorldPosition), in the order the writers write them: the waypoints,
// then the points of every route, then of every track segment by segment.
// Null when all of them lie on the globe. A writer whose reader refuses or
// drops such a position asks this before it writes.
const Waypoint* FindPointOffGlobe(const ProjectContent& content, WrittenPoints lists);
