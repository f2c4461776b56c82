/*
 * Builds text reports about a map: its object types, its tiles, the tiles in a box, how far
 * subdivision contents pass their header bounds, and the extraction of an embedded typ file or of
 * typ images. Each report method writes a heading, opens its input, asks the host for a box or
 * path where it needs one, and returns the text collected so far when a step fails, so errors
 * reach the caller as report lines. Opening, sorting and formatting are shared helpers, and both
 * image sources end in WriteTypImages. Each call works on its own map set, so no state passes
 * between reports.
 */
#include "garmintools/maptools/GarminMapAnalysis.h"

#include "garmintools/maptools/ReportText.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/RgnCursor.h"
#include "garmin/img/RgnObject.h"
#include "garmin/img/TileFilter.h"
#include "garmin/img/TileFilterParser.h"
#include "garmin/img/TreFile.h"
#include "garmin/set/GarminMapSet.h"
#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/StandardTypeNames.h"
#include "garmin/typ/TypElements.h"
#include "garmin/typ/TypFile.h"
#include "garmin/typ/TypIndexCursor.h"
#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace {

constexpr const wchar_t* kUnableToOpenMap = L"Unable to open map, check map path.\n";
constexpr const wchar_t* kNoTypInMap = L"No typ file included in map.\n";

struct ElementKind {
    int kind;  // 0 point, 1 polygon, 2 line, as the type names count them
    const wchar_t* definedHeading;
    const wchar_t* undefinedHeading;
    // The least number of hex digits in a printed code. Longer codes print in full, so a line type
    // 0x17806 is not cut to two digits.
    int digits;
};

constexpr ElementKind kElementKinds[] = {
    {0, L"Covered point types", L"Undefined point types", 4},
    {1, L"Covered polygon types", L"Undefined polygon types", 2},
    {2, L"Covered line types", L"Undefined line types", 2},
};

// Opens the map into the set; on failure the report says so and the map
// field takes the focus.
bool OpenMap(GarminMapSet& set, const std::wstring& path, bool styleFromMap, MapAnalysisHost& host,
    std::wstring& report)
{
    if (!path.empty() && set.Open(path, L"", styleFromMap))
        return true;
    set.Close();
    report += kUnableToOpenMap;
    host.FocusMapPath();
    return false;
}

// The names of the tiles with a TRE or an RGN subfile that keep passes,
// sorted by UTF-16 code units; equal names keep their order.
template <typename Keep>
std::vector<std::wstring> SortedTileNames(const GarminMapSet& set, Keep keep)
{
    // The UTF-16 form is only the sort key; the wide name is what is returned. Where wchar_t has
    // 32 bits the two orders differ: U+1F600 begins with the unit 0xD83D and so sorts before
    // U+FF21, although its code point is higher.
    std::vector<std::pair<std::u16string, std::wstring>> names;
    for (const auto& tile : set.GetTiles()) {
        if (!tile->GetTre() && !tile->GetRgn())
            continue;
        if (!keep(*tile))
            continue;
        std::wstring name = AnsiToWideString(tile->GetTileName());
        // std::move is only a cast here. The pair is built after both arguments have been
        // evaluated, so the key is made from the intact name.
        names.emplace_back(WideToUtf16(name), std::move(name));
    }
    std::stable_sort(names.begin(), names.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::wstring> out;
    out.reserve(names.size());
    for (auto& entry : names)
        out.push_back(std::move(entry.second));
    return out;
}

// "%07.4lf"-like: zero padded to the width, the sign before the zeros.
std::wstring ZeroPadded(double value, int width)
{
    std::wstring text = FormatFixed(value, 4);
    const bool negative = !text.empty() && text[0] == L'-';
    const std::size_t digits = text.size();
    // The width counts the sign and the decimal point: with width 8, -5.5 is first "-5.5000", 7
    // characters, and becomes "-05.5000". Longer texts stay as they are.
    if (digits < static_cast<std::size_t>(width))
        text.insert(negative ? 1 : 0, static_cast<std::size_t>(width) - digits, L'0');
    return text;
}

// "%+3.0lf%%".
std::wstring Overshoot(double value)
{
    std::wstring text = FormatFixed(value, 0);
    // The sign goes in before the padding, so 5 becomes " +5%" and 10 becomes "+10%".
    if (text.empty() || text[0] != L'-')
        text.insert(0, 1, L'+');
    if (text.size() < 3)
        text.insert(0, 3 - text.size(), L' ');
    return text + L"%";
}

// Starts inverted, with each minimum above its maximum, so the first Add sets all four bounds and
// IsEmpty recognises an extent that got no points. A single point has no height or width but does
// not count as empty.
struct Extent {
    double minLat = std::numeric_limits<double>::max();
    double maxLat = std::numeric_limits<double>::lowest();
    double minLon = std::numeric_limits<double>::max();
    double maxLon = std::numeric_limits<double>::lowest();

    void Add(const GarminPosition& p)
    {
        minLat = std::min(minLat, p.lat);
        maxLat = std::max(maxLat, p.lat);
        minLon = std::min(minLon, p.lon);
        maxLon = std::max(maxLon, p.lon);
    }
    bool IsEmpty() const { return minLat > maxLat || minLon > maxLon; }
};

// Writes one image of an element and counts a failed write.
void WriteImage(const std::vector<std::uint8_t>& dib, const std::wstring& path, std::wstring& report, unsigned& errors)
{
    if (WriteBmpFile(path, dib))
        return;
    AppendFormat(report, L"error: failed to write '%ls'\n", path.c_str());
    ++errors;
}

const wchar_t* DayNight(int image) { return image == 0 ? L"DAY" : L"NGT"; }

} // namespace

