// Reads a Training Center XML file and writes it as GPX: compared with other tools.
//
//   tcx_to_gpx IN OUT
//
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/tcx/FilterTCX.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: tcx_to_gpx IN OUT\n", stderr);
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    FilterTCX reader(nullptr);
    FilterGPX writer(nullptr);
    ProjectContent content;
    if (!reader.Import(in.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader.GetLastError())).c_str());
        return 1;
    }
    if (!writer.Export(out.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(writer.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
