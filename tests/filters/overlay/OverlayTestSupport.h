#pragma once

// What the overlay tests share: files in a temporary folder, bytes built
// field by field (independently of the filters' own writer), small projects.

#include "support/TestSupport.h"

#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

} // namespace ovltest