const wchar_t* GarminMapAnalysis::TypModeName(AnalysisTypMode mode)
{
    switch (mode) {
    case AnalysisTypMode::FromMap:
        return L"map-internal typ definitions";
    case AnalysisTypMode::External:
        return L"typ definitions from typ file";
    case AnalysisTypMode::BuiltIn:
        break;
    }
    return L"default typ definitions";
}

// The mode decides where the styles come from: FromMap passes true to OpenMap, External loads a
// typ file into the set after the map is open, and BuiltIn does neither. The user defined names in
// the table are looked up in that same set, so the typ has to be loaded before the table is
// written.
std::wstring GarminMapAnalysis::ListElements(const Paths& paths, bool undefinedOnly, MapAnalysisHost& host)
{
    std::wstring report;
    AppendFormat(report, L"List Map Elements\n-----------------\nmap path: \"%ls\"\ntyp path: \"%ls\"\ntyp mode: \"%ls\"\n\n",
        paths.EffectiveMap().c_str(), paths.EffectiveTyp().c_str(), TypModeName(paths.mode));
    GarminMapSet set;
    if (!OpenMap(set, paths.EffectiveMap(), paths.mode == AnalysisTypMode::FromMap, host, report))
        return report;
    if (paths.mode == AnalysisTypMode::FromMap && set.GetEmbeddedTypCount() == 0) {
        report += kNoTypInMap;
        return report;
    }
    TypFile typ;
    if (paths.mode == AnalysisTypMode::External) {
        // The tests run from left to right, so an empty path is not opened and Load gets only a
        // file that did open.
        if (paths.EffectiveTyp().empty() || !typ.Open(paths.EffectiveTyp()) || !set.GetTyp().Load(typ)) {
            report += L"Unable to open typ-file, check typ file path.\n";
            host.FocusTypPath();
            return report;
        }
    }
    GarminMapSet::TypeCounts counts[3];
    // The host travels through the void pointer. The cast has to name the type of &host, which is
    // passed as the last argument of the call below.
    auto progress = [](std::size_t tile, std::size_t tileCount, void* user) {
        return static_cast<MapAnalysisHost*>(user)->Progress(static_cast<unsigned>(tile),
            static_cast<unsigned>(tileCount));
    };
    // ListElements counts into points, polygons, lines.
    if (!set.ListElements(&counts[0], &counts[1], &counts[2], undefinedOnly, progress, &host)) {
        report += L"Processing aborted.";
        return report;
    }
    const int nameWidth = static_cast<int>(GetMaxTypeNameLength());
    const GarminTyp& styles = set.GetTyp();
    // k indexes counts and kElementKinds alike and also selects the style lookup below, so the
    // order points, polygons, lines has to match in all of them and in the arguments of
    // set.ListElements.
    for (int k = 0; k < 3; ++k) {
        const ElementKind& kind = kElementKinds[k];
        AppendFormat(report, L"\n%ls:\n", undefinedOnly ? kind.undefinedHeading : kind.definedHeading);
        if (counts[k].empty())
            continue;
        AppendFormat(report, L"%-*ls %+*ls %-*ls", 8, L"<typ-id>", 8, L"<count>", nameWidth, L"<general name>");
        if (!undefinedOnly)
            report += L" <user defined name>";
        report += L"\n";
        for (const auto& [type, count] : counts[k]) {
            wchar_t id[32];
            std::swprintf(id, std::size(id), L"0x%0*llx:", kind.digits, static_cast<unsigned long long>(type));
            AppendFormat(report, L"%-*ls %*lu %-*ls", 8, id, 8, static_cast<unsigned long>(count), nameWidth,
                GetStandardTypeName(kind.kind, type).c_str());
            const GarminTypStyle* style = k == 0 ? styles.FindPointStyle(type)
                : k == 1                          ? styles.FindPolygonStyle(type)
                                                  : styles.FindLineStyle(type);
            if (style && !style->name.empty())
                AppendFormat(report, L" %ls", style->name.c_str());
            report += L"\n";
        }
    }
    return report;
}

