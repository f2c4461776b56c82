// Reads a GPX file, simplifies every track to at most COUNT points (the
// maximum-points form, as Project/Simplify... runs it) and writes the result
// as GPX. Compared with other tools on the same file:
//
//   simplify_gpx IN OUT [COUNT]     (COUNT 1000 when left out)
//
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "app/core/CmdSimplify.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: simplify_gpx IN OUT [COUNT]\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long long count = argc == 4 ? std::strtoull(argv[3], &end, 10) : 1000;
    if (argc == 4 && (end == argv[3] || *end != '\0' || count < 2)) {
        std::fprintf(stderr, "COUNT must be a number of at least 2\n");
        return 2;
    }
    ProjectContent content;
    FilterGPX gpx;
    if (!gpx.Import(Utf8ToWide(argv[1]).c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(gpx.GetLastError())).c_str());
        return 1;
    }
    // The commands keep the displaced segments for Undo until they go.
    std::vector<std::unique_ptr<CmdSimplify>> done;
    for (std::size_t i = 0; i < content.tracks.size(); ++i) {
        done.push_back(std::make_unique<CmdSimplify>(L"Simplify", nullptr, MetaItem::OfTrack(content.tracks[i]),
                                                     std::uint64_t{count}));
        done.back()->Do();
    }
    if (!gpx.Export(Utf8ToWide(argv[2]).c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(gpx.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
