// The questions a loaded map answers about its objects: what lies under a
// client point (map tip, item information), which objects match a search,
// and which object types the maps hold.

#include "garmin/render/GarminMap.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/typ/StandardTypeNames.h"
#include "garmintools/search/GarminFindHelper.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace {

// Hit tests look at the first 500 points of a shape only.
constexpr std::size_t HitPoints = 500;
// The names are padded to this width so that the values line up. The longest, "Garmin Name:", has
// 12 characters, which leaves one blank.
constexpr int InfoWidth = 13;

// Label and type name come from map data and are set between tags in the tip, so their angle
// brackets must not be read as tags.
std::wstring Escape(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'<')
            out += L"&lt;";
        else if (c == L'>')
            out += L"&gt;";
        else
            out += c;
    }
    return out;
}

// The same range as the table in ShieldName. These are the character values 1 to 6, not the digits
// '1' to '6'.
bool IsShieldCode(wchar_t c) { return c >= 1 && c <= 6; }

// The first points of a shape as client pixels, in runs broken where a
// position does not convert.
std::vector<std::vector<Point>> PixelRuns(const IMapServer& server, const GarminPosition* positions, std::size_t count)
{
    // Begins with one empty run so that back() is valid from the start. A new run is opened just
    // after a non-empty one, so several failures in a row make one break: good, good, bad, bad,
    // good gives runs of 2 and 1. An empty run left at the end is dropped, and with no position
    // converted the result is empty.
    std::vector<std::vector<Point>> runs(1);
    for (std::size_t i = 0; i < count; ++i) {
        Point pixel;
        if (server.GeoToPixelPt(positions[i].lon, positions[i].lat, &pixel, true)) {
            runs.back().push_back(pixel);
        } else if (!runs.back().empty()) {
            runs.emplace_back();
        }
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

const wchar_t* ShieldName(unsigned code)
{
    static const wchar_t* const names[] = {L"US Interstate", L"US Highway", L"US Highway round",
                                           L"Major Roads",   L"Medium Roads", L"Minor Roads"};
    // Code 1 is entry 0. Codes outside 1 to 6 give an empty text rather than reading past the
    // table.
    return code >= 1 && code <= 6 ? names[code - 1] : L"";
}

void Field(std::wstring& text, const wchar_t* name, const std::wstring& value)
{
    // Only the short fixed name goes through the buffer; the value can be of any length and is
    // appended directly.
    wchar_t line[64];
    std::swprintf(line, 64, L"%-*ls", InfoWidth, name);
    text += line;
    text += value;
    text += L"\n";
}

void TypeField(std::wstring& text, std::uint64_t type)
{
    wchar_t line[64];
    // At least four digits: type 0x6 is written as 0x0006. Even 16 digits fit, as 13 + 2 + 16
    // characters and the newline make 32.
    std::swprintf(line, 64, L"%-*ls0x%04llx\n", InfoWidth, L"Type Id:", static_cast<unsigned long long>(type));
    text += line;
}

} // namespace

// Finds the subdivisions whose box holds the position, testing the tile's own box first so that a
// tile elsewhere costs one comparison. The results follow the tile order and hold plain pointers
// to tiles owned by the map, so they must not outlive the loaded set.
std::vector<GarminMap::Subdivision> GarminMap::SubdivisionsAt(double longitude, double latitude, unsigned level) const
{
    std::vector<Subdivision> found;
    auto contains = [&](double n, double e, double s, double w) {
        // A box with both edges at -180 is read as reaching round to 180. Without this it would
        // have no width, and longitude 9, for instance, would miss it.
        if (e == w && w == -180.0)
            e = 180.0;
        return w <= longitude && longitude <= e && s <= latitude && latitude <= n;
    };
    for (const auto& tile : tiles_) {
        const TreFile* tre = tile->GetTre();
        if (!tre || !contains(tre->GetNorth(), tre->GetEast(), tre->GetSouth(), tre->GetWest()))
            continue;
        // Levels above 15 count as having no subdivisions, so the tile is not asked for them.
        const unsigned count = level <= 15 ? tre->GetSubdivisionCount(level) : 0;
        for (unsigned i = 0; i < count; ++i) {
            double n, e, s, w;
            // The edges belong to the box, so a position on a shared border finds both neighbours.
            // Callers must expect more than one subdivision for a point.
            if (tre->GetSubdivisionBounds(level, i, n, e, s, w) && contains(n, e, s, w))
                found.push_back({tile.get(), i});
        }
    }
    return found;
}

// The name and label are written on a hit alone. Callers reuse the same two strings from object to
// object, so after a miss they still hold the previous hit and must not be read. HitPolyline and
// HitPolygon keep the same rule.
bool GarminMap::HitPoint(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                         std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindPointStyle(object.GetPointType(), level);
    GarminPosition position;
    GarminLabel decoded;
    Point pixel;
    if (!style || !object.GetPoint(position, &decoded) || !server.GeoToPixelPt(position.lon, position.lat, &pixel, true))
        return false;
    // A dot is round: its radius holds in both directions.
    const int rx = style->symbolWidth;
    // A style without a height uses its width for both radii: 8 and 0 give 8 and 8, while 8 and 12
    // stay as they are.
    const int ry = style->symbolHeight > 0 ? style->symbolHeight : style->symbolWidth;
    if (!HitTestPointXY(at, pixel, rx, ry))
        return false;
    typeName = style->name;
    label = style->FormatLabel(decoded.text);
    return true;
}

bool GarminMap::HitPolyline(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                            std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindLineStyle(object.GetPolylineType(), level);
    if (!style)
        return false;
    std::vector<GarminPosition> buffer(HitPoints);
    GarminLabel decoded;
    // The count is capped at the buffer's size, so that whatever the decoder answers, no point
    // past the 500 slots is read.
    const std::size_t n = std::min(object.GetPolylinePoints(buffer.data(), buffer.size(), &decoded), buffer.size());
    // Each run is tested by itself. Joined together they would form a segment across the gap where
    // positions did not convert, and a point beside that segment would count as a hit.
    for (const std::vector<Point>& run : PixelRuns(server, buffer.data(), n)) {
        if (HitTestPolyline(at, run.data(), run.size(), style->symbolWidth, nullptr)) {
            typeName = style->name;
            label = style->FormatLabel(decoded.text);
            return true;
        }
    }
    return false;
}

bool GarminMap::HitPolygon(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                           std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindPolygonStyle(object.GetPolygonType(), level);
    if (!style)
        return false;
    std::vector<GarminPosition> buffer(HitPoints);
    GarminLabel decoded;
    const std::size_t n = std::min(object.GetPolygonPoints(buffer.data(), buffer.size(), &decoded), buffer.size());
    // The runs are joined again here, because the inside test takes one outline. A vertex that did
    // not convert is just left out and its neighbours become adjacent.
    std::vector<Point> outline;
    for (const std::vector<Point>& run : PixelRuns(server, buffer.data(), n))
        outline.insert(outline.end(), run.begin(), run.end());
    if (!PointInPolygon(outline.data(), outline.size(), at))
        return false;
    typeName = style->name;
    label = style->FormatLabel(decoded.text);
    return true;
}

// Builds one tip line from an object's parts. Label "Main St", type 0x6, two digits and type name
// "Road" give "<b>Main St</b> (06:Road)" with the type id on and "<b>Main St</b> (Road)" with it
// off; without id and type name the bold label stands alone.
std::wstring GarminMap::FormatTipLine(std::wstring label, std::uint64_t type, int digits, std::wstring typeName, bool typeId)
{
    // A leading shield code is a control character, not text to show. One is removed, the first.
    if (!label.empty() && IsShieldCode(label[0]))
        label.erase(0, 1);
    label = Escape(label);
    typeName = Escape(typeName);
    wchar_t code[32];
    std::swprintf(code, 32, L"%0*llx", digits, static_cast<unsigned long long>(type));
    if (typeId)
        return L"<b>" + label + L"</b> (" + code + L":" + typeName + L")";
    if (!typeName.empty())
        return L"<b>" + label + L"</b> (" + typeName + L")";
    return L"<b>" + label + L"</b>";
}

// The tip is put together in a fixed order: the hot-area text, the subdivision list, then the
// object lines. Each part is optional, and the result is true when at least one of them wrote
// something.
bool GarminMap::GetToolTip(const IMapServer& server, const Rect& client, unsigned level, Point at, std::wstring& text) const
{
    text.clear();
    // This comes before the position is converted, so that the hot-area text is shown even where
    // the client point has no geographic position. It needs both the subdivision view and the type
    // id switch.
    if (typeIdInTips && showSubdivisions_ && !hotAreaText_.empty() && at.x - client.left < HotAreaSize &&
        at.y - client.top < HotAreaSize)
        text = L"<b>" + hotAreaText_ + L"</b>\n";
    double lon, lat;
    if (!client.Contains(at) || !server.PixelToGeoPt(at, &lon, &lat, true))
        return !text.empty();
    const std::vector<Subdivision> subdivisions = SubdivisionsAt(lon, lat, level);
    // The set merges equal lines: two pieces of one road under the point, with the same label and
    // type, appear once. It also sorts, so the lines come in text order and not in the order of
    // the hits.
    std::set<std::wstring> lines;
    auto add = [&](const std::wstring& label, const std::wstring& typeName, std::uint64_t type, int digits) {
        // An object without a label is shown by its type name, and as "unnamed" when that is empty
        // too, so the bold part has something in it.
        lines.insert(FormatTipLine(!label.empty() ? label : !typeName.empty() ? typeName : L"unnamed", type, digits, typeName,
                                   typeIdInTips));
    };
    RgnCursor cursor;
    std::wstring typeName, label;
    for (const Subdivision& sub : subdivisions) {
        // Begin and Next both answer whether the cursor stands on an object, so an empty
        // subdivision skips the loop. The cursor is reused for each kind, and its object is read
        // before Next moves it on.
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPolyline(server, cursor.Object(), level, at, typeName, label))
                add(label, typeName, cursor.Object().GetPolylineType(), 2);
        for (bool more = cursor.BeginPoints(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPoint(server, cursor.Object(), level, at, typeName, label))
                add(label, typeName, cursor.Object().GetPointType(), 4);
    }
    // An empty set means that no line or point was hit in any of the subdivisions, which is why
    // this needs a second walk after the first is complete.
    if (lines.empty()) {
        for (const Subdivision& sub : subdivisions) {
            for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next()) {
                const std::uint64_t type = cursor.Object().GetPolygonType();
                // These two types are ruled out before the costlier hit test and do not appear in
                // tips. GetItemInfo has no such exception and reports them.
                if (type != 0x4A && type != 0x4B && HitPolygon(server, cursor.Object(), level, at, typeName, label))
                    add(label, typeName, type, 2);
            }
        }
    }
    // Written whether or not an object was hit, so in this view the tip is non-empty wherever a
    // subdivision lies under the point.
    if (showSubdivisions_ && !subdivisions.empty()) {
        if (!text.empty())
            text += L"\n";
        text += L"<b>Subdivisions(" + std::to_wstring(subdivisions.size()) + L"):</b>\n";
        for (const Subdivision& sub : subdivisions) {
            const std::string name = sub.tile->GetTileName();
            text += L"  " + std::wstring(name.begin(), name.end()) + L"(" + std::to_wstring(sub.index) + L")\n";
        }
    }
    if (!lines.empty()) {
        if (!text.empty())
            text += L"\n";
        // Line breaks go between the lines, with none after the last.
        bool first = true;
        for (const std::wstring& line : lines) {
            if (!first)
                text += L"\n";
            text += line;
            first = false;
        }
    }
    return !text.empty();
}