std::wstring GarminMapAnalysis::ListTiles(const Paths& paths, MapAnalysisHost& host)
{
    std::wstring report;
    AppendFormat(report, L"Tile list\n---------\nmap path: \"%ls\"\n\n", paths.EffectiveMap().c_str());
    GarminMapSet set;
    if (!OpenMap(set, paths.EffectiveMap(), true, host, report))
        return report;
    for (const std::wstring& name : SortedTileNames(set, [](const GarminSubImage&) { return true; }))
        AppendFormat(report, L"%ls\n", name.c_str());
    return report;
}

// An empty result means that the box parses. Otherwise the message shows the input from the error
// position on, after ">>>". A position at or past the end gives "unexpected end" instead, which
// also keeps substr from throwing.
std::wstring GarminMapAnalysis::CheckBoxText(const std::wstring& text)
{
    TileFilterParser parser;
    std::size_t position = 0;
    if (parser.Parse(text, &position))
        return {};
    std::wstring message = L"Syntax error in boundary box:\n>>>";
    message += position < text.size() ? text.substr(position) : std::wstring(L"unexpected end");
    return message;
}

std::wstring GarminMapAnalysis::ListBoundingBoxTiles(const Paths& paths, MapAnalysisHost& host)
{
    std::wstring report;
    AppendFormat(report, L"%ls\n%ls\nmap path: \"%ls\"\n\n", L"List Boundary Box Tiles", L"-----------------------",
        paths.mapField.c_str());
    std::wstring box;
    // The box is settled before the map is opened, so a cancelled dialog costs no opening. A box
    // that does not parse gets the same message as a cancelled dialog.
    if (!host.AskBox(box) || !CheckBoxText(box).empty()) {
        report += L"Command canceled by user request.\n";
        return report;
    }
    report += box + L"\n";
    GarminMapSet set;
    if (!OpenMap(set, paths.mapField, true, host, report))
        return report;
    TileFilter filter;
    filter.SetExpression(box);
    const std::vector<std::wstring> names =
        SortedTileNames(set, [&](const GarminSubImage& tile) { return !filter.Excludes(tile); });
    for (const std::wstring& name : names)
        AppendFormat(report, L"%ls\n", name.c_str());
    if (!names.empty()) {
        report += L"\nInline (doublets removed):\n";
        const std::wstring* last = nullptr;
        for (const std::wstring& name : names) {
            // The names are sorted, so duplicates stand side by side and comparing with the last
            // one written is enough: A, A, B gives "A.img B.img ". The pointer stays valid because
            // names no longer changes.
            if (last && *last == name)
                continue;
            AppendFormat(report, L"%ls.img ", name.c_str());
            last = &name;
        }
        report += L"\n";
    }
    return report;
}

