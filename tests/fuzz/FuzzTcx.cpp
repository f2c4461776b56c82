// The Training Center XML reader on any bytes, from a file as the program
// opens one: the probe and the import run without a sanitizer finding, and
// whatever the import accepts can be written as courses and read back with
// the same tracks, points and times.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "filters/tcx/FilterTCX.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/ProjectContent.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Per track its points' times, each track closed by a separator.
std::vector<std::int64_t> Times(const ProjectContent& content)
{
    std::vector<std::int64_t> times;
    for (const Track* track : content.tracks) {
        for (const TrkSeg* segment : *track) {
            for (const Waypoint* point : *segment)
                times.push_back(point->time);
        }
        times.push_back(INT64_MIN);
    }
    return times;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const kvfuzz::ScratchFile file(".tcx");
    file.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::wstring path = Utf8ToWide(file.Path());

    FilterTCX filter;
    (void)filter.Probe(path.c_str());
    ProjectContent content;
    if (!filter.Import(path.c_str(), &content))
        return 0;

    std::ostringstream out;
    XmlIndent indent(0, 2);
    KV_FUZZ_CHECK(FilterTCXCourse::WriteTcx(&content, out, indent));
    const std::string written = out.str();
    ProjectContent again;
    KV_FUZZ_CHECK(FilterTCX::ParseTcx(&again, written.data(), written.data() + written.size()));
    KV_FUZZ_CHECK(again.tracks.size() == content.tracks.size());
    KV_FUZZ_CHECK(Times(again) == Times(content));
    return 0;
}