// Walks the subdivisions once per kind, so that the output is grouped by kind across subdivisions.
// Unlike the tip it merges nothing: each hit gets its own block, even when two are equal, and
// areas are listed although a line or point was hit.
bool GarminMap::GetItemInfo(const IMapServer& server, const Rect& client, unsigned level, Point at, std::wstring& text) const
{
    text.clear();
    double lon, lat;
    if (!client.Contains(at) || !server.PixelToGeoPt(at, &lon, &lat, true))
        return false;
    const std::vector<Subdivision> subdivisions = SubdivisionsAt(lon, lat, level);
    RgnCursor cursor;
    std::wstring typeName, label;
    bool found = false;
    for (const Subdivision& sub : subdivisions) {
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more; more = cursor.Next()) {
            const RgnObject& object = cursor.Object();
            if (!HitPolyline(server, object, level, at, typeName, label))
                continue;
            found = true;
            // The label is wrapped in a GarminLabel again because ParseShield works on that type.
            // It gets the full label, with the leading codes still in place.
            GarminLabel raw;
            raw.text = label;
            unsigned shield = 0;
            std::size_t start = 0, end = 0;
            const bool hasShield = raw.ParseShield(shield, start, end);
            // Counts the leading shield codes, to leave them out of the item name: a label of code
            // 2 followed by "101" gives skip 1 and the name "101". If ParseShield reports shield
            // 2, the shield field reads "2: US Highway".
            std::size_t skip = 0;
            while (skip < label.size() && IsShieldCode(label[skip]))
                ++skip;
            text += L"---- Line ----\n";
            TypeField(text, object.GetPolylineType());
            Field(text, L"Type Name:", typeName);
            Field(text, L"Garmin Name:", GetStandardWayName(object.GetPolylineType()));
            Field(text, L"Item Name:", label.substr(skip));
            Field(text, L"Routable:", object.HasNetRoad() ? L"Yes" : L"No");
            Field(text, L"Shield:",
                  hasShield ? std::to_wstring(shield) + L": " + ShieldName(shield) : std::wstring(L"none"));
            text += L"\n";
        }
    }
    // Points, then areas: the same four fields.
    auto block = [&](const wchar_t* header, std::uint64_t type, const std::wstring& garminName) {
        // The block reads typeName and label by reference, so it has to be called right after the
        // successful hit test that filled them.
        found = true;
        text += header;
        TypeField(text, type);
        Field(text, L"Type Name:", typeName);
        Field(text, L"Garmin Name:", garminName);
        Field(text, L"Item Name:", label);
        text += L"\n";
    };
    for (const Subdivision& sub : subdivisions)
        for (bool more = cursor.BeginPoints(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPoint(server, cursor.Object(), level, at, typeName, label))
                block(L"---- Point ----\n", cursor.Object().GetPointType(),
                      GetStandardPointName(cursor.Object().GetPointType()));
    for (const Subdivision& sub : subdivisions)
        for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPolygon(server, cursor.Object(), level, at, typeName, label))
                block(L"---- Area ----\n", cursor.Object().GetPolygonType(),
                      GetStandardAreaName(cursor.Object().GetPolygonType()));
    return found;
}

