/*
 * Provides the test data and shortcuts for checking GPX reading and writing. Expected documents
 * can be put together from the fixed header and joined CR LF lines, while two wrappers pass text
 * and projects to FilterGPX in memory, without files. A builder fills a project with waypoints,
 * routes and tracks whose points are handed over to their lists; the pointers given back serve to
 * set further fields. The functions are inline, so several test sources can include the header.
 */
#pragma once

#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/XmlWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace kvtest {

// The lines every written GPX document starts with.
inline constexpr std::string_view GpxHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
    "<gpx version=\"1.1\" creator=\"Korvalinde\"\r\n"
    "  xmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
    "  xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\r\n"
    "  xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\"\r\n"
    "  xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"\r\n"
    "  xmlns:gpxpx=\"http://www.garmin.com/xmlschemas/PowerExtension/v1\"\r\n"
    "  xmlns:gpxkv=\"http://www.korvalinde.org/Korvalinde/xmlschemas/gpx/v1\"\r\n"
    "  xsi:schemaLocation=\"\r\n"
    "    http://www.topografix.com/GPX/1/1\r\n"
    "    http://www.topografix.com/GPX/1/1/gpx.xsd\r\n"
    "    http://www.topografix.com/GPX/gpx_style/0/2\r\n"
    "    http://www.topografix.com/GPX/gpx_style/0/2/gpx_style.xsd\r\n"
    "    http://www.garmin.com/xmlschemas/GpxExtensions/v3\r\n"
    "    http://www8.garmin.com/xmlschemas/GpxExtensionsv3.xsd\r\n"
    "    http://www.garmin.com/xmlschemas/TrackPointExtension/v2\r\n"
    "    http://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd\r\n"
    "    http://www.garmin.com/xmlschemas/PowerExtension/v1\r\n"
    "    http://www8.garmin.com/xmlschemas/PowerExtensionv1.xsd\r\n"
    "    http://www.korvalinde.org/Korvalinde/xmlschemas/gpx/v1\r\n"
    "    http://www.korvalinde.org/Korvalinde/xmlschemas/gpx/v1/KorvalindeGpxExtensionsV1.xsd\r\n"
    "    \">\r\n";

// The lines joined, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string_view> lines)
{
    // An empty view yields a bare CR LF, so the entry a followed by an empty one gives a, CR LF,
    // CR LF. An empty list gives an empty string.
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The document WriteGpx makes of the project.
inline std::string WriteGpxText(const ProjectContent& content)
{
    std::ostringstream out;
    XmlIndent indent(0, 2);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a string. After a failed write the caller still gets whatever was written so far.
    EXPECT_TRUE(FilterGPX::WriteGpx(&content, out, indent));
    EXPECT_EQ(indent.GetLevel(), 0u);
    return out.str();
}

inline bool ParseGpxText(ProjectContent& content, std::string_view text)
{
    return FilterGPX::ParseGpx(&content, text.data(), text.data() + text.size());
}

inline Waypoint* AddPoint(Wpts& list, double lat, double lon)
{
    // The address is read before the move, which empties point. From then on the list has the
    // waypoint, and the returned pointer may be used only while the waypoint stays alive there.
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    Waypoint* raw = point.get();
    list.Append(std::move(point));
    return raw;
}

// A project that uses every field the format carries.
inline void MakeFullProject(ProjectContent& content)
{
    content.Clear();
    content.name = L"Tour \u00e9t\u00e9 & <friends>";
    content.description = L"Line one\r\nline two\t\"quoted\"";
    content.waypoints.visible = 0;

    Waypoint* w = AddPoint(content.waypoints, 47.5, 8.25);
    w->name = L"A & B <x>";
    w->comment = L"cmt with \u20ac and \U0001F600";
    w->elevation = 412.125;
    w->time = 1433152800;
    w->symbol = 3;
    w->displayMode = 1;
    Waypoint* w2 = AddPoint(content.waypoints, -33.868820, 151.209296);
    w2->displayMode = 0;
    w2->time = -14182940;  // 1969-07-20T20:17:40Z
    // The longitude is half a unit of the eighth decimal, so writing it with eight decimals meets
    // rounding and a negative sign next to zero at once.
    AddPoint(content.waypoints, 0.0, -0.000000005);

    auto route = std::make_unique<Route>();
    route->name = L"Route 1";
    route->comment = L"via the pass";
    route->colour = 0x123456;
    route->visible = 0;
    Waypoint* r = AddPoint(*route, 46.1, 7.2);
    r->name = L"Start";
    r->comment = L"car park";
    r->symbol = 10;
    r->elevation = -12.5;
    AddPoint(*route, 46.2, 7.3)->time = 1433152860;
    content.routes.Append(std::move(route));

    auto red = std::make_unique<Route>();
    red->colour = 0x0000FF;
    AddPoint(*red, 1, 2);
    content.routes.Append(std::move(red));

    auto track = std::make_unique<Track>();
    track->name = L"Ride";
    track->comment = L"morning";
    track->colour = 0x00FF00;
    track->lineType = 2;
    track->visible = 0;
    auto segment = std::make_unique<TrkSeg>();
    for (int i = 0; i < 3; ++i) {
        Waypoint* p = AddPoint(*segment, 47.0 + i * 0.001, 8.0 + i * 0.002);
        p->elevation = 500.5 + i;
        p->time = 1433152800 + 60 * i;
        p->heartRate = static_cast<std::int16_t>(120 + i);
        p->cadence = static_cast<std::int16_t>(80 + i);
        p->power = static_cast<std::int16_t>(200 + i);
        p->temperature = 21.5 - i * 0.25;
    }
    // Elevation, time and heart rate keep their defaults in this point, while cadence is set to an
    // explicit 0.
    Waypoint* sparse = AddPoint(*segment, 47.01, 8.01);
    sparse->cadence = 0;
    // 40000 is above 32767, the most a signed 16-bit field holds. The casts keep the bit pattern,
    // so the field reads -25536, and casting it back to unsigned 16 bits gives 40000 again.
    sparse->power = static_cast<std::int16_t>(static_cast<std::uint16_t>(40000));
    sparse->temperature = -3.0;
    track->Append(std::move(segment));
    track->Append(std::make_unique<TrkSeg>());  // empty: not written
    auto second = std::make_unique<TrkSeg>();
    AddPoint(*second, 47.1, 8.1)->heartRate = 255;
    track->Append(std::move(second));
    content.tracks.Append(std::move(track));

    auto plain = std::make_unique<Track>();
    plain->colour = 0x123456;
    plain->lineType = 1;
    auto only = std::make_unique<TrkSeg>();
    AddPoint(*only, 10, 20);
    plain->Append(std::move(only));
    content.tracks.Append(std::move(plain));
}

} // namespace kvtest
