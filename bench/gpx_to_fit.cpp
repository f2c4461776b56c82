// Reads a GPX file and writes its routes and tracks as a FIT course.
//
//   gpx_to_fit IN OUT
//
// Compared with: gpsbabel -i gpx -f IN -o garmin_fit -F OUT
// Prints nothing on success; on failure prints the filter's error text and
// exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "fit/filter/FilterFITCourse.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gpx_to_fit IN OUT\n");
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    const std::wstring out = Utf8ToWide(argv[2]);
    ProjectContent content;
    FilterGPX reader;
    if (!reader.Import(in.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader.GetLastError())).c_str());
        return 1;
    }
    FilterFITCourse writer;
    if (!writer.Export(out.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(writer.GetLastError())).c_str());
        return 1;
    }
    return 0;
}
