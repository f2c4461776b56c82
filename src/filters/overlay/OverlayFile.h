#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Colour.h"

#include <memory>

class DeviceTraits;
class ProjectContent;
class Route;
class Track;
class Waypoint;

// What the overlay filters share: reading and saving their files, the
// points of the ways they write, and the limit of one object's points.

// The largest overlay file read: 1 GiB.
inline constexpr std::uint64_t OverlayMaxFileSize = std::uint64_t{1} << 30;

// The point count of a binary overlay object is 16 bits wide.
inline constexpr std::size_t OverlayMaxObjectPoints = 65535;

// One point of a way as the files hold it.
struct OverlayPoint {
    double lon = 0.0;
    double lat = 0.0;
};

// Reads the whole file (UTF-8 path) into bytes; false when it cannot be
// opened or read, is no regular file or is larger than OverlayMaxFileSize.
bool ReadOverlayFile(const std::wstring& path, std::string& bytes);

// Reads up to n bytes from the start of the file; false when it cannot be
// opened or read or is no regular file.
bool ReadOverlayFileStart(const std::wstring& path, std::size_t n, std::string& bytes);

// Replaces the file with the bytes write makes of the content: a temporary
// file beside it is renamed over it only when everything was written.
// Answers the filter error code: 0, 2 (cannot create) or 5 (failure while
// writing or replacing); on a failure an existing file is left as it was,
// and reason (when given) gets the system's reason (WriteFailureReason). A
// waypoint, route point or track point off the globe, which every overlay
// reader refuses with the whole file, is not written: 5, write is not
// called, and reason names the point (DescribePointOffGlobe).
int SaveOverlayFile(const std::wstring& path, const ProjectContent& content,
                    const std::function<std::string(const ProjectContent&)>& write, std::wstring* reason = nullptr);

// The points of a route, or of every segment of a track one after the other.
std::vector<OverlayPoint> CollectPoints(const Route& route);
std::vector<OverlayPoint> CollectPoints(const Track& track);

// Cuts a way into pieces of at most OverlayMaxObjectPoints points, each
// starting at the last point of the one before, so that the pieces drawn one
// after the other give the whole way: 70,000 points give 65,535 and 4,466.
// A way of up to the limit, an empty one included, is one piece.
void ForEachOverlayPiece(const std::vector<OverlayPoint>& points,
                         const std::function<void(const OverlayPoint* first, std::size_t count)>& piece);

// A track named by the traits with the number, in the colour, of one
// segment with a point for each position given.
std::unique_ptr<Track> MakeOverlayTrack(const DeviceTraits& traits, int number, COLORREF colour,
                                        const OverlayPoint* points, std::size_t count);

// A waypoint named by the traits with the number.
std::unique_ptr<Waypoint> MakeOverlayWaypoint(const DeviceTraits& traits, int number, double lon, double lat);

// Clears the content and names it after the file (its name without folder
// and extension).
void StartOverlayImport(const std::wstring& path, ProjectContent& content);
