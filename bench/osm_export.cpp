// Reads a GPX file and converts its waypoints and tracks to OpenStreetMap XML
// through the code of the Osm XML Wizard.
//
//   osm_export IN.gpx OUT.osm
//
// Prints "nodes: N, ways: M, X ms" (the conversion alone, not the reading or
// writing); on failure prints the error and exits with a non-zero code.
#include "filters/gpx/FilterGPX.h"
#include "filters/osm/OsmXmlExport.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: osm_export IN.gpx OUT.osm\n", stderr);
        return 2;
    }
    const std::wstring in = Utf8ToWide(argv[1]);
    FilterGPX reader(nullptr);
    ProjectContent content;
    if (!reader.Import(in.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader.GetLastError())).c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    OsmXmlExport::Result result;
    OsmXmlExport::Convert(MetaItem::Project(&content), result);
    const auto end = std::chrono::steady_clock::now();
    std::ofstream out(argv[2], std::ios::binary);
    out << result.document;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("nodes: %d, ways: %d, %lld ms\n", result.nodes, result.ways,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count()));
    return 0;
}
