// Reads a FIT activity or course with the FIT import and writes it as GPX.
//
//   fit_to_gpx IN OUT
//
// Compared with: gpsbabel -t -i garmin_fit -f IN -o gpx -F OUT
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "fit/filter/FilterFIT.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fit_to_gpx IN OUT\n");
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    ProjectContent content;
    FilterFIT reader(nullptr, false, false, true);
    if (!reader.Import(in.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader.GetLastError())).c_str());
        return 1;
    }
    FilterGPX writer;
    if (!writer.Export(out.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(writer.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