// Works in two stages: it first gathers the relevant subdivisions of level 0 and sorts them by
// distance, then decodes and reports them one after the other. Near results thus reach the helper
// before distant areas are decoded. Cancelling is checked between objects, so a large subdivision
// does not hold it up.
bool GarminMap::FindObjects(GarminFindHelper& helper) const
{
    struct Area {
        const GarminSubImage* tile;
        unsigned index;
        GarminPosition centre;
    };
    std::vector<Area> areas;
    for (const auto& tile : tiles_) {
        if (helper.IsCancelled())
            return false;
        const TreFile* tre = tile->GetTre();
        if (!tre)
            continue;
        const double east = TileEast(*tre);
        // The helper takes the centre's latitude and longitude, then width and height in degrees.
        // North 48, south 47, west 8 and east 10 give 47.5, 9, 2 and 1. A tile that is not
        // relevant is skipped with all its subdivisions.
        if (!helper.IsAreaRelevant((tre->GetNorth() + tre->GetSouth()) / 2, (east + tre->GetWest()) / 2,
                                   east - tre->GetWest(), tre->GetNorth() - tre->GetSouth()))
            continue;
        for (unsigned i = 0; i < tre->GetSubdivisionCount(0); ++i) {
            if (helper.IsCancelled())
                return false;
            double lat, lon, width, height;
            if (tre->GetSubdivisionCentreAndSize(0, i, lat, lon, width, height) &&
                helper.IsAreaRelevant(lat, lon, width, height))
                areas.push_back({tile.get(), i, {lat, lon}});
        }
    }
    // The arguments are swapped on purpose: a goes before b when b is farther, which puts the
    // nearest first. Areas at equal distance keep their tile order.
    std::stable_sort(areas.begin(), areas.end(),
                     [&](const Area& a, const Area& b) { return helper.IsFarther(b.centre, a.centre); });

    struct Hit {
        int kind;
        std::uint64_t type;
        GarminPosition position;
        std::wstring label;
    };
    // Polylines that share the same raw label data are reported once in the whole search, so the
    // set lives outside the loop over the areas. It compares addresses, not wording, and a line
    // without raw data is not merged.
    std::set<const std::uint8_t*> reportedLines;
    // Runs on across the areas, so the hits are numbered 0, 1, 2 and so on for the whole search.
    unsigned number = 0;
    RgnCursor cursor;
    for (const Area& area : areas) {
        std::vector<Hit> hits;
        if (helper.IsKindEnabled(GarminFindHelper::Point)) {
            for (bool more = cursor.BeginPoints(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPointType();
                GarminPosition position;
                GarminLabel label;
                if (cursor.Object().GetPoint(position, &label) &&
                    helper.MatchObject(GarminFindHelper::Point, type, typ_.FindPointStyle(type), label.text))
                    hits.push_back({GarminFindHelper::Point, type, position, label.text});
            }
        }
        if (helper.IsKindEnabled(GarminFindHelper::Polyline)) {
            for (bool more = cursor.BeginPolylines(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPolylineType();
                GarminPosition first;
                GarminLabel label;
                // Room for one point is enough here: the first vertex stands for the line's
                // position, and decoding it also yields the label. Lines without points and those
                // already reported are passed over before the match.
                if (cursor.Object().GetPolylinePoints(&first, 1, &label) == 0 ||
                    (label.raw && reportedLines.count(label.raw)))
                    continue;
                unsigned shield = 0;
                std::size_t start = 0, end = 0;
                // With a shield, the text to match starts at the position ParseShield gives, so
                // that what stands before it does not take part in the search.
                std::wstring text = label.ParseShield(shield, start, end) ? label.text.substr(start) : label.text;
                if (helper.MatchObject(GarminFindHelper::Polyline, type, typ_.FindLineStyle(type), text)) {
                    // Remembered only after a match. A line that did not match leaves its label
                    // open for another piece, whose type may match.
                    if (label.raw)
                        reportedLines.insert(label.raw);
                    hits.push_back({GarminFindHelper::Polyline, type, first, std::move(text)});
                }
            }
        }
        if (helper.IsKindEnabled(GarminFindHelper::Polygon)) {
            for (bool more = cursor.BeginPolygons(*area.tile, 0, area.index); more; more = cursor.Next()) {
                if (helper.IsCancelled())
                    return false;
                const std::uint64_t type = cursor.Object().GetPolygonType();
                GarminPosition first;
                GarminLabel label;
                if (cursor.Object().GetPolygonPoints(&first, 1, &label) > 0 &&
                    helper.MatchObject(GarminFindHelper::Polygon, type, typ_.FindPolygonStyle(type), label.text))
                    hits.push_back({GarminFindHelper::Polygon, type, first, label.text});
            }
        }
        // Sorts within this subdivision only. The overall order follows the subdivision centres
        // first, so a hit of the next area can be nearer than the last one of this area.
        std::stable_sort(hits.begin(), hits.end(),
                         [&](const Hit& a, const Hit& b) { return helper.IsFarther(b.position, a.position); });
        // A false answer from the helper ends the whole search, not just this area.
        for (const Hit& hit : hits)
            if (!helper.AddHit(number++, hit.kind, hit.type, hit.position, hit.label, area.tile))
                return false;
    }
    return true;
}

bool GarminMap::ListElements(TypeCounts* points, TypeCounts* polygons, TypeCounts* lines, bool undefinedOnly,
                             ListProgress progress, void* user) const
{
    // A closed map returns before the lists are cleared, so the caller's counts stay as they were.
    if (!IsOpen())
        return false;
    // A null list means that this kind is not wanted; it is neither decoded nor counted below.
    for (TypeCounts* counts : {points, polygons, lines})
        if (counts)
            counts->clear();
    if (!points && !polygons && !lines)
        return true;
    RgnCursor cursor;
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
        const GarminSubImage& tile = *tiles_[t];
        const TreFile* tre = tile.GetTre();
        if (!tre)
            continue;
        // The level is signed because it counts down past 0: first level 3 gives 3, 2, 1, 0 and
        // then -1 ends the loop. An unsigned level would wrap round and go on.
        for (int level = static_cast<int>(tile.GetFirstLevel()); level >= 0; --level) {
            // Asked once per level, so the same tile index can come several times. When it answers
            // false, the lists keep what was counted so far and the undefinedOnly filter is not
            // applied.
            if (progress && !progress(t, tiles_.size(), user))
                return false;
            const unsigned l = static_cast<unsigned>(level);
            for (unsigned i = 0; i < tre->GetSubdivisionCount(l); ++i) {
                if (points)
                    for (bool more = cursor.BeginPoints(tile, l, i); more; more = cursor.Next())
                        ++(*points)[cursor.Object().GetPointType()];
                if (polygons)
                    for (bool more = cursor.BeginPolygons(tile, l, i); more; more = cursor.Next())
                        ++(*polygons)[cursor.Object().GetPolygonType()];
                if (lines)
                    for (bool more = cursor.BeginPolylines(tile, l, i); more; more = cursor.Next())
                        ++(*lines)[cursor.Object().GetPolylineType()];
            }
        }
    }
    // Reports the end with both numbers equal. The answer is not used, as the counting is
    // finished.
    if (progress)
        progress(tiles_.size(), tiles_.size(), user);
    if (undefinedOnly) {
        auto keepUndefined = [](TypeCounts* counts, auto find) {
            if (!counts)
                return;
            // Erasing makes the iterator invalid, so the loop goes on from the one that erase
            // returns. A type is dropped when a style is found for it.
            for (auto it = counts->begin(); it != counts->end();)
                it = find(it->first) ? counts->erase(it) : std::next(it);
        };
        // The styles are looked up without a level, so one lookup decides for a type counted over
        // all levels.
        keepUndefined(points, [&](std::uint64_t type) { return typ_.FindPointStyle(type) != nullptr; });
        keepUndefined(polygons, [&](std::uint64_t type) { return typ_.FindPolygonStyle(type) != nullptr; });
        keepUndefined(lines, [&](std::uint64_t type) { return typ_.FindLineStyle(type) != nullptr; });
    }
    return true;
}
