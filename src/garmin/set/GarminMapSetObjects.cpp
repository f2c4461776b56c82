// The questions a loaded map set answers about its objects: what lies under
// a client point (map tip, item information) and which object types the
// maps hold.

#include "garmin/set/GarminMapSet.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminProjection.h"
#include "garmin/typ/StandardTypeNames.h"
#include "platform/core/HitTest.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace {

// Hit tests look at the first 500 points of a shape only.
constexpr std::size_t HitPoints = 500;
// Width of the name column in the item information. The longest name used, "Garmin Name:", has 12
// characters, which leaves one blank before its value.
constexpr int InfoWidth = 13;

// Angle brackets in map texts would otherwise be read as tags within the bold text that
// FormatTipLine builds.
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

// The same range of codes that ShieldName has names for; a label may carry such a character in
// front of its text.
bool IsShieldCode(wchar_t c) { return c >= 1 && c <= 6; }

// The first points of a shape as client pixels, in runs broken where a
// position does not convert.
std::vector<std::vector<Point>> PixelRuns(const GarminProjection& projection, const GarminPosition* positions, std::size_t count)
{
    // Starting with one empty run keeps back() valid in the loop. With positions that convert,
    // convert, fail, fail, convert, the result is a run of two and a run of one.
    std::vector<std::vector<Point>> runs(1);
    for (std::size_t i = 0; i < count; ++i) {
        Point pixel;
        if (projection.GeoToPixelPt(positions[i].lon, positions[i].lat, &pixel)) {
            runs.back().push_back(pixel);
        } else if (!runs.back().empty()) {
            // Opened only after a run with points, so several failures in a row leave no empty
            // runs between.
            runs.emplace_back();
        }
    }
    // The last run stays empty when the shape ends in a failure or nothing converted; dropping it
    // means callers see runs with at least one point, or no runs.
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

const wchar_t* ShieldName(unsigned code)
{
    static const wchar_t* const names[] = {L"US Interstate", L"US Highway", L"US Highway round",
                                           L"Major Roads",   L"Medium Roads", L"Minor Roads"};
    // Codes count from 1 and the table from 0; a code outside 1 to 6 gives an empty name instead
    // of reading past the table.
    return code >= 1 && code <= 6 ? names[code - 1] : L"";
}

// The name is padded to InfoWidth in a small buffer, while the value is appended directly and so
// may have any length.
void Field(std::wstring& text, const wchar_t* name, const std::wstring& value)
{
    wchar_t line[64];
    std::swprintf(line, 64, L"%-*ls", InfoWidth, name);
    text += line;
    text += value;
    text += L"\n";
}

std::wstring YesNo(bool yes) { return yes ? L"Yes" : L"No"; }

// Number 3 with "Arterial Street" becomes "3: Arterial Street".
std::wstring Numbered(unsigned number, const wchar_t* name) { return std::to_wstring(number) + L": " + name; }

// The lines a road's attributes add to its line's information.
void RoadFields(std::wstring& text, const GarminMapSet::RoadAttributes& road)
{
    static const wchar_t* const classNames[] = {L"Residential Street/Trail", L"Major Highway", L"Collector",
                                                L"Arterial Street", L"Principal Highway"};
    static const wchar_t* const speedNames[] = {L"3mph / 5kmh",   L"15mph / 20kmh", L"25mph / 40kmh",
                                                L"35mph / 60kmh", L"50mph / 80kmh", L"60mph / 90kmh",
                                                L"70mph / 110kmh", L"No speed limit"};
    static const struct {
        std::uint8_t bit;
        const wchar_t* name;
    } vehicles[] = {{0x01, L"Car"},  {0x02, L"Bus"},   {0x04, L"Taxi"},   {0x10, L"Pedestrian"},
                    {0x20, L"Bike"}, {0x40, L"Truck"}, {0x08, L"Carpool"}};
    // classByte packs four values: speed in bits 0 to 2, one-way in bit 3, road class in bits 4 to
    // 6 and toll in bit 7. For 0xB5 that is toll yes, class 3, one-way no and speed 5, shown as
    // "60mph / 90kmh".
    const unsigned roadClass = (road.classByte >> 4) & 7u;
    const unsigned speed = road.classByte & 7u;
    // group holds one value, so at most one of Unpaved, Ferry and Circle says Yes.
    Field(text, L"Unpaved:", YesNo(road.group == 2));
    Field(text, L"Toll:", YesNo((road.classByte & 0x80) != 0));
    Field(text, L"Oneway:", YesNo((road.classByte & 0x08) != 0));
    Field(text, L"Ferry:", YesNo(road.group == 3));
    Field(text, L"Circle:", YesNo(road.group == 1));
    // A set bit bars a vehicle. Names appear in table order, not bit order: access 0x09 gives "Not
    // accessible for: Car, Carpool". Bits that the table does not list add nothing.
    std::wstring access;
    for (const auto& vehicle : vehicles) {
        if (road.access & vehicle.bit)
            access += (access.empty() ? L"Not accessible for: " : L", ") + std::wstring(vehicle.name);
    }
    Field(text, L"Access:", access.empty() ? std::wstring(L"No restrictions") : access);
    // Three bits allow classes up to 7 but there are five names, so the name index stops at 4
    // while the number is shown as stored: class 6 reads "6: Principal Highway". The speed table
    // has all eight entries and needs no such limit.
    Field(text, L"Category:", Numbered(roadClass, classNames[std::min(roadClass, 4u)]));
    Field(text, L"Speed:", Numbered(speed, speedNames[speed]));
}

// Pads to four hex digits, so type 0x06 shows as 0x0006, while a longer type such as 0x10A03 keeps
// its five digits, in lower case.
void TypeField(std::wstring& text, std::uint64_t type)
{
    wchar_t line[64];
    std::swprintf(line, 64, L"%-*ls0x%04llx\n", InfoWidth, L"Type Id:", static_cast<unsigned long long>(type));
    text += line;
}

} // namespace

