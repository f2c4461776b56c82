// Reads a GPX file with the GPX filter and writes it back with the same filter.
//
//   gpx_roundtrip IN OUT
//
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/TextConvert.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: gpx_roundtrip IN OUT\n", stderr);
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    FilterGPX filter(nullptr);
    ProjectContent content;
    const bool ok = filter.Import(in.c_str(), &content) && filter.Export(out.c_str(), &content);
    if (!ok) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(filter.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
