/*
 * Computes a sheet's caption and outline once, in the constructor, and afterwards only hands them
 * out. The constructor scans the tile grid for the outermost present columns and rows, turns that
 * rectangle into pixels and converts its corners to geographic coordinates, which GetVertex reads
 * back in pairs. The header is kept by address, so it must outlive this object.
 */
#include "raster/server/Top50MapSheetline.h"

#include "geo/base/TextConvert.h"
#include "raster/format/Top50Sheet.h"

#include <cstring>

Top50MapSheetline::Top50MapSheetline(const Top50Sheet& sheet) : header_(&sheet.GetHeader())
{
    const Top50HeaderRecord& r = sheet.GetRecord();
    // The name may fill its whole array without a terminating zero, so the search stops at the
    // array's size.
    const std::size_t nameLength = strnlen(r.name, sizeof r.name);
    caption_ = L"[Raster] " + AnsiToWideString(std::string_view(r.name, nameLength)) + L" (1:" +
               std::to_wstring(static_cast<unsigned>(r.scale)) + L")";

    // Bounding rectangle of the present tiles, in tiles.
    int c0 = -1;
    int c1 = -1;
    int r0 = -1;
    int r1 = -1;
    for (std::uint32_t row = 0; row < r.tilesDown; ++row)
        for (std::uint32_t column = 0; column < r.tilesAcross; ++column)
            if (sheet.IsTilePresent(static_cast<int>(column), static_cast<int>(row))) {
                const int c = static_cast<int>(column);
                const int w = static_cast<int>(row);
                if (c0 < 0 || c < c0)
                    c0 = c;
                if (c > c1)
                    c1 = c;
                if (r0 < 0 || w < r0)
                    r0 = w;
                if (w > r1)
                    r1 = w;
            }
    if (c0 < 0)
        return;
    const double x0 = static_cast<double>(c0) * r.tileWidth;
    // The far edge is the end of the last tile, hence the plus one: columns 2 to 4 with a
    // tileWidth of 100 span 200 to 500.
    const double x1 = static_cast<double>(c1 + 1) * r.tileWidth;
    const double y0 = static_cast<double>(r0) * r.tileHeight;
    const double y1 = static_cast<double>(r1 + 1) * r.tileHeight;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<double> vertices;
    for (const auto& corner : corners) {
        double longitude = 0.0;
        double latitude = 0.0;
        if (!header_->PixelToGeo(corner[0], corner[1], longitude, latitude, true))
            return;
        vertices.push_back(latitude);
        vertices.push_back(longitude);
    }
    // Reached only when all four corners convert, so a failure leaves no vertices instead of a
    // partial outline.
    vertices_ = std::move(vertices);
}

bool Top50MapSheetline::GetVertex(std::size_t index, double* latitude, double* longitude) const
{
    if (index >= GetVertexCount())
        return false;
    *latitude = vertices_[2 * index];
    *longitude = vertices_[2 * index + 1];
    return true;
}
