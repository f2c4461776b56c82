/*
 * Turns Top50 overlay text into waypoints and tracks or routes, and writes such content back as
 * numbered symbol sections. An import clears the content, loads the file and lets ParseText gather
 * the symbols in local lists, which reach the content only after the last symbol has parsed. An
 * export hands WriteText to SaveOverlayFile as a callback and adds the map lines kept from the
 * last successful import. Probing goes its own way: SymbolsProbe scans blocks of the file for the
 * one deciding value, without an index of the sections.
 */
#include "filters/overlay/FilterTop50OvlAscii.h"

#include "filters/core/DeviceTraits.h"
#include "filters/core/FileFault.h"
#include "filters/overlay/OverlayColors.h"
#include "filters/overlay/OverlayFile.h"
#include "filters/overlay/OverlayIni.h"
#include "geo/base/Geodesy.h"
#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <map>
#include <unistd.h>

namespace {

// A value is read as at most 255 characters, as the profile functions read it.
constexpr std::size_t MaxValueLength = 255;

// The cut is made on the bytes before they are converted, so a value of 300 bytes keeps its first
// 255.
std::wstring AnsiText(std::string_view text)
{
    return AnsiToWideString(text.substr(0, std::min(text.size(), MaxValueLength)));
}

// The symbol number of a section named "Symbol n" (n from 1, in decimal
// without leading zeros, as the section is asked for by its number); 0 for
// any other section.
long long SymbolNumber(std::string_view name)
{
    constexpr std::string_view prefix = "symbol ";
    // The "<=" demands at least one character after the prefix, which is what makes digits.front()
    // below valid.
    if (name.size() <= prefix.size() || OverlayIni::Lower(name.substr(0, prefix.size())) != prefix)
        return 0;
    const std::string_view digits = name.substr(prefix.size());
    // A leading zero is refused so that "Symbol 01" cannot pass for "Symbol 1". Ten digits give at
    // most 9999999999, which a long long holds, so the sum below cannot overflow.
    if (digits.front() == '0' || digits.size() > 10)
        return 0;
    long long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Control characters would end the line or start a new one in the file.
std::wstring Printable(std::wstring text)
{
    // Each character is replaced one for one in the function's own copy, so the length stays the
    // same: "A", line feed, "B" becomes "A B".
    for (wchar_t& c : text) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            c = L' ';
    }
    return text;
}

// Collects the whole file in one string. The methods that write a full line end it with CR LF
// themselves; Unsigned adds bare digits for use inside a line.
class TextOut {
public:
    void Line(std::string_view text)
    {
        out_.append(text);
        out_.append("\r\n");
    }
    void Section(std::size_t number)
    {
        out_.append("[Symbol ");
        Unsigned(number);
        out_.append("]\r\n");
    }
    void Int(std::string_view key, long long value)
    {
        out_.append(key);
        out_.push_back('=');
        // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out
        // of room and its error code needs no test.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, result.ptr);
        out_.append("\r\n");
    }
    void Fixed8(std::string_view key, double value)
    {
        out_.append(key);
        out_.push_back('=');
        char digits[MaxFixedLength(8) + 8];
        out_.append(digits, WriteFixed(digits, value, 8));
        out_.append("\r\n");
    }
    void IndexedFixed8(char axis, std::size_t index, double value)
    {
        out_.push_back(axis);
        out_.append("Koord");
        Unsigned(index);
        // The key is already in the string, so an empty one is passed and only "=", the number and
        // the line end follow: axis 'X' and index 3 start the line "XKoord3=".
        Fixed8("", value);
    }
    void Unsigned(std::size_t value)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out_.append(digits, result.ptr);
    }
    std::string& Text() { return out_; }

private:
    std::string out_;
};

