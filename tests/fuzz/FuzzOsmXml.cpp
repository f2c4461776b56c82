// The OpenStreetMap export on any project built from the bytes: positions
// from small numbers (so that points fall on and near each other), names and
// comments from text. The document holds no control character but LF, every
// way refers only to nodes written before it, and each waypoint has a node.
#include "FuzzTarget.h"

#include "filters/osm/OsmXmlExport.h"
#include "geo/base/TextConvert.h"
#include "geo/model/Track.h"

#include <string>

namespace {

double Coordinate(kvfuzz::Input& input, double range)
{
    // Steps of 1e-5 degrees around a few centres.
    return (input.Byte() % 4) * range / 4 + input.Take<std::int8_t>() * 1e-5;
}

std::wstring Text(kvfuzz::Input& input)
{
    const std::size_t length = input.Byte() % 24;
    const std::string_view rest = input.Rest();
    const std::string bytes(rest.substr(0, length));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        input.Byte();
    return Utf8ToWide(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input input(data, size);
    ProjectContent project;
    const int waypoints = input.Byte() % 8;
    for (int i = 0; i < waypoints; ++i) {
        auto* point = new Waypoint;
        point->lat = Coordinate(input, 90);
        point->lon = Coordinate(input, 180);
        point->name = Text(input);
        point->comment = Text(input);
        project.waypoints.Append(point);
    }
    while (!input.Rest().empty()) {
        auto* track = new Track;
        track->name = Text(input);
        track->comment = Text(input);
        const int segments = input.Byte() % 3;
        for (int s = 0; s < segments; ++s) {
            auto* segment = new TrkSeg;
            const int points = input.Byte() % 16;
            for (int i = 0; i < points; ++i) {
                auto* point = new Waypoint;
                point->lat = Coordinate(input, 90);
                point->lon = Coordinate(input, 180);
                segment->Append(point);
            }
            track->Append(segment);
        }
        project.tracks.Append(track);
    }

    OsmXmlExport::Result result;
    KV_FUZZ_CHECK(OsmXmlExport::Convert(MetaItem::Project(&project), result));
    KV_FUZZ_CHECK(result.nodes >= waypoints);
    KV_FUZZ_CHECK(result.ways == static_cast<int>(project.tracks.size()));
    for (const char c : result.document)
        KV_FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
    const std::string marker = "<nd ref=\"";
    for (std::size_t at = result.document.find(marker); at != std::string::npos;
         at = result.document.find(marker, at + 1)) {
        const long id = std::stol(result.document.substr(at + marker.size()));
        KV_FUZZ_CHECK(id >= 1 && id <= result.nodes);
    }
    return 0;
}