// Narrows by tile bounds before looking at subdivision bounds. The result follows tile order, then
// index, and its tile pointers are borrowed from tiles_, so it must not outlive the set's tiles.
std::vector<GarminSubdivision> GarminMapSet::SubdivisionsAt(double longitude, double latitude, unsigned level) const
{
    std::vector<GarminSubdivision> found;
    auto contains = [&](double n, double e, double s, double w) {
        // A box whose east and west are both -180 would have no width; it is taken as running
        // round the globe to +180, so longitude 10 lies inside. The parameters are copies, so the
        // stored bounds stay as they are.
        if (e == w && w == -180.0)
            e = 180.0;
        // All four edges count as inside, so a point on the border of two neighbouring boxes finds
        // both.
        return w <= longitude && longitude <= e && s <= latitude && latitude <= n;
    };
    for (const auto& tile : tiles_) {
        const TreFile* tre = tile->GetTre();
        if (!tre || !contains(tre->GetNorth(), tre->GetEast(), tre->GetSouth(), tre->GetWest()))
            continue;
        // A level above 15 counts as having no subdivisions, and the tile is not asked for it.
        const unsigned count = level <= 15 ? tre->GetSubdivisionCount(level) : 0;
        for (unsigned i = 0; i < count; ++i) {
            double n, e, s, w;
            if (tre->GetSubdivisionBounds(level, i, n, e, s, w) && contains(n, e, s, w))
                found.push_back({tile.get(), i});
        }
    }
    return found;
}

// The two output texts are written only on a hit, so after a miss they still hold what an earlier
// hit left there. The same goes for HitPolyline and HitPolygon.
bool GarminMapSet::HitPoint(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
                         std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindPointStyle(object.GetPointType(), level);
    GarminPosition position;
    GarminLabel decoded;
    Point pixel;
    // The style lookup takes the level into account and returns null for a type hidden there, so
    // an object that is not shown cannot be hit.
    if (!style || !object.GetPoint(position, &decoded) || !projection.GeoToPixelPt(position.lon, position.lat, &pixel))
        return false;
    // A dot is round: its radius holds in both directions.
    const int rx = style->symbolWidth;
    // Height 0 marks a dot, which uses its width both ways. For an icon the style holds half the
    // size rounded up, so an icon 16 wide and 10 high is hit within 8 and 5 pixels of its
    // position.
    const int ry = style->symbolHeight > 0 ? style->symbolHeight : style->symbolWidth;
    if (!HitTestPointXY(at, pixel, rx, ry))
        return false;
    typeName = style->name;
    label = style->FormatLabel(decoded.text);
    return true;
}

// Each run is tested separately, so no segment is imagined across a position that does not
// convert. The style's symbolWidth serves as the tolerance around the line.
bool GarminMapSet::HitPolyline(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
                            std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindLineStyle(object.GetPolylineType(), level);
    if (!style)
        return false;
    std::vector<GarminPosition> buffer(HitPoints);
    GarminLabel decoded;
    // The count is capped at the buffer size, so a larger returned number cannot lead PixelRuns
    // past the decoded positions.
    const std::size_t n = std::min(object.GetPolylinePoints(buffer.data(), buffer.size(), &decoded), buffer.size());
    for (const std::vector<Point>& run : PixelRuns(projection, buffer.data(), n)) {
        if (HitTestPolyline(at, run.data(), run.size(), style->symbolWidth, nullptr)) {
            typeName = style->name;
            label = style->FormatLabel(decoded.text);
            return true;
        }
    }
    return false;
}