// Needs at least one point, as ParseText refuses a line with fewer than two and only the single
// point is doubled here. The points come by value so that the doubling touches no list of the
// caller. A colour without a code is written as 1. Coordinate keys count from 0 to Punkte - 1, the
// same keys ParseText builds when reading.
void WriteLineSymbol(TextOut& out, std::size_t number, COLORREF colour, std::vector<OverlayPoint> points)
{
    // A symbol of one point is no line to the reader: the point is written
    // twice so that it is kept.
    if (points.size() == 1)
        points.push_back(points.front());
    out.Section(number);
    out.Line("Typ=3");
    out.Line("Group=1");
    out.Int("Col", ColorToOverlayCode(colour, 1));
    out.Line("Zoom=1");
    out.Line("Size=104");
    out.Line("Art=1");
    out.Int("Punkte", static_cast<long long>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        out.IndexedFixed8('X', i, points[i].lon);
        out.IndexedFixed8('Y', i, points[i].lat);
    }
}

// The number after "Symbols=" in the first "[Overlay]" section, or -1.
// Reads the file line by line in blocks and stops as soon as the answer is
// known or at the first NUL byte.
class SymbolsProbe {
public:
    // False when the answer is known.
    bool Feed(std::string_view block)
    {
        for (char c : block) {
            // Whatever stands before the NUL byte still counts as a last line, so Finish evaluates
            // it.
            if (c == '\0')
                return Finish();
            if (c == '\n') {
                if (!EndLine())
                    return false;
                continue;
            }
            // Characters beyond the limit are dropped but the line goes on to its line feed, so a
            // huge line costs little memory and its start is still examined.
            if (line_.size() < MaxLine)
                line_.push_back(c);
        }
        return true;
    }
    // Evaluates a last line that has no line feed. The result is false in every case, so Feed can
    // return it directly as "stop reading".
    bool Finish()
    {
        EndLine();
        done_ = true;
        return false;
    }
    int Symbols() const { return symbols_; }

private:
    static constexpr std::size_t MaxLine = 4096;

    // Evaluates the collected line and returns true while more lines are wanted. Once done_ is
    // set, the symbol count is final.
    bool EndLine()
    {
        bool isSection = false;
        std::string_view name;
        std::string_view value;
        const bool used = OverlayIni::SplitLine(line_, isSection, name, value);
        if (used && isSection) {
            const bool overlay = OverlayIni::Lower(name) == "overlay";
            // Any section header that follows the overlay section ends the search: "[Overlay]" and
            // then "[MapLage]" leaves the result at -1, even if a "Symbols" line comes later.
            if (inOverlay_ || (overlay && seenOverlay_)) {
                done_ = true; // the first "[Overlay]" had no value
            } else {
                inOverlay_ = overlay;
                seenOverlay_ = seenOverlay_ || overlay;
            }
        } else if (used && inOverlay_ && OverlayIni::Lower(name) == "symbols") {
            symbols_ = OverlayIni::ParseInt(value);
            done_ = true;
        }
        line_.clear();
        return !done_;
    }

    // The unfinished line, kept between calls of Feed because a block may end in the middle of a
    // line.
    std::string line_;
    bool inOverlay_ = false;
    bool seenOverlay_ = false;
    bool done_ = false;
    int symbols_ = -1;
};

// The longitude and latitude under two keys; false when either is missing,
// no number or off the globe.
bool GetPosition(const OverlayIni::Section& section, std::string_view lonKey, std::string_view latKey, double& lon,
                 double& lat)
{
    // The longitude is fetched first, but IsWorldPosition takes the latitude first. On false, lon
    // may already have been changed, so callers must not use either value.
    return OverlayIni::GetDouble(section, lonKey, lon) && OverlayIni::GetDouble(section, latKey, lat) &&
           IsWorldPosition(lat, lon);
}

} // namespace

