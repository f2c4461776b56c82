// The GPX reader on any bytes, from a file as the program opens one: the probe
// and the import run without a sanitizer finding, and whatever the import
// accepts can be written and read back with the same items, points and times
// (a value the writer cannot write would be lost on the next save).
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "filters/gpx/FilterGPX.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Per point: the time; per way and per segment that holds points a
// separator, so points cannot move between them unseen.
std::vector<std::int64_t> Times(const ProjectContent& content)
{
    constexpr std::int64_t separator = INT64_MIN;
    std::vector<std::int64_t> times;
    for (std::size_t i = 0; i < content.waypoints.size(); ++i)
        times.push_back(content.waypoints[i]->time);
    for (std::size_t r = 0; r < content.routes.size(); ++r) {
        times.push_back(separator);
        const Route& route = *content.routes[r];
        for (std::size_t i = 0; i < route.size(); ++i)
            times.push_back(route[i]->time);
    }
    for (std::size_t t = 0; t < content.tracks.size(); ++t) {
        times.push_back(separator);
        const Track& track = *content.tracks[t];
        for (std::size_t s = 0; s < track.size(); ++s) {
            // An empty segment is read but not written: it holds nothing.
            const TrkSeg& segment = *track[s];
            if (segment.empty())
                continue;
            times.push_back(separator + 1);
            for (std::size_t i = 0; i < segment.size(); ++i)
                times.push_back(segment[i]->time);
        }
    }
    return times;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile file(".gpx");
    file.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::wstring path = Utf8ToWide(file.Path());

    FilterGPX filter;
    (void)filter.Probe(path.c_str());
    ProjectContent content;
    if (!filter.Import(path.c_str(), &content))
        return 0;

    std::ostringstream out;
    XmlIndent indent(0, 2);
    KV_FUZZ_CHECK(FilterGPX::WriteGpx(&content, out, indent));
    const std::string written = out.str();
    ProjectContent again;
    KV_FUZZ_CHECK(FilterGPX::ParseGpx(&again, written.data(), written.data() + written.size()));
    KV_FUZZ_CHECK(again.waypoints.size() == content.waypoints.size());
    KV_FUZZ_CHECK(again.routes.size() == content.routes.size());
    KV_FUZZ_CHECK(again.tracks.size() == content.tracks.size());
    KV_FUZZ_CHECK(Times(again) == Times(content));
    return 0;
}
