// The FIT import on any bytes, from a file as the program opens one, with
// every option on, so that the receivers, the notes and the clock of device
// times see what the decoder makes of the bytes: no sanitizer finding, a
// file it refuses leaves the project as it was, and every point it reads
// lies in the world.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "fit/filter/FilterFIT.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile file(".fit");
    file.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::wstring path = Utf8ToWide(file.Path());

    FilterFIT filter(nullptr, true, true, true);
    (void)filter.Probe(path.c_str());
    ProjectContent content;
    content.name = L"kept";
    if (!filter.Import(path.c_str(), &content)) {
        KV_FUZZ_CHECK(content.name == L"kept" && content.tracks.empty() && content.waypoints.empty());
        return 0;
    }
    const auto inWorld = [](const Waypoint& point) {
        return std::fabs(point.lat) <= 90.0 && std::fabs(point.lon) <= 180.0;
    };
    for (const Track* track : content.tracks) {
        for (const TrkSeg* segment : *track) {
            for (const Waypoint* point : *segment)
                KV_FUZZ_CHECK(inWorld(*point));
        }
    }
    for (const Waypoint* point : content.waypoints)
        KV_FUZZ_CHECK(inWorld(*point));
    return 0;
}