// In contrast to HitPolyline, the runs are joined into a single outline, because an area test
// needs one closed shape; a gap is then bridged by a straight edge. A long polygon is judged by
// its first HitPoints points.
bool GarminMapSet::HitPolygon(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
                           std::wstring& typeName, std::wstring& label) const
{
    const GarminTypStyle* style = typ_.FindPolygonStyle(object.GetPolygonType(), level);
    if (!style)
        return false;
    std::vector<GarminPosition> buffer(HitPoints);
    GarminLabel decoded;
    const std::size_t n = std::min(object.GetPolygonPoints(buffer.data(), buffer.size(), &decoded), buffer.size());
    std::vector<Point> outline;
    for (const std::vector<Point>& run : PixelRuns(projection, buffer.data(), n))
        outline.insert(outline.end(), run.begin(), run.end());
    if (!PointInPolygon(outline.data(), outline.size(), at))
        return false;
    typeName = style->name;
    label = style->FormatLabel(decoded.text);
    return true;
}

// Takes its texts by value because it edits them. With label "Main", type 6, two digits and type
// name "Residential street" the line reads Main in bold, then (06:Residential street) when typeId
// is set, or (Residential street) when it is not. Without typeId and type name only the label
// remains.
std::wstring GarminMapSet::FormatTipLine(std::wstring label, std::uint64_t type, int digits, std::wstring typeName, bool typeId)
{
    // Removes a single leading shield character, whereas GetItemInfo skips a whole run of them.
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

// Text is put together in the order hot area, subdivisions, hit objects, and the result says
// whether there is any. Lines and points have priority over areas, which are looked at only when
// neither was hit.
bool GarminMapSet::GetToolTip(const GarminProjection& projection, const Rect& client, unsigned level, Point at,
    const TipOptions& options, std::wstring& text) const
{
    text.clear();
    // The hot area is the square of options.hotArea pixels at the client's top left corner; its
    // text needs both the typeId and subdivisions options.
    if (options.typeId && options.subdivisions && !options.hotAreaText.empty() && at.x - client.left < options.hotArea &&
        at.y - client.top < options.hotArea)
        text = L"<b>" + options.hotAreaText + L"</b>\n";
    double lon, lat;
    // Without a position nothing can be looked up, but a hot area text already written still
    // counts as a tip.
    if (!client.Contains(at) || !projection.PixelToGeoPt(at, &lon, &lat))
        return !text.empty();
    const std::vector<GarminSubdivision> subdivisions = SubdivisionsAt(lon, lat, level);
    // A set, so that two pieces of one road at the same spot give one line; it also makes the
    // lines come out in text order rather than map order.
    std::set<std::wstring> lines;
    auto add = [&](const std::wstring& label, const std::wstring& typeName, std::uint64_t type, int digits) {
        // An object without a label is shown under its type name, and one without either as
        // "unnamed". Digits is 2 for lines and areas and 4 for points.
        lines.insert(FormatTipLine(!label.empty() ? label : !typeName.empty() ? typeName : L"unnamed", type, digits, typeName,
                                   options.typeId));
    };
    RgnCursor cursor;
    std::wstring typeName, label;
    for (const GarminSubdivision& sub : subdivisions) {
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPolyline(projection, cursor.Object(), level, at, typeName, label))
                add(label, typeName, cursor.Object().GetPolylineType(), 2);
        for (bool more = cursor.BeginPoints(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPoint(projection, cursor.Object(), level, at, typeName, label))
                add(label, typeName, cursor.Object().GetPointType(), 4);
    }
    // An area usually lies beneath whatever else is there, so it speaks only where no line or
    // point answered.
    if (lines.empty()) {
        for (const GarminSubdivision& sub : subdivisions) {
            for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next()) {
                const std::uint64_t type = cursor.Object().GetPolygonType();
                // These are the types the built-in styles call "Map coverage" and "Map
                // background"; left in, they would answer wherever they extend. GetItemInfo does
                // not leave them out.
                if (type != 0x4A && type != 0x4B && HitPolygon(projection, cursor.Object(), level, at, typeName, label))
                    add(label, typeName, type, 2);
            }
        }
    }
    if (options.subdivisions && !subdivisions.empty()) {
        if (!text.empty())
            text += L"\n";
        text += L"<b>Subdivisions(" + std::to_wstring(subdivisions.size()) + L"):</b>\n";
        for (const GarminSubdivision& sub : subdivisions) {
            // The tile name is widened byte by byte, without decoding any character set.
            const std::string name = sub.tile->GetTileName();
            text += L"  " + std::wstring(name.begin(), name.end()) + L"(" + std::to_wstring(sub.index) + L")\n";
        }
    }
    if (!lines.empty()) {
        if (!text.empty())
            text += L"\n";
        // Breaks go between the lines only, so the tip does not end in an empty line.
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

// Lists every hit line, then points, then areas, where GetToolTip stops at areas if it has
// something better. Repeated objects stay repeated and texts are not escaped. The result is true
// once any object was hit, and text is empty otherwise.
bool GarminMapSet::GetItemInfo(const GarminProjection& projection, const Rect& client, unsigned level, Point at,
                               std::wstring& text, const RoadReader& roads) const
{
    text.clear();
    double lon, lat;
    if (!client.Contains(at) || !projection.PixelToGeoPt(at, &lon, &lat))
        return false;
    const std::vector<GarminSubdivision> subdivisions = SubdivisionsAt(lon, lat, level);
    RgnCursor cursor;
    std::wstring typeName, label;
    bool found = false;
    for (const GarminSubdivision& sub : subdivisions) {
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more; more = cursor.Next()) {
            const RgnObject& object = cursor.Object();
            if (!HitPolyline(projection, object, level, at, typeName, label))
                continue;
            found = true;
            GarminLabel raw;
            // The hit test hands back a formatted string, so it is wrapped in a label again to let
            // ParseShield look for a shield in it.
            raw.text = label;
            unsigned shield = 0;
            std::size_t start = 0, end = 0;
            const bool hasShield = raw.ParseShield(shield, start, end);
            // Leading shield characters are left out of the item name, since the Shield field
            // reports the shield separately.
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
            RoadAttributes road;
            // An empty reader is allowed. The road fields are added only for a line with a net
            // road whose attributes the reader could supply; otherwise the block ends after the
            // shield.
            if (object.HasNetRoad() && roads && roads(*sub.tile, object, road))
                RoadFields(text, road);
            text += L"\n";
        }
    }
    // Points, then areas: the same four fields.
    auto block = [&](const wchar_t* header, std::uint64_t type, const std::wstring& garminName) {
        // typeName and label are captured by reference and not passed in, so block must run
        // straight after the hit test that filled them, before the next object is tested.
        found = true;
        text += header;
        TypeField(text, type);
        Field(text, L"Type Name:", typeName);
        Field(text, L"Garmin Name:", garminName);
        Field(text, L"Item Name:", label);
        text += L"\n";
    };
    for (const GarminSubdivision& sub : subdivisions)
        for (bool more = cursor.BeginPoints(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPoint(projection, cursor.Object(), level, at, typeName, label))
                block(L"---- Point ----\n", cursor.Object().GetPointType(),
                      GetStandardPointName(cursor.Object().GetPointType()));
    for (const GarminSubdivision& sub : subdivisions)
        for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next())
            if (HitPolygon(projection, cursor.Object(), level, at, typeName, label))
                block(L"---- Area ----\n", cursor.Object().GetPolygonType(),
                      GetStandardAreaName(cursor.Object().GetPolygonType()));
    return found;
}

// Counts how often each type occurs over all tiles and levels; an object present at several levels
// counts once at each. A null map leaves its kind out. A closed set returns false with the maps
// untouched, while a cancel by progress returns false with the counts reached so far.
bool GarminMapSet::ListElements(TypeCounts* points, TypeCounts* polygons, TypeCounts* lines, bool undefinedOnly,
                             ListProgress progress, void* user) const
{
    if (!IsOpen())
        return false;
    for (TypeCounts* counts : {points, polygons, lines})
        if (counts)
            counts->clear();
    // With the maps cleared and none requested there is nothing to walk, and progress is not
    // called.
    if (!points && !polygons && !lines)
        return true;
    RgnCursor cursor;
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
        const GarminSubImage& tile = *tiles_[t];
        const TreFile* tre = tile.GetTre();
        if (!tre)
            continue;
        // The level is signed because the loop has to pass 0 to end; an unsigned one would wrap
        // round instead.
        for (int level = static_cast<int>(tile.GetFirstLevel()); level >= 0; --level) {
            // Called once per level, so the same tile number is reported several times in a row.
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
    // Reports completion; the answer is ignored because there is nothing left to cancel.
    if (progress)
        progress(tiles_.size(), tiles_.size(), user);
    if (undefinedOnly) {
        // Drops the types for which a style is found. erase returns the next entry, which keeps
        // the iterator valid while entries go.
        auto keepUndefined = [](TypeCounts* counts, auto find) {
            if (!counts)
                return;
            for (auto it = counts->begin(); it != counts->end();)
                it = find(it->first) ? counts->erase(it) : std::next(it);
        };
        // While the built-in styles are in use the lookup can answer with its fallback style, and
        // a type without a style of its own then counts as defined. After a TYP file is loaded the
        // fallback is off and only real styles count.
        keepUndefined(points, [&](std::uint64_t type) { return typ_.FindPointStyle(type) != nullptr; });
        keepUndefined(polygons, [&](std::uint64_t type) { return typ_.FindPolygonStyle(type) != nullptr; });
        keepUndefined(lines, [&](std::uint64_t type) { return typ_.FindLineStyle(type) != nullptr; });
    }
    return true;
}