std::wstring GarminMapAnalysis::ListSubdivBoundaries(const Paths& paths, MapAnalysisHost& host)
{
    std::wstring report;
    AppendFormat(report, L"Subdiv boundaries\n-----------------\nmap path: \"%ls\"\n\n", paths.mapField.c_str());
    GarminMapSet set;
    if (!OpenMap(set, paths.mapField, true, host, report))
        return report;
    constexpr std::size_t kMaxShapePoints = 1000;
    std::vector<GarminPosition> points(kMaxShapePoints);
    RgnCursor cursor;
    for (const auto& tilePtr : set.GetTiles()) {
        const GarminSubImage& tile = *tilePtr;
        AppendFormat(report, L"%ls:\n", AnsiToWideString(tile.GetTileName()).c_str());
        const TreFile* tre = tile.GetTre();
        // Walks from the tile's first level down to 0. The counter is signed because an unsigned
        // one would never fall below 0 and the loop would not end.
        for (int level = static_cast<int>(tile.GetFirstLevel()); level >= 0; --level) {
            const unsigned l = static_cast<unsigned>(level);
            // A tile without a TRE gets a count of 0, which also keeps the loop below from using
            // the null pointer.
            const unsigned count = tre ? tre->GetSubdivisionCount(l) : 0;
            AppendFormat(report, L"  Level%u(Subdivs:%u)\n", l, count);
            for (unsigned j = 0; j < count; ++j) {
                Extent extent;
                for (bool more = cursor.BeginPoints(tile, l, j); more; more = cursor.Next()) {
                    GarminPosition p;
                    if (cursor.Object().GetPoint(p))
                        extent.Add(p);
                }
                for (bool more = cursor.BeginPolylines(tile, l, j); more; more = cursor.Next()) {
                    const std::size_t n = cursor.Object().GetPolylinePoints(points.data(), kMaxShapePoints);
                    // Should the returned count exceed the buffer, only the 1000 points that fit
                    // enter the extent; without the minimum the loop would read past the vector.
                    for (std::size_t i = 0; i < std::min(n, kMaxShapePoints); ++i)
                        extent.Add(points[i]);
                }
                for (bool more = cursor.BeginPolygons(tile, l, j); more; more = cursor.Next()) {
                    const std::size_t n = cursor.Object().GetPolygonPoints(points.data(), kMaxShapePoints);
                    for (std::size_t i = 0; i < std::min(n, kMaxShapePoints); ++i)
                        extent.Add(points[i]);
                }
                double north = 0, east = 0, south = 0, west = 0;
                tre->GetSubdivisionBounds(l, j, north, east, south, west);
                // Clamping comes before the comparison below. A header box that lies wholly beyond
                // a limit, say from 91 to 95 degrees north, shrinks to zero height and is reported
                // as n/a instead of being used as a divisor.
                north = std::clamp(north, -90.0, 90.0);
                south = std::clamp(south, -90.0, 90.0);
                east = std::clamp(east, -180.0, 180.0);
                west = std::clamp(west, -180.0, 180.0);
                AppendFormat(report, L"    Subdiv:%3u, Boundaries[n,w,s,e], Hdr:%ls,%ls,%ls,%ls, Content:", j,
                    ZeroPadded(north, 7).c_str(), ZeroPadded(west, 8).c_str(), ZeroPadded(south, 7).c_str(),
                    ZeroPadded(east, 8).c_str());
                // Without objects, or with a header box of no height or
                // width, there is nothing to compare.
                if (extent.IsEmpty() || north == south || east == west) {
                    report += L"n/a,n/a,n/a,n/a\n";
                    continue;
                }
                const double height = north - south;
                const double width = east - west;
                // Each share is positive where the content passes the header's edge and negative
                // where it stays inside. With north 50 and south 40, content up to 51 gives (51 -
                // 50) * 100 / 10, printed as "+10%", and content up to 49 gives "-10%".
                report += Overshoot((extent.maxLat - north) * 100 / height) + L"," +
                    Overshoot((west - extent.minLon) * 100 / width) + L"," +
                    Overshoot((south - extent.minLat) * 100 / height) + L"," +
                    Overshoot((extent.maxLon - east) * 100 / width) + L"\n";
            }
        }
    }
    return report;
}