FilterTop50OvlAscii::FilterTop50OvlAscii(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterTop50OvlAscii::GetFileFilter() const
{
    return L"Top50 ASCII(*.ovl)|*.ovl|";
}

std::unique_ptr<Filter> FilterTop50OvlAscii::Clone() const
{
    // The copy takes over the device traits only: it starts with no map lines and with lines read
    // as tracks. When there is no memory for the object, the result is an empty pointer instead of
    // an exception.
    return std::unique_ptr<Filter>(new (std::nothrow) FilterTop50OvlAscii(GetDeviceTraits()));
}

bool FilterTop50OvlAscii::Probe(const wchar_t* path)
{
    if (!path)
        return false;
    std::uint64_t size = 0;
    int error = 0;
    // No size limit is needed here, since the file is read in blocks and not held as a whole.
    const int fd = OpenRegularFile(WideToPath(path), AnyFileSize, size, error);
    if (fd < 0)
        return false;
    SymbolsProbe probe;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        // A read broken off by a signal has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        // Only a true end of file completes the last line. After a read error the partial line is
        // not evaluated, so the count stays at -1 and the probe fails.
        if (got <= 0) {
            if (got == 0)
                probe.Finish();
            break;
        }
        if (!probe.Feed(std::string_view(block, static_cast<std::size_t>(got))))
            break;
    }
    ::close(fd);
    // Zero counts as a match: an overlay without symbols is still an overlay.
    return probe.Symbols() >= 0;
}

bool FilterTop50OvlAscii::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    // The content is emptied before the file is looked at, so it does not keep its old items when
    // the import fails.
    StartOverlayImport(path, *content);
    // Runs before the actual reading so that a fault found here is reported with its own code and
    // detail rather than as the general open error.
    if (FileFault fault = FindFileFault(path)) {
        SetLastError(fault.code, std::move(fault.detail));
        return false;
    }
    std::string bytes;
    if (!ReadOverlayFile(path, bytes)) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    std::vector<std::wstring> mapLines;
    // Points into bytes after a failure, so the line must be worked out while that string is alive
    // and unchanged.
    const char* stop = nullptr;
    if (!ParseText(bytes, *content, mapLines, &stop)) {
        SetLastError(FilterError::ParseFailed, stop ? StoppedAtLine(bytes.data(), stop) : std::wstring());
        return false;
    }
    // Reached only after a full parse; until then the lines of the previous file stay in place.
    mapLines_ = std::move(mapLines);
    return true;
}

