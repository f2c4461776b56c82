// Reads a Top50 overlay (ASCII, binary 2.0, 3.0 or 4.0, told by its content)
// and writes it as GPX. Compared with other overlay readers:
//
//   ovl_to_gpx IN OUT
//
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "filters/overlay/FilterTop50Ovl2.h"
#include "filters/overlay/FilterTop50Ovl34.h"
#include "filters/overlay/FilterTop50OvlAscii.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovl_to_gpx IN OUT\n");
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    std::vector<std::unique_ptr<Filter>> filters;
    filters.push_back(std::make_unique<FilterTop50OvlAscii>());
    filters.push_back(std::make_unique<FilterTop50Ovl2>());
    filters.push_back(std::make_unique<FilterTop50Ovl34>(nullptr, 3));
    filters.push_back(std::make_unique<FilterTop50Ovl34>(nullptr, 4));
    Filter* reader = nullptr;
    for (const auto& filter : filters) {
        if (filter->Probe(in.c_str())) {
            reader = filter.get();
            break;
        }
    }
    if (!reader) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(FilterError::NotSupported)).c_str());
        return 1;
    }
    ProjectContent content;
    if (!reader->Import(in.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader->GetLastError())).c_str());
        return 1;
    }
    FilterGPX writer;
    if (!writer.Export(out.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(writer.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
