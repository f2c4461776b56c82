/*
 * Appends one line of text about a sheet, or the line of column titles when the sheet is null.
 * Both lines put the separator after each field, the last one included, and end in a newline. The
 * values are added in the order of the titles, so a column has to be added or moved in both
 * places. The text is never cleared, which lets a caller build a table by calling once for the
 * titles and once per sheet.
 */
#include "raster/format/Top50SheetInfo.h"

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "raster/format/Top50Sheet.h"

#include <cstdio>
#include <cstring>

namespace {

std::wstring Int(long long value, int width = 0)
{
    // Pads with zeros up to the width, sign included: 7 in width 4 gives "0007" and -7 gives
    // "-007". Width 0 adds no padding.
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, value);
    return std::wstring(text, text + std::strlen(text));
}

std::wstring Unknown(long long value)
{
    return L"UNKNOWN(" + Int(value) + L")";
}

std::wstring KindText(std::uint32_t kind)
{
    switch (kind) {
    case 0: return L"MAP";
    case 1: return L"DHM";
    case 3: return L"LEGEND";
    case 9: return L"OVERVIEW";
    // Shown as a signed number, so 0xFFFFFFFF reads UNKNOWN(-1).
    default: return Unknown(static_cast<std::int32_t>(kind));
    }
}

std::wstring DatumText(long long datum)
{
    switch (datum) {
    case 2: return L"WGS84";
    case 3: return L"POTSDAM";
    case 6: return L"MGI";
    case 9: return L"ETRS89";
    default: return Unknown(datum);
    }
}

std::wstring ProjectionText(std::uint32_t projection)
{
    switch (projection) {
    case 1: return L"NONE";
    case 2: return L"CYL_UTM";
    case 3: return L"CYL_GK";
    case 4: return L"CON_LAMBERT";
    case 7: return L"POLYNOMIAL";
    case 9: return L"CYL_BMN";
    case 100: return L"WEBMERCATOR(KVpriv)";
    default: return Unknown(static_cast<std::int32_t>(projection));
    }
}

std::wstring CoordKindText(std::int32_t kind)
{
    switch (kind) {
    case 2: return L"UTM_RH";
    case 4: return L"LATLON";
    case 7: return L"GK_EN";
    case 8: return L"BMN_EN";
    default: return Unknown(kind);
    }
}

} // namespace

void FormatTop50SheetInfo(std::wstring& text, const std::wstring& separator, const Top50Sheet* sheet)
{
    if (!sheet) {
        static const wchar_t* const titles[] = {
            L"name", L"path", L"content", L"78_0", L"78_1", L"78_2", L"datum", L"projection",
            L"prjref", L"georef", L"scale", L"px/mm", L"coding", L"x-tiles", L"y-tiles", L"x-pix",
            L"y-pix", L"bits", L"colors", L"DHM x[m]", L"DHM y[m]", L"endian", L"refpts", L"refpt[0]"};
        for (const wchar_t* title : titles)
            text += title + separator;
        text += L"\n";
        return;
    }
    const Top50HeaderRecord& r = sheet->GetRecord();
    auto add = [&](const std::wstring& value) { text += value + separator; };

    // The name may fill all 256 bytes without a closing zero, so its length is bounded by the
    // field.
    add(AnsiToWideString(std::string(r.name, strnlen(r.name, sizeof r.name))));
    add(sheet->GetPath());
    add(KindText(r.mapKind));
    add(Int(r.datum));
    add(Int(r.projectionWord2));
    add(Int(r.projection));
    add(DatumText(r.datum));
    add(ProjectionText(r.projection));
    // What this column holds depends on the projection: pixel size and meridian, or the two
    // parallels and the central meridian for Lambert.
    switch (r.projection) {
    case 2: case 3: case 9: case 100:
        add(L"x:" + FormatFixed(r.metresPerPixelEast, 3) + L",y:" + FormatFixed(r.metresPerPixelNorth, 3) + L","
            + Int(r.meridian));
        break;
    case 4:
        add(L"lat1:" + FormatFixed(r.lambertParallel1, 6) + L",lat2:" + FormatFixed(r.lambertParallel2, 6)
            + L",lon0:" + FormatFixed(r.lambertMeridian, 6));
        break;
    default:
        // An empty field still takes its place; without it the following values would slip under
        // the wrong titles.
        add(L"");
        break;
    }
    add(Int(r.geoReferenced));
    add(Int(r.scale));
    add(FormatFixed(r.pixelsPerMm, 3));
    add(r.compression == 2 ? L"LZW2" : r.compression == 3 ? L"LZW3" : Unknown(static_cast<std::int32_t>(r.compression)));
    add(Int(static_cast<std::int32_t>(r.tilesAcross)));
    add(Int(static_cast<std::int32_t>(r.tilesDown)));
    add(Int(r.tileWidth));
    add(Int(r.tileHeight));
    add(Int(static_cast<std::int32_t>(r.bitsPerPixel)));
    add(Int(r.colourCount));
    add(Int(r.gridEast));
    add(Int(r.gridNorth));
    add(r.bigEndian ? L"BIG" : L"LITTLE");
    // The record has room for 32 points, so a larger count is cut to that, both in the number
    // shown and in the loop.
    const std::uint32_t points = r.refPointCount < 32 ? r.refPointCount : 32;
    add(Int(points, 2));
    for (std::uint32_t i = 0; i < points; ++i) {
        const Top50RefPoint& p = r.refPoints[i];
        // Each point is a field of its own, such as "xy(0012,0340) DAT(3) GK_EN(...)". Only the
        // first has a title; further points extend the line beyond the titles, and a sheet without
        // points ends one field short of them.
        text += L"xy(" + Int(p.pixelX, 4) + L"," + Int(p.pixelY, 4) + L") DAT(" + Int(p.datum) + L") "
            + CoordKindText(p.kind) + L"(" + FormatFixed(p.first, 6) + L"," + FormatFixed(p.second, 6) + L")" + separator;
    }
    text += L"\n";
}