std::wstring GarminMapAnalysis::ExtractTyp(const Paths& paths, MapAnalysisHost& host)
{
    std::wstring report;
    AppendFormat(report, L"Typ File Extraction\n-------------------\nmap path: \"%ls\"\n\n", paths.EffectiveMap().c_str());
    GarminMapSet set;
    if (!OpenMap(set, paths.EffectiveMap(), paths.mode == AnalysisTypMode::FromMap, host, report))
        return report;
    const std::uint8_t* data = nullptr;
    // Only the first embedded typ is extracted. data stays null when there is none, and the test
    // below relies on that pointer and not on the size.
    const std::size_t size = set.GetEmbeddedTypCount() ? set.GetEmbeddedTyp(0, &data) : 0;
    if (!data) {
        report += kNoTypInMap;
        return report;
    }
    std::wstring path;
    if (!host.AskTypSavePath(paths.EffectiveMap() + L".typ", path) || path.empty()) {
        report += L"Output file not selected.\n";
        return report;
    }
    AtomicFile file;
    // Cleared so that a value left by an earlier call is not reported as the reason. If a failure
    // leaves errno at 0, the general message is used.
    errno = 0;
    bool written = file.Open(WideToPath(path), 0666);
    if (written) {
        file.Stream().write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        written = file.Commit();
    }
    if (written) {
        AppendFormat(report, L"Typ file has been extracted to\n%ls\n", path.c_str());
    } else if (errno != 0) {
        report += Utf8ToWide(std::strerror(errno)) + L"\n";
    } else {
        AppendFormat(report, L"Unable to open output file\n%ls\n", path.c_str());
    }
    return report;
}

std::wstring GarminMapAnalysis::ExtractImages(const Paths& paths, bool fromMap, MapAnalysisHost& host)
{
    std::wstring report;
    // Declared outside the branch because the embedded typ is fetched from it after the folder has
    // been chosen. For a typ file the set stays unopened.
    GarminMapSet set;
    if (fromMap) {
        AppendFormat(report, L"Extract Images from Embedded Typ\n--------------------------------\nmap path: \"%ls\"\n\n",
            paths.EffectiveMap().c_str());
        if (!OpenMap(set, paths.EffectiveMap(), true, host, report))
            return report;
        // Checked before the folder is asked for, so the user does not choose one for nothing, and
        // index 0 is not read from a map without a typ.
        if (set.GetEmbeddedTypCount() == 0) {
            report += kNoTypInMap;
            return report;
        }
    } else {
        report += L"Extract Images from Typ File\n--------------------------------\n";
        if (paths.EffectiveTyp().empty()) {
            report += L"Error: typ file path must not be empty.\n";
            return report;
        }
        AppendFormat(report, L"typ file path: \"%ls\"\n", paths.EffectiveTyp().c_str());
    }
    std::wstring folder;
    if (!host.AskOutputFolder(folder)) {
        report += L"Processing aborted.\n";
        return report;
    }
    AppendFormat(report, L"output path: \"%ls\"\n", folder.c_str());
    TypFile typ;
    if (fromMap) {
        const std::uint8_t* data = nullptr;
        const std::size_t size = set.GetEmbeddedTyp(0, &data);
        if (!data || !typ.Attach(data, size)) {
            report += L"Unable to open typ data.";
            return report;
        }
    } else if (!typ.Open(paths.EffectiveTyp())) {
        report += L"Unable to open typ file.";
        return report;
    }
    WriteTypImages(typ, folder, report);
    return report;
}

// Replaces each unwanted character by one underscore, so the length stays the same and "A/B"
// becomes "A_B". With slashes and backslashes gone, the label cannot add a folder level to the
// path it is appended to.
std::wstring GarminMapAnalysis::CleanLabel(const std::wstring& label)
{
    std::wstring out = label;
    // Control characters (NUL, which would end the name, among them) too.
    for (wchar_t& c : out)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || std::wcschr(L"<>:\"/\\|?*", c))
            c = L'_';
    return out;
}

