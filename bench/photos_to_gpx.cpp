// Reads every file of a folder (in name order) with the photo filter and
// writes the waypoints of the geotagged ones as one GPX file. Compared with
// other tools that list photo positions:
//
//   photos_to_gpx DIR OUT
//
// Files that are no image are passed over; prints the number of waypoints.
#include "filters/gpx/FilterGPX.h"
#include "filters/photo/FilterJPG.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: photos_to_gpx DIR OUT\n");
        return 2;
    }
#ifdef KV_PICTURE_DECODER
    // Photos other than plain JPEGs are read by the picture decoder of this
    // build, unless the environment names another (KV_PICTURE_DECODER).
    ::setenv("KV_PICTURE_DECODER", KV_PICTURE_DECODER, 0);
#endif
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
        if (entry.is_regular_file(error))
            files.push_back(entry.path().string());
    }
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());

    FilterJPG photos;
    ProjectContent all;
    ProjectContent one;
    for (const std::string& file : files) {
        if (photos.Import(PathToWide(file).c_str(), &one)) {
            for (std::size_t i = 0; i < one.waypoints.size(); ++i)
                all.waypoints.Append(std::make_unique<Waypoint>(*one.waypoints[i]));
        }
    }
    FilterGPX writer;
    if (!writer.Export(Utf8ToWide(argv[2]).c_str(), &all)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(writer.GetLastError())).c_str());
        return 1;
    }
    std::printf("%zu\n", all.waypoints.size());
    return 0;
}