bool FilterTop50OvlAscii::ParseText(std::string_view text, ProjectContent& content,
                                    std::vector<std::wstring>& mapLines, const char** stop) const
{
    // Notes the place of the fault, if the caller asked for it, and returns false, so that each
    // fault below is a single return statement.
    auto stopAt = [stop](const char* where) {
        if (stop)
            *stop = where;
        return false;
    };
    const OverlayIni ini(text);
    const OverlayIni::Section* overlay = ini.Find("Overlay");
    // A missing section and a missing or negative value all end up below 0 and fail in one test.
    const int symbols = overlay ? OverlayIni::GetInt(*overlay, "Symbols", -1) : -1;
    if (symbols < 0)
        return stopAt(overlay ? overlay->name.data() : text.data());

    // The symbol sections that exist, in number order: a large count costs
    // nothing when the sections are not there.
    std::vector<std::pair<long long, const OverlayIni::Section*>> numbered;
    for (const auto& section : ini.Sections()) {
        const long long number = SymbolNumber(section.name);
        // The count is an upper limit, not a promise: with Symbols=3, a section "[Symbol 4]" is
        // ignored and a missing "[Symbol 2]" is no fault.
        if (number >= 1 && number <= symbols)
            numbered.emplace_back(number, &section);
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    // Texts are held back until all symbols are read, since the circle a text belongs to may have
    // a higher number than the text.
    struct PlacedText {
        std::wstring text;
        double lon;
        double lat;
    };
    const DeviceTraits& traits = *GetDeviceTraits();
    std::vector<PlacedText> texts;
    std::vector<std::unique_ptr<Waypoint>> waypoints;
    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<std::unique_ptr<Route>> routes;
    // Numbers the default waypoint names across circles and line points alike: a line of three
    // points followed by a circle uses 0, 1, 2 and then 3.
    int w = 0;
    for (const auto& [number, section] : numbered) {
        // A section without "Typ" gets 0 and, like any type not handled below, is passed over
        // without failing the file.
        const int type = OverlayIni::GetInt(*section, "Typ", 0);
        if (type == 1 || type == 2) {
            PlacedText placed;
            if (!GetPosition(*section, "XKoord", "YKoord", placed.lon, placed.lat))
                return stopAt(section->name.data());
            std::string_view value;
            if (OverlayIni::GetString(*section, "Text", value))
                placed.text = AnsiText(value);
            texts.push_back(std::move(placed));
        } else if (type == 3) {
            // Code 0 has no row in the colour table, so a line without "Col" gets the default item
            // colour.
            const COLORREF colour = OverlayCodeToColor(OverlayIni::GetInt(*section, "Col", 0));
            const int count = OverlayIni::GetInt(*section, "Punkte", 0);
            if (count < 2)
                return stopAt(section->name.data());
            // Every point needs two keys: a count beyond them fails on the
            // first missing key, before any memory is taken for it.
            auto points = std::make_unique<Wpts>();
            // The reservation follows what the section can really hold: Punkte=1000000 with 12
            // entries reserves 6 places.
            points->reserve(std::min<std::size_t>(static_cast<std::size_t>(count), section->entries.size() / 2));
            std::string xKey = "XKoord";
            std::string yKey = "YKoord";
            for (int i = 0; i < count; ++i) {
                char digits[16];
                const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
                // Six is the length of "XKoord" and "YKoord"; cutting back to it removes the
                // previous index, so "XKoord9" becomes "XKoord10" and not "XKoord910".
                xKey.resize(6);
                xKey.append(digits, end);
                yKey.resize(6);
                yKey.append(digits, end);
                double lon = 0.0;
                double lat = 0.0;
                if (!GetPosition(*section, xKey, yKey, lon, lat))
                    return stopAt(section->name.data());
                points->Append(MakeOverlayWaypoint(traits, w++, lon, lat));
            }
            if (linesAsRoutes_) {
                auto route = std::make_unique<Route>();
                // Counts the routes already in the content plus those collected so far, because
                // the new ones are not appended until the end: 2 present and 1 collected give
                // number 3.
                traits.GetDefaultRouteName(route->name, static_cast<int>(content.routes.size() + routes.size()));
                route->colour = colour;
                route->InsertCopiesAll(*points);
                routes.push_back(std::move(route));
            } else {
                auto track = std::make_unique<Track>();
                traits.GetDefaultTrackName(track->name, static_cast<int>(content.tracks.size() + tracks.size()));
                track->colour = colour;
                auto segment = std::make_unique<TrkSeg>();
                // The points are moved through the common base Wpts and not copied; the list is
                // not used again afterwards.
                static_cast<Wpts&>(*segment) = std::move(*points);
                track->Append(std::move(segment));
                tracks.push_back(std::move(track));
            }
        } else if (type == 6) {
            double lon = 0.0;
            double lat = 0.0;
            if (!GetPosition(*section, "XKoord", "YKoord", lon, lat))
                return stopAt(section->name.data());
            waypoints.push_back(MakeOverlayWaypoint(traits, w++, lon, lat));
        }
    }

    // Each text names the waypoint nearest to it (the first of equally near
    // ones). A waypoint at the very position of the text is found at once
    // away from the poles and the date line, where no other position can be
    // as near; elsewhere every waypoint is measured.
    std::map<std::pair<double, double>, std::size_t> exact;
    // Running backwards lets the lowest index overwrite the others: if waypoints 1 and 4 share a
    // position, 1 remains. That agrees with the measured search, where the first of equals wins.
    for (std::size_t i = waypoints.size(); i-- > 0;)
        exact[{waypoints[i]->lat, waypoints[i]->lon}] = i;
    for (const PlacedText& placed : texts) {
        if (placed.text.empty() || waypoints.empty())
            continue;
        std::size_t best = 0;
        const auto it = exact.find({placed.lat, placed.lon});
        // At a pole all longitudes are the same place, and 180 and -180 are the same meridian, so
        // an exact match there might not be the first of the equally near waypoints.
        if (it != exact.end() && std::fabs(placed.lat) < 90.0 && std::fabs(placed.lon) < 180.0) {
            best = it->second;
        } else {
            double bestDistance = HUGE_VAL;
            for (std::size_t i = 0; i < waypoints.size(); ++i) {
                GeodesicSolution solution;
                SolveInverse(solution, placed.lon, placed.lat, waypoints[i]->lon, waypoints[i]->lat,
                             GeodesyMethod::GreatCircle);
                // The strict comparison keeps the earlier waypoint when two are equally far away.
                if (solution.distance < bestDistance) {
                    bestDistance = solution.distance;
                    best = i;
                }
            }
        }
        // Replaces the default name. If two texts pick the same waypoint, the one with the higher
        // symbol number stays.
        waypoints[best]->name = placed.text;
    }

    // From here on nothing can be refused, so the collected items are handed over in the order of
    // their symbol numbers.
    for (auto& waypoint : waypoints)
        content.waypoints.Append(std::move(waypoint));
    for (auto& route : routes)
        content.routes.Append(std::move(route));
    for (auto& track : tracks)
        content.tracks.Append(std::move(track));

    mapLines.clear();
    if (const OverlayIni::Section* map = ini.Find("MapLage")) {
        std::size_t used = 1; // the terminator of the whole
        for (std::string_view line : map->lines) {
            std::wstring wide = AnsiToWideString(line);
            // A first line of 510 characters just fits, as 1 + 510 + 1 is 512. The first line that
            // does not fit ends the loop, so the kept lines are an unbroken start of the section,
            // even if a later one were short enough.
            if (used + wide.size() + 1 > MapSectionCapacity)
                break;
            used += wide.size() + 1;
            mapLines.push_back(std::move(wide));
        }
    }
    return true;
}

std::string FilterTop50OvlAscii::WriteText(const ProjectContent& content, const std::vector<std::wstring>& mapLines)
{
    TextOut out;
    // The number of the last section written. It is raised just before each use, so sections count
    // from 1 without gaps, as a named waypoint takes two numbers and an unnamed one takes one.
    std::size_t s = 0;
    for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
        const Waypoint& point = *content.waypoints[i];
        // The text gets the very position of its circle, which is how ParseText finds the waypoint
        // to name when the file is read again.
        if (!point.name.empty()) {
            out.Section(++s);
            out.Line("Typ=2");
            out.Line("Group=1");
            out.Line("Col=1");
            out.Line("Area=2");
            out.Line("Zoom=1");
            out.Line("Size=130");
            out.Line("Font=1");
            out.Line("Dir=100");
            out.Fixed8("XKoord", point.lon);
            out.Fixed8("YKoord", point.lat);
            out.Line("Text=" + WideToAnsiString(Printable(point.name)));
        }
        out.Section(++s);
        out.Line("Typ=6");
        out.Line("Group=1");
        out.Line("Width=10");
        out.Line("Height=10");
        out.Line("Dir=100");
        out.Line("Col=1");
        out.Line("Zoom=1");
        out.Line("Size=103");
        out.Line("Area=2");
        out.Fixed8("XKoord", point.lon);
        out.Fixed8("YKoord", point.lat);
    }
    // An empty way would be a line the reader refuses, and with it the file.
    for (std::size_t i = 0; i < content.routes.size(); ++i) {
        if (!content.routes[i]->empty())
            WriteLineSymbol(out, ++s, content.routes[i]->colour, CollectPoints(*content.routes[i]));
    }
    for (std::size_t i = 0; i < content.tracks.size(); ++i) {
        if (content.tracks[i]->CountPoints() > 0)
            WriteLineSymbol(out, ++s, content.tracks[i]->colour, CollectPoints(*content.tracks[i]));
    }
    out.Line("[Overlay]");
    // Written after the symbols because only now is the count known; the last number used is also
    // the number of sections, and 0 for content without points.
    out.Int("Symbols", static_cast<long long>(s));
    if (!mapLines.empty()) {
        out.Line("[MapLage]");
        for (const std::wstring& line : mapLines)
            out.Line(WideToAnsiString(Printable(line)));
    }
    // Text returns a reference, so without the move the whole file would be copied.
    return std::move(out.Text());
}

bool FilterTop50OvlAscii::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    std::wstring reason;
    // The callback is run by SaveOverlayFile only once the file is open and the points have been
    // checked.
    const int error = SaveOverlayFile(
        path, *content, [this](const ProjectContent& written) { return WriteText(written, mapLines_); }, &reason);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(reason));
        return false;
    }
    return true;
}