// Handles the three sections alike: decode an element, report its code, then write the images it
// has. A failed decode costs one record only, since the cursor's step depends on the record size
// and not on the element. The result counts failed decodes and failed writes together.
unsigned GarminMapAnalysis::WriteTypImages(const TypFile& typ, const std::wstring& folder, std::wstring& report)
{
    report += L"D..day bitmap present\nN..night bitmap present\n\nPoints:\n";
    unsigned errors = 0;
    // Labels may clean to the same text, and a type may be defined twice:
    // a name taken before gets a number, so that no image replaces another.
    std::set<std::wstring> taken;
    const auto write = [&](const std::vector<std::uint8_t>& dib, const std::wstring& stem) {
        std::wstring path = stem + L".bmp";
        // insert tells through second whether the path was new, so the loop tests and reserves a
        // name in one step. Two equal stems X give X.bmp and X_2.bmp, and a path stays reserved
        // even if its write fails.
        for (unsigned n = 2; !taken.insert(path).second; ++n)
            path = stem + L"_" + std::to_wstring(n) + L".bmp";
        WriteImage(dib, path, report, errors);
    };
    const unsigned codePage = typ.GetCodePage();
    wchar_t name[64];
    TypIndexCursor points(typ, TypSectionKind::Points);
    for (; points.Load(); points.Next()) {
        const auto code = static_cast<unsigned long long>(points.GetCode());
        // Declared inside the loop so that nothing from the previous record remains in it.
        TypPointElement element;
        if (!DecodeTypPoint(points.GetElement(), points.GetSectionEnd(), codePage, element)) {
            AppendFormat(report, L"0x%04llx parsing failed\n", code);
            ++errors;
            continue;
        }
        AppendFormat(report, L"0x%04llx %lc/%lc\n", code, element.hasDayIcon ? L'D' : L'-',
            element.hasNightIcon ? L'N' : L'-');
        const std::wstring label = CleanLabel(element.name);
        for (int image = 0; image < 2; ++image) {
            if (!(image == 0 ? element.hasDayIcon : element.hasNightIcon))
                continue;
            const TypIcon& icon = image == 0 ? element.dayIcon : element.nightIcon;
            // %02X takes an unsigned int, and the braces refuse a conversion that would narrow the
            // value.
            std::swprintf(name, std::size(name), L"POI%ls_%04llx_FLG%02X_BPP%02X_CLR%02X_", DayNight(image), code,
                unsigned{icon.mode}, unsigned{icon.bitsPerPixel}, unsigned{icon.colourCount});
            write(icon.ToPackedDib(), folder + L"/" + name + label);
        }
    }
    report += L"\nPolylines:\n";
    TypIndexCursor lines(typ, TypSectionKind::Lines);
    for (; lines.Load(); lines.Next()) {
        const auto code = static_cast<unsigned long long>(lines.GetCode());
        TypLineElement element;
        if (!DecodeTypLine(lines.GetElement(), lines.GetSectionEnd(), codePage, element)) {
            AppendFormat(report, L"0x%02llx parsing failed\n", code);
            ++errors;
            continue;
        }
        // Only the day pattern is a bitmap; the night colours of a line are
        // colours of the same pattern.
        const bool day = element.patternRows > 0;
        AppendFormat(report, L"0x%02llx %lc/%lc\n", code, day ? L'D' : L'-', L'-');
        if (!day)
            continue;
        // Bits 0 and 1 hold the low part of the colour type, and bit 2 marks a line that is not
        // transparent. Colour type 2 without transparency gives 6 and is named CT02_O; with
        // transparency it is CT02_T.
        const unsigned mode = (element.colourType & 3u) | (element.transparent ? 0u : 4u);
        std::swprintf(name, std::size(name), L"PLN%ls_%02llx_CT%02X_%lc_", DayNight(0), code, mode & 3u,
            (mode & 4u) ? L'O' : L'T');
        write(MakePatternDib(element.pattern.data(), element.patternRows, element.colour, element.border),
            folder + L"/" + name + CleanLabel(element.name));
    }
    report += L"\nPolygons:\n";
    TypIndexCursor polygons(typ, TypSectionKind::Polygons);
    for (; polygons.Load(); polygons.Next()) {
        const auto code = static_cast<unsigned long long>(polygons.GetCode());
        TypPolygonElement element;
        if (!DecodeTypPolygon(polygons.GetElement(), polygons.GetSectionEnd(), codePage, element)) {
            AppendFormat(report, L"0x%02llx parsing failed\n", code);
            ++errors;
            continue;
        }
        const bool day = element.hasPattern;
        AppendFormat(report, L"0x%02llx %lc/%lc\n", code, day ? L'D' : L'-', L'-');
        // A polygon without a pattern is listed as "-/-" and gets no file; this does not count as
        // an error.
        if (!day)
            continue;
        std::swprintf(name, std::size(name), L"PGN%ls_%04llx_CT%02X_", DayNight(0), code, unsigned{element.colourType});
        // Polygon patterns are written with a fixed 32 rows, whereas a line passes its own
        // patternRows, and the second colour is the background instead of the border.
        write(MakePatternDib(element.pattern.data(), 32, element.colour, element.background),
            folder + L"/" + name + CleanLabel(element.name));
    }
    AppendFormat(report, L"\n%u errors.", errors);
    return errors;
}
