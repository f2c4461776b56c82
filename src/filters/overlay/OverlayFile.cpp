/*
 * Holds the file access and the model building shared by overlay filters. Reading comes as a whole
 * file or as its first bytes only; saving goes through an AtomicFile, with the text or bytes
 * supplied by the caller's function. The remaining helpers flatten routes and tracks into plain
 * point lists, cut long lists into pieces, and build tracks and waypoints with default names.
 */
#include "filters/overlay/OverlayFile.h"

#include "filters/core/DeviceTraits.h"
#include "filters/core/Filter.h"
#include "filters/core/PointOffGlobe.h"
#include "filters/core/WriteFailure.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "platform/files/PathTitle.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

bool ReadOverlayFile(const std::wstring& path, std::string& bytes)
{
    return ReadRegularFile(WideToPath(path), OverlayMaxFileSize, bytes) == RegularFileRead::Ok;
}

bool ReadOverlayFileStart(const std::wstring& path, std::size_t n, std::string& bytes)
{
    bytes.clear();
    std::uint64_t size = 0;
    int error = 0;
    const int fd = OpenRegularFile(WideToPath(path), AnyFileSize, size, error);
    if (fd < 0)
        return false;
    // The buffer takes its full size first and is cut to the bytes really read at the end. A file
    // shorter than n is no failure; a read error returns false with an empty string.
    bytes.resize(n);
    std::size_t used = 0;
    bool ok = true;
    // One read may deliver less than asked for, so reading goes on until n bytes are there or the
    // file ends.
    while (used < n) {
        const ssize_t got = ::read(fd, bytes.data() + used, n - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(ok ? used : 0);
    return ok;
}

int SaveOverlayFile(const std::wstring& path, const ProjectContent& content,
                    const std::function<std::string(const ProjectContent&)>& write, std::wstring* reason)
{
    AtomicFile file;
    const auto fail = [&](int code) {
        if (reason)
            *reason = WriteFailureReason(file);
        return code;
    };
    if (!file.Open(WideToPath(path)))
        return fail(FilterError::OpenFailed);
    // The check comes after the opening, so a file that cannot be created is reported first, and
    // before write is called, so no output is made for content that is refused.
    if (const Waypoint* offGlobe = FindPointOffGlobe(content, {.waypoints = true, .routes = true, .tracks = true})) {
        file.Discard();
        if (reason)
            *reason = DescribePointOffGlobe(content, *offGlobe);
        return FilterError::WriteFailed;
    }
    const std::string bytes = write(content);
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.Commit()) {
        file.Discard();
        return fail(FilterError::WriteFailed);
    }
    return FilterError::Success;
}

std::vector<OverlayPoint> CollectPoints(const Route& route)
{
    std::vector<OverlayPoint> points;
    points.reserve(route.size());
    for (std::size_t i = 0; i < route.size(); ++i)
        points.push_back({route[i]->lon, route[i]->lat});
    return points;
}

// Joins all segments into one list in their order; the breaks between them are lost.
std::vector<OverlayPoint> CollectPoints(const Track& track)
{
    std::vector<OverlayPoint> points;
    points.reserve(track.CountPoints());
    for (std::size_t s = 0; s < track.size(); ++s) {
        const TrkSeg& segment = *track[s];
        for (std::size_t i = 0; i < segment.size(); ++i)
            points.push_back({segment[i]->lon, segment[i]->lat});
    }
    return points;
}

// Neighbouring pieces share a point so that the line stays connected. Were the limit 4, seven
// points would give points 0 to 3 and then 3 to 6. An empty list still calls piece once, with a
// count of 0.
void ForEachOverlayPiece(const std::vector<OverlayPoint>& points,
                         const std::function<void(const OverlayPoint* first, std::size_t count)>& piece)
{
    if (points.size() <= OverlayMaxObjectPoints) {
        piece(points.data(), points.size());
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t count = std::min(OverlayMaxObjectPoints, points.size() - start);
        piece(points.data() + start, count);
        if (start + count >= points.size())
            break;
        // Steps back by one to repeat the last point. This moves forward only if the limit is at
        // least 2.
        start += count - 1;
    }
}

void StartOverlayImport(const std::wstring& path, ProjectContent& content)
{
    // Clearing comes first, as the name set next belongs to the content and would otherwise be
    // exposed to it.
    content.Clear();
    GetPathFileTitle(content.name, path);
}

std::unique_ptr<Track> MakeOverlayTrack(const DeviceTraits& traits, int number, COLORREF colour,
                                        const OverlayPoint* points, std::size_t count)
{
    auto track = std::make_unique<Track>();
    traits.GetDefaultTrackName(track->name, number);
    track->colour = colour;
    auto segment = std::make_unique<TrkSeg>();
    segment->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lon = points[i].lon;
        point->lat = points[i].lat;
        segment->Append(std::move(point));
    }
    track->Append(std::move(segment));
    return track;
}

std::unique_ptr<Waypoint> MakeOverlayWaypoint(const DeviceTraits& traits, int number, double lon, double lat)
{
    auto point = std::make_unique<Waypoint>();
    std::wstring name;
    traits.GetDefaultWaypointName(name, number);
    point->name = std::move(name);
    point->lon = lon;
    point->lat = lat;
    return point;
}
