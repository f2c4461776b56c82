#pragma once

// What the overlay tests share: files in a temporary folder, bytes built
// field by field (independently of the filters' own writer), small projects.

#include "support/TestSupport.h"
#include "support/filters/core/PointsOffGlobe.h"

#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace ovltest {

// The output of a command; empty when it fails.
inline std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        if (::pclose(pipe) != 0)
            output.clear();
    }
    return output;
}

inline bool HaveGpsbabel()
{
    return !CommandOutput("gpsbabel -V 2>/dev/null").empty();
}

// Little-endian fields appended one after the other.
class Bytes {
public:
    Bytes& U16(std::uint32_t value)
    {
        for (int i = 0; i < 2; ++i)
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& U32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Text(std::string_view text)
    {
        bytes_.append(text);
        return *this;
    }
    Bytes& Field(std::string_view text, std::size_t size)
    {
        bytes_.append(text);
        bytes_.append(size - text.size(), '\0');
        return *this;
    }
    Bytes& Zeros(std::size_t n)
    {
        bytes_.append(n, '\0');
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        bytes_.append(other.bytes_);
        return *this;
    }
    const std::string& Str() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

inline std::unique_ptr<Waypoint> Point(double lat, double lon, const wchar_t* name = L"")
{
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    point->name = name;
    return point;
}

// A track of one segment of n points along a parallel.
inline std::unique_ptr<Track> LongTrack(std::size_t n, COLORREF colour = DefaultItemColour)
{
    auto track = std::make_unique<Track>();
    track->colour = colour;
    auto segment = std::make_unique<TrkSeg>();
    for (std::size_t i = 0; i < n; ++i)
        segment->Append(Point(47.0, 8.0 + static_cast<double>(i) * 1e-5));
    track->Append(std::move(segment));
    return track;
}

// Two named waypoints, a route of three points and a track of two segments
// (one point, then two), all in their default colours.
inline void FillSample(ProjectContent& content)
{
    content.waypoints.Append(Point(47.5, 8.25, L"Alpha"));
    content.waypoints.Append(Point(-33.5, 151.0, L"Beta"));
    auto route = std::make_unique<Route>();
    route->Append(Point(46.0, 7.0));
    route->Append(Point(46.5, 7.5));
    route->Append(Point(46.75, 7.25));
    content.routes.Append(std::move(route));
    auto track = std::make_unique<Track>();
    auto first = std::make_unique<TrkSeg>();
    first->Append(Point(45.0, 6.0));
    auto second = std::make_unique<TrkSeg>();
    second->Append(Point(45.25, 6.25));
    second->Append(Point(45.5, 6.125));
    track->Append(std::move(first));
    track->Append(std::move(second));
    content.tracks.Append(std::move(track));
}

inline std::size_t PointCount(const Track& track)
{
    return track.CountPoints();
}

// Every overlay reader refuses the whole file for a position off the globe,
// so the writer made by make writes none: a waypoint, route point or track
// point of FillSample off the globe is named (kvtest::MovedPoint). The four
// corners are written and read back (waypoints first, then the route and
// the track as two ways of points in their order).
inline void ExpectPointsOffTheGlobeRefused(const kvtest::MakeFilter& make)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    kvtest::ExpectPointsOffTheGlobeRefused(
        make, make, FillSample,
        {
            {[](ProjectContent& c) { return c.waypoints[0]; }, 162.77, 8.25,
             L"Waypoint 1 \"Alpha\" lies off the globe (latitude 162.77, longitude 8.25)."},
            {[](ProjectContent& c) { return c.waypoints[1]; }, nan, 151,
             L"Waypoint 2 \"Beta\" lies off the globe (latitude nan, longitude 151)."},
            {[](ProjectContent& c) { return (*c.routes[0])[1]; }, -91872.19, -153590.39,
             L"Point 2 of route 1 lies off the globe (latitude -91872.19, longitude -153590.39)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[0]; }, 45, -inf,
             L"Point 1 of segment 1 of track 1 lies off the globe (latitude 45, longitude -inf)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[1]; }, 45.5, 180.000001,
             L"Point 2 of segment 2 of track 1 lies off the globe (latitude 45.5, longitude 180.000001)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[0]; }, -90.5, nan,
             L"Point 1 of segment 2 of track 1 lies off the globe (latitude -90.5, longitude nan)."},
        });

    ProjectContent corners;
    FillSample(corners);
    kvtest::MoveToCorners({corners.waypoints[0], (*corners.routes[0])[1], (*(*corners.tracks[0])[0])[0],
                           (*(*corners.tracks[0])[1])[1]});
    kvtest::TempFolder dir("kv-ovl");
    const std::wstring path = Utf8ToWide(dir.Path("corners.ovl"));
    const std::unique_ptr<Filter> filter = make();
    ASSERT_TRUE(filter->Export(path.c_str(), &corners)) << WideToUtf8(filter->GetLastErrorDetail());
    ProjectContent back;
    ASSERT_TRUE(filter->Import(path.c_str(), &back)) << filter->GetLastError();
    ASSERT_EQ(back.waypoints.size(), 2u);
    ASSERT_EQ(back.tracks.size(), 2u);
    ASSERT_EQ(back.tracks[0]->CountPoints(), 3u);
    ASSERT_EQ(back.tracks[1]->CountPoints(), 3u);
    kvtest::ExpectAtCorners({back.waypoints[0], (*(*back.tracks[0])[0])[1], (*(*back.tracks[1])[0])[0],
                             (*(*back.tracks[1])[0])[2]});
}

} // namespace ovltest
