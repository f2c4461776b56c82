// typ_polygon_order PROJECT.txt TYP up|down N
// Reads the polygon draw order of the TYP file, moves the polygon type N
// (decimal or 0x hexadecimal) one place up or down as the polygon-order
// editor's buttons do, and writes the levels into the MapTk project file as
// its "Update prj" does. Prints the rows; the missing types and errors go to
// standard error.
#include "garmintools/maptools/TypPolygonOrder.h"

#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 5 || (std::strcmp(argv[3], "up") != 0 && std::strcmp(argv[3], "down") != 0)) {
        std::fprintf(stderr, "usage: typ_polygon_order PROJECT.txt TYP up|down N\n");
        return 2;
    }
    TypPolygonOrder::Rows rows;
    if (!TypPolygonOrder::ReadTypFile(PathToWide(argv[2]), rows)) {
        std::fprintf(stderr, "Unable to open typ file.\n");
        return 1;
    }
    const long type = std::strtol(argv[4], nullptr, 0);
    int selected = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].type == type)
            selected = static_cast<int>(i);
    if (selected < 0) {
        std::fprintf(stderr, "type 0x%02lx is not in the draw order\n", type);
        return 1;
    }
    if (std::strcmp(argv[3], "up") == 0)
        TypPolygonOrder::MoveUp(rows, selected);
    else
        TypPolygonOrder::MoveDown(rows, selected);
    std::vector<std::int64_t> missing;
    const auto result = TypPolygonOrder::WriteProject(PathToWide(argv[1]), rows, missing);
    for (const PolygonOrderItem& row : rows)
        std::printf("%02llx %lld %s\n", static_cast<unsigned long long>(row.type), static_cast<long long>(row.order),
            WideToUtf8(row.name).c_str());
    if (result != TypPolygonOrder::WriteResult::Written) {
        std::fprintf(stderr, "%s\n", WideToUtf8(TypPolygonOrder::ResultText(result)).c_str());
        return 1;
    }
    if (!missing.empty())
        std::fprintf(stderr, "The following polygon types does not exist in project file:\n%s\n",
            WideToUtf8(TypPolygonOrder::MissingTypesText(missing)).c_str());
    return 0;
}
