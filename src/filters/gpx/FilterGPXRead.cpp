#include "filters/gpx/FilterGPX.h"

#include "devices/tables/GarminTables.h"
#include "filters/core/FilterNumber.h"
#include "filters/core/FilterTime.h"
#include "filters/core/XmlDocumentStart.h"
#include "filters/core/XmlFile.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/TextConvert.h"
#include "geo/base/WorldPosition.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlScanner.h"
#include "geo/base/XmlUtf16.h"
#include "geo/base/XmlWriter.h"
#include "platform/core/MemMapFile.h"
#include "platform/core/PathBytes.h"

#include <boost/regex.hpp>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

const XmlTextCodec Codec{};

bool IsElement(const XmlNode* node, std::string_view name)
{
    return node->IsElement() && node->Name() == name;
}

bool IsLocalElement(const XmlNode* node, std::string_view localName)
{
    return node->IsElement() && XmlLocalName(node->Name()) == localName;
}

// The raw text of the element's first text child; empty without one.
std::string_view TextOf(const XmlNode* element)
{
    if (!element)
        return {};
    for (const XmlNode* child : element->children) {
        if (child->IsText())
            return child->Text();
    }
    return {};
}

std::string_view ChildText(const XmlNode& element, std::string_view name, bool localNames = false)
{
    return TextOf(element.GetChild(name, localNames));
}

// Reads a number as "%lf" does: white space, then the longest number at the
// start; what follows it is ignored. Values that are no finite number count
// as no number.
bool ScanDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    const bool negative = SkipXmlNumberLead(text, i);
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    if (!ScanShortDecimal(first, last, parsed)) {
        const auto result = std::from_chars(first, last, parsed);
        if (result.ec != std::errc() || !std::isfinite(parsed))
            return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}

// A raw attribute value as text: itself, or decoded into scratch when it
// holds a reference.
std::string_view DecodeValue(std::string_view raw, std::string& scratch)
{
    if (raw.find('&') == std::string_view::npos)
        return raw;
    scratch = Codec.Decode(raw);
    return scratch;
}

// The value of an attribute; a repeated name keeps the last value.
bool FindAttribute(std::string_view text, std::string_view name, std::string& scratch, std::string_view& value)
{
    bool found = false;
    std::string_view raw;
    XmlAttributeSplitter pairs(text);
    std::string_view attributeName;
    std::string_view attributeValue;
    while (pairs.Next(attributeName, attributeValue)) {
        if (attributeName == name) {
            raw = attributeValue;
            found = true;
        }
    }
    if (found)
        value = DecodeValue(raw, scratch);
    return found;
}

// The lat and lon attributes, found in one pass over the attributes; false
// when either is missing, empty, no number or outside the world (latitude
// -90 to 90, longitude -180 to 180 degrees).
bool ReadPosition(std::string_view attributes, double& lat, double& lon)
{
    std::string_view latRaw;
    std::string_view lonRaw;
    bool hasLat = false;
    bool hasLon = false;
    XmlAttributeSplitter pairs(attributes);
    std::string_view name;
    std::string_view value;
    while (pairs.Next(name, value)) {
        if (name == "lat") {
            latRaw = value;
            hasLat = true;
        } else if (name == "lon") {
            lonRaw = value;
            hasLon = true;
        }
    }
    std::string scratch;
    auto read = [&scratch](bool has, std::string_view raw, double& value) {
        if (!has)
            return false;
        const std::string_view text = DecodeValue(raw, scratch);
        return !text.empty() && ScanDouble(text, value);
    };
    return read(hasLon, lonRaw, lon) && read(hasLat, latRaw, lat) && IsWorldPosition(lat, lon);
}

// The values of a TrackPointExtension element from the texts of its first
// hr, cad and Temperature children (empty for none): each is kept when it
// is in its range.
void SetTrackPointValues(int bpm, int rpm, std::string_view temperature, Waypoint& point)
{
    if (bpm >= 1 && bpm <= 255)
        point.heartRate = static_cast<std::int16_t>(bpm);
    if (rpm >= 0 && rpm <= 254)
        point.cadence = static_cast<std::int16_t>(rpm);
    double degrees = 0.0;
    if (ScanDouble(temperature, degrees))
        point.temperature = degrees;
}
void SetTrackPointValues(std::string_view heartRate, std::string_view cadence, std::string_view temperature,
                         Waypoint& point)
{
    SetTrackPointValues(XmlTextToInt(heartRate, 0), XmlTextToInt(cadence, -1), temperature, point);
}

// The power from the text of an extensions element's first PowerInWatts child
// (as XmlTextToInt reads it, -1 for none).
void SetPower(int watts, Waypoint& point)
{
    if (watts >= 0 && watts <= 65535)
        point.power = static_cast<std::int16_t>(static_cast<std::uint16_t>(watts));
}
void SetPower(std::string_view power, Waypoint& point)
{
    SetPower(XmlTextToInt(power, -1), point);
}

// The "rrggbb" text of a gpx_style color as COLORREF.
bool ParseLineColour(std::string_view text, COLORREF& colour)
{
    if (text.size() != 6)
        return false;
    std::uint32_t rgb = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    colour = MakeColour(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb));
    return true;
}

template <std::size_t N>
const GpxNamedValue* FindRow(const std::array<GpxNamedValue, N>& table, std::string_view name)
{
    for (const auto& row : table) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

// Colour from the line element, else from the Garmin DisplayColor of the
// extension element with that local name.
bool ReadItemColour(const XmlNode& extensions, std::string_view garminExtension, COLORREF& colour)
{
    for (const XmlNode* child : extensions.children) {
        if (IsElement(child, "line") && ParseLineColour(ChildText(*child, "color"), colour))
            return true;
    }
    for (const XmlNode* child : extensions.children) {
        if (!IsLocalElement(child, garminExtension))
            continue;
        if (const GpxNamedValue* row = FindRow(GpxDisplayColors, ChildText(*child, "DisplayColor", true))) {
            colour = row->value;
            return true;
        }
    }
    return false;
}

const GarminSymbolTable& Symbols()
{
    static const GarminSymbolTable table;
    return table;
}

// The default namespace of GPX 1.0 or 1.1 (the dots match any character),
// in either quotes, with white space around '=' as XML allows.
const boost::regex& GpxNamespacePattern()
{
    static const boost::regex pattern("xmlns\\s*=\\s*(\"http://www.topografix.com/GPX/1/[01]\"|"
                                      "'http://www.topografix.com/GPX/1/[01]')",
                                      boost::regex::icase);
    return pattern;
}

} // namespace

// Converts element text to system text: references and CDATA decoded, then
// from UTF-8 or from the ANSI code page.
class FilterGPX::TextDecoder {
public:
    explicit TextDecoder(bool ansi) : ansi_(ansi) {}

    std::wstring operator()(std::string_view raw) const
    {
        if (ansi_) {
            // To UTF-8 first, so that references decode alongside the text.
            return Utf8ToWide(Codec.Decode(WideToUtf8(AnsiToWideString(raw))));
        }
        if (raw.find_first_of("&<") == std::string_view::npos)
            return Utf8ToWide(raw);
        return Utf8ToWide(Codec.Decode(raw));
    }

private:
    bool ansi_;
};

bool FilterGPX::Probe(const wchar_t* path)
{
    if (!path)
        return false;
    // One search for both versions stops at the declaration near the start.
    return ProbeXmlFile(path, GpxMaxFileSize, GpxNamespacePattern());
}

bool FilterGPX::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    std::wstring detail;
    const int error = ImportXmlFile(
        path, GpxMaxFileSize, *content,
        [](ProjectContent* into, const char* begin, const char* end, const XmlReadPosition& readTo) {
            return ParseGpx(into, begin, end, readTo);
        },
        &detail);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(detail));
        return false;
    }
    return true;
}

// A run of whole sibling elements, read into one small tree at a time. The
// tree is the document's shared node storage, so its memory is reused from
// run to run and from batch to batch: a batch's nodes are valid until the
// next parse of any batch.
class FilterGPX::Batch {
public:
    static constexpr std::size_t Limit = 128 * 1024;

    // An element that handle refuses is told to readTo (when there is one).
    Batch(XmlNode& tree, const XmlReadPosition& readTo) : tree_(tree), readTo_(readTo) {}

    void Add(const char* begin, const char* end)
    {
        if (!begin_)
            begin_ = begin;
        end_ = end;
    }
    bool IsFull() const { return begin_ && static_cast<std::size_t>(end_ - begin_) >= Limit; }

    // Parses the run and hands each of its elements, in order, to handle
    // (which answers false to stop). Empties the batch.
    template <class Handler>
    bool Flush(Handler&& handle)
    {
        if (!begin_)
            return true;
        const char* begin = begin_;
        const char* end = end_;
        begin_ = end_ = nullptr;
        return Parse(begin, end) && Hand(handle);
    }

    // Reads a run of text that should hold whole sibling nodes. False when
    // it does not parse as such; nothing is handed on then.
    bool Parse(const char* begin, const char* end)
    {
        XmlParseResult result;
        return Parse(begin, end, result);
    }
    bool Parse(const char* begin, const char* end, XmlParseResult& result)
    {
        return parseXmlTree(result, tree_, begin, end);
    }

    // Hands the elements of the last parsed run on.
    template <class Handler>
    bool Hand(Handler&& handle)
    {
        for (const XmlNode* child : tree_.children) {
            if (child->IsElement() && !handle(*child)) {
                if (readTo_)
                    readTo_(child->nameBegin);
                return false;
            }
        }
        return true;
    }

private:
    XmlNode& tree_;
    const XmlReadPosition& readTo_;
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
};

// What reading collects before it goes into the project.
struct FilterGPX::ReadState {
    Wpts waypoints;
    SmartArray<Route> routes;
    SmartArray<Track> tracks;
    bool metadataSeen = false;
    bool rootNameSeen = false;
    bool rootDescriptionSeen = false;
    bool extensionsSeen = false;
    std::wstring metadataName;
    std::wstring metadataDescription;
    std::wstring rootName;
    std::wstring rootDescription;
    bool waypointsHidden = false;
};

bool FilterGPX::ParseGpx(ProjectContent* content, const char* begin, const char* end)
{
    return ParseGpx(content, begin, end, XmlReadPosition());
}

bool FilterGPX::ParseGpx(ProjectContent* content, const char* begin, const char* end, const XmlReadPosition& readTo)
{
    if (!content || !begin || !end || end < begin)
        return false;
    // A document in UTF-16 is read in its UTF-8 form, whatever encoding its
    // declaration names.
    std::string utf8;
    const TextDecoder text(StartXmlDocument(begin, end, utf8));

    // The root is the first top-level gpx element; the whole document must
    // be well-formed all the same.
    ReadState state;
    XmlScanner scanner(begin, end);
    XmlNode nodes;
    bool rootSeen = false;
    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        if (event.kind == XmlScanner::Error)
            return false;
        if (event.kind == XmlScanner::Finished)
            break;
        if (event.kind != XmlScanner::StartTag || event.depth != 0 || rootSeen || event.name != "gpx")
            continue;
        rootSeen = true;
        std::string scratch;
        std::string_view version;
        if (!FindAttribute(event.attributes, "version", scratch, version) || (version != "1.1" && version != "1.0"))
            return false;
        if (!event.selfClosing && !ReadRootChildren(scanner, text, nodes, state, readTo))
            return false;
    }
    if (!rootSeen)
        return false;

    if (!state.metadataName.empty())
        content->name = std::move(state.metadataName);
    else if (!state.rootName.empty())
        content->name = std::move(state.rootName);
    if (!state.metadataDescription.empty())
        content->description = std::move(state.metadataDescription);
    else if (!state.rootDescription.empty())
        content->description = std::move(state.rootDescription);
    if (state.waypointsHidden)
        content->waypoints.visible = 0;
    content->waypoints.MoveAllFrom(state.waypoints);
    content->routes.MoveAllFrom(state.routes);
    content->tracks.MoveAllFrom(state.tracks);
    return true;
}

namespace {

void TellReadPosition(const XmlReadPosition& readTo, const char* position)
{
    if (readTo)
        readTo(position);
}

// Reads the children of the element just opened, up to its end tag. Small
// children are collected and handed to handle in batches; a child named
// streamed is read by readStreamed (given whether it is self-closing) as it
// comes, so long tracks and segments never become one tree.
template <class Batch, class Handle, class ReadStreamed>
bool ReadChildren(XmlScanner& scanner, Batch& batch, const Handle& handle, std::string_view streamed,
                  const ReadStreamed& readStreamed, const XmlReadPosition& readTo)
{
    for (;;) {
        const auto event = scanner.Next();
        switch (event.kind) {
        case XmlScanner::Error:
        case XmlScanner::Finished:
            return false;
        case XmlScanner::EndTag:
            return batch.Flush(handle);
        case XmlScanner::Text:
            if (!batch.Flush(handle))
                return false;
            break;
        case XmlScanner::StartTag:
            if (event.name == streamed) {
                if (!batch.Flush(handle) || !readStreamed(event.selfClosing))
                    return false;
            } else {
                const char* elementEnd = event.end;
                if (!event.selfClosing && !scanner.SkipElement(elementEnd))
                    return false;
                batch.Add(event.begin, elementEnd);
                if (batch.IsFull()) {
                    if (!batch.Flush(handle))
                        return false;
                    TellReadPosition(readTo, elementEnd);
                }
            }
            break;
        }
    }
}

} // namespace

bool FilterGPX::ReadRootChildren(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, ReadState& state,
                                 const XmlReadPosition& readTo)
{
    Batch batch(nodes, readTo);
    auto handle = [&](const XmlNode& element) { return ReadRootChild(element, text, state); };
    return ReadChildren(scanner, batch, handle, "trk", [&](bool selfClosing) {
        auto track = std::make_unique<Track>();
        if (!selfClosing && !ReadTrack(scanner, text, nodes, *track, readTo))
            return false;
        state.tracks.Append(std::move(track));
        return true;
    }, readTo);
}

bool FilterGPX::ReadRootChild(const XmlNode& element, const TextDecoder& text, ReadState& state)
{
    const std::string_view name = element.Name();
    if (name == "wpt") {
        auto point = std::make_unique<Waypoint>();
        if (!ReadPoint(element, text, *point, "wpt"))
            return false;
        state.waypoints.Append(std::move(point));
    } else if (name == "rte") {
        auto route = std::make_unique<Route>();
        if (!ReadRoute(element, text, *route))
            return false;
        state.routes.Append(std::move(route));
    } else if (name == "metadata") {
        if (!state.metadataSeen) {
            state.metadataSeen = true;
            ReadMetadata(element, text, state);
        }
    } else if (name == "name") {
        // GPX 1.0 keeps name and description directly below the root.
        if (!state.rootNameSeen) {
            state.rootNameSeen = true;
            if (const std::string_view value = TextOf(&element); !value.empty())
                state.rootName = text(value);
        }
    } else if (name == "desc") {
        if (!state.rootDescriptionSeen) {
            state.rootDescriptionSeen = true;
            if (const std::string_view value = TextOf(&element); !value.empty())
                state.rootDescription = text(value);
        }
    } else if (name == "extensions") {
        if (!state.extensionsSeen) {
            state.extensionsSeen = true;
            ReadProjectExtension(element, state);
        }
    }
    return true;
}

void FilterGPX::ReadMetadata(const XmlNode& metadata, const TextDecoder& text, ReadState& state)
{
    if (const std::string_view name = ChildText(metadata, "name"); !name.empty())
        state.metadataName = text(name);
    if (const std::string_view description = ChildText(metadata, "desc"); !description.empty())
        state.metadataDescription = text(description);
}

void FilterGPX::ReadProjectExtension(const XmlNode& extensions, ReadState& state)
{
    for (const XmlNode* child : extensions.children) {
        if (IsLocalElement(child, "ProjectExtension") && ChildText(*child, "WaypointsVisible", true) == "0")
            state.waypointsHidden = true;
    }
}

bool FilterGPX::ReadPoint(const XmlNode& element, const TextDecoder& text, Waypoint& point, const char* tag)
{
    const std::string_view kind(tag);
    const bool isWaypoint = kind == "wpt";
    const bool isTrackPoint = kind == "trkpt";

    if (!ReadPosition(element.AttributeText(), point.lat, point.lon))
        return false;

    // One pass over the children, taking the first of each name.
    const XmlNode* name = nullptr;
    const XmlNode* comment = nullptr;
    const XmlNode* description = nullptr;
    const XmlNode* elevation = nullptr;
    const XmlNode* time = nullptr;
    const XmlNode* symbol = nullptr;
    for (const XmlNode* child : element.children) {
        if (!child->IsElement())
            continue;
        const std::string_view childName = child->Name();
        if (childName == "ele") {
            if (!elevation)
                elevation = child;
        } else if (childName == "time") {
            if (!time)
                time = child;
        } else if (childName == "name") {
            if (!name)
                name = child;
        } else if (childName == "cmt") {
            if (!comment)
                comment = child;
        } else if (childName == "desc") {
            if (!description)
                description = child;
        } else if (childName == "sym") {
            if (!symbol)
                symbol = child;
        }
    }

    if (const std::string_view nameText = TextOf(name); !nameText.empty())
        point.name = text(nameText);
    // Track points keep no comment or symbol.
    if (!isTrackPoint) {
        std::string_view commentText = TextOf(comment);
        if (commentText.empty())
            commentText = TextOf(description);
        if (!commentText.empty())
            point.comment = text(commentText);
    }

    const std::string_view elevationText = TextOf(elevation);
    if (!elevationText.empty()) {
        if (!ScanDouble(elevationText, point.elevation))
            return false;
    } else {
        point.elevation = NoValue;
    }

    point.time = ParseIso8601Time(TextOf(time));

    if (!isTrackPoint) {
        if (const std::string_view symbolText = TextOf(symbol); !symbolText.empty())
            point.symbol = static_cast<std::int16_t>(Symbols().FindByName(symbolText));
    }

    if (isWaypoint)
        ReadWaypointExtensions(element, point);
    else if (isTrackPoint)
        ReadTrackPointExtensions(element, point);
    return true;
}

void FilterGPX::ReadWaypointExtensions(const XmlNode& element, Waypoint& point)
{
    for (const XmlNode* extensions : element.children) {
        if (!IsElement(extensions, "extensions"))
            continue;
        for (const XmlNode* child : extensions->children) {
            if (!IsLocalElement(child, "WaypointExtension"))
                continue;
            if (const GpxNamedValue* row = FindRow(GpxDisplayModes, ChildText(*child, "DisplayMode", true)))
                point.displayMode = static_cast<std::int16_t>(row->value);
        }
    }
}

void FilterGPX::ReadTrackPointExtensions(const XmlNode& element, Waypoint& point)
{
    // Each value comes from the first element of its local name; one pass
    // over the children finds them all.
    auto firstOf = [](const XmlNode*& found, const XmlNode* child) {
        if (!found)
            found = child;
    };
    for (const XmlNode* extensions : element.children) {
        if (!IsElement(extensions, "extensions"))
            continue;
        const XmlNode* power = nullptr;
        for (const XmlNode* child : extensions->children) {
            if (!child->IsElement())
                continue;
            const std::string_view name = XmlLocalName(child->Name());
            if (name == "PowerInWatts") {
                firstOf(power, child);
                continue;
            }
            if (name != "TrackPointExtension")
                continue;
            const XmlNode* heartRate = nullptr;
            const XmlNode* cadence = nullptr;
            const XmlNode* temperature = nullptr;
            for (const XmlNode* value : child->children) {
                if (!value->IsElement())
                    continue;
                const std::string_view valueName = XmlLocalName(value->Name());
                if (valueName == "hr")
                    firstOf(heartRate, value);
                else if (valueName == "cad")
                    firstOf(cadence, value);
                else if (valueName == "Temperature")
                    firstOf(temperature, value);
            }
            SetTrackPointValues(TextOf(heartRate), TextOf(cadence), TextOf(temperature), point);
        }
        SetPower(TextOf(power), point);
    }
}

bool FilterGPX::ReadRoute(const XmlNode& element, const TextDecoder& text, Route& route)
{
    if (const std::string_view name = ChildText(element, "name"); !name.empty())
        route.name = text(name);
    if (const std::string_view comment = ChildText(element, "cmt"); !comment.empty())
        route.comment = text(comment);
    ReadRouteExtensions(element, route);
    for (const XmlNode* child : element.children) {
        if (!IsElement(child, "rtept"))
            continue;
        auto point = std::make_unique<Waypoint>();
        if (!ReadPoint(*child, text, *point, "rtept"))
            return false;
        route.Append(std::move(point));
    }
    return true;
}

void FilterGPX::ReadRouteExtensions(const XmlNode& element, Route& route)
{
    const XmlNode* extensions = element.GetChild("extensions");
    if (!extensions)
        return;
    ReadItemColour(*extensions, "RouteExtension", route.colour);
    for (const XmlNode* child : extensions->children) {
        if (IsLocalElement(child, "RouteExtension") && ChildText(*child, "Visible", true) == "0")
            route.visible = 0;
    }
}

bool FilterGPX::ReadTrack(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, Track& track,
                          const XmlReadPosition& readTo)
{
    // The first name, cmt and extensions count, wherever they stand.
    bool nameSeen = false;
    bool commentSeen = false;
    bool extensionsSeen = false;
    Batch batch(nodes, readTo);
    auto handle = [&](const XmlNode& element) {
        const std::string_view name = element.Name();
        if (name == "name" && !nameSeen) {
            nameSeen = true;
            if (const std::string_view value = TextOf(&element); !value.empty())
                track.name = text(value);
        } else if (name == "cmt" && !commentSeen) {
            commentSeen = true;
            if (const std::string_view value = TextOf(&element); !value.empty())
                track.comment = text(value);
        } else if (name == "extensions" && !extensionsSeen) {
            extensionsSeen = true;
            ReadTrackExtensions(element, track);
        }
        return true;
    };
    return ReadChildren(scanner, batch, handle, "trkseg", [&](bool selfClosing) {
        auto segment = std::make_unique<TrkSeg>();
        if (!selfClosing && !ReadTrackSegment(scanner, text, nodes, *segment, readTo))
            return false;
        track.Append(std::move(segment));  // empty ones too
        return true;
    }, readTo);
}

void FilterGPX::ReadTrackExtensions(const XmlNode& extensions, Track& track)
{
    ReadItemColour(extensions, "TrackExtension", track.colour);
    for (const XmlNode* child : extensions.children) {
        if (!IsLocalElement(child, "TrackExtension"))
            continue;
        if (const GpxNamedValue* row = FindRow(GpxLineTypes, ChildText(*child, "LineType", true)))
            track.lineType = static_cast<std::int32_t>(row->value);
        if (ChildText(*child, "Visible", true) == "0")
            track.visible = 0;
    }
}

namespace {

// The end of a run of track points that starts at begin: past the first
// "</trkpt>" that reaches the batch limit, else past the last one before
// end; null when there is none.
const char* FindTrackPointRunEnd(const char* begin, const char* end, std::size_t limit)
{
    static constexpr std::string_view Close = "</trkpt>";
    if (static_cast<std::size_t>(end - begin) > limit) {
        if (const char* hit = XmlScanner::FindText(begin + (limit - Close.size()), end, Close))
            return hit + Close.size();
    }
    const char* last = XmlScanner::FindLastText(begin, end, Close);
    return last ? last + Close.size() : nullptr;
}


// Reading runs of track points in the form devices and programs write them,
// without a tree: a point of that form is read straight from the text. The
// form is narrow on purpose: whatever lies outside it (comments, CDATA,
// references in a name, attributes on a child, text between the elements,
// any child that has no plain text) sends the whole run to the tree reader,
// and so does a point the tree reader would refuse, so that each run is read
// exactly as the tree reader reads it, errors included.
class CommonPoints {
public:
    CommonPoints(const char* begin, const char* end) : p_(begin), end_(end) {}

    // Reads the run's points into points; false, with points in an
    // unknown state, when the run is not all white space and common points.
    bool Read(std::vector<std::unique_ptr<Waypoint>>& points)
    {
        for (;;) {
            SkipSpace();
            if (p_ == end_)
                return true;
            auto point = std::make_unique<Waypoint>();
            if (!shape_.known || !ReadLikeTheLast(*point)) {
                *point = Waypoint();
                if (!ReadAndLearn(*point))
                    return false;
            }
            points.push_back(std::move(point));
        }
    }

private:
    // The texts ReadPoint took each value from, and how often it set the
    // extension values: the views point into the text of the point.
    struct Roles {
        std::string_view lat;  // lat and lon only from the usual 'lat="..." lon="..."'
        std::string_view lon;
        std::string_view elevation;
        std::string_view time;
        std::string_view heartRate;
        std::string_view cadence;
        std::string_view temperature;
        std::string_view power;
        int trackPointExtensions = 0;  // calls of SetTrackPointValues
        int extensions = 0;            // calls of SetPower
    };

    // The text of the last point read, as the pieces between its values:
    // the points of a track are mostly written alike, so the next point is
    // compared with those pieces, and when it has exactly the same ones
    // (markup, names, white space), ReadPoint would take the same path
    // through it, and only its values need reading. Values are the two
    // position attributes and the text of each element that holds no
    // element; each of the point's values comes from the same slot as in
    // the last point.
    struct Shape {
        static constexpr std::size_t MaxSlots = 16;
        static constexpr int None = -1;
        bool known = false;
        std::size_t slots = 0;
        std::array<std::string_view, MaxSlots + 1> pieces;  // before each slot, and after the last
        std::array<bool, MaxSlots> attribute{};  // a position attribute (else element text)
        std::array<bool, MaxSlots> blank{};      // only white space in the last point: only that matches
        enum Kind : std::uint8_t { Text, Decimal, Integer };
        std::array<Kind, MaxSlots> kind{};       // how the value is read: lat, lon and elevation
                                                 // as decimals, hr, cad and power as integers
        int lat = None;
        int lon = None;
        int elevation = None;
        int time = None;
        int heartRate = None;
        int cadence = None;
        int temperature = None;
        int power = None;
        bool trackPointExtension = false;
        bool extensions = false;
    };

    // An attribute value of a shape holds none of these: they would change
    // how ReadPoint finds the tag's end or takes the position apart.
    static bool IsPlainAttributeChar(char c) { return c != '"' && c != '&' && c != '<' && c != '>'; }

    // Eight characters at a time: the bit 7 of each byte of the result is
    // set where the byte of chunk is c, exactly up to the first such byte
    // (little-endian: the first character is the lowest byte).
    static std::uint64_t BytesEqual(std::uint64_t chunk, char c)
    {
        constexpr std::uint64_t Ones = 0x0101010101010101;
        const std::uint64_t x = chunk ^ (Ones * static_cast<unsigned char>(c));
        return (x - Ones) & ~x & (Ones << 7);
    }
    static constexpr bool Little = std::endian::native == std::endian::little;

    // The '"' that ends an attribute value starting at p (end when none
    // does); null at a character no plain value holds.
    static const char* FindAttributeEnd(const char* p, const char* end)
    {
        if constexpr (Little) {
            for (; end - p >= 8; p += 8) {
                std::uint64_t chunk = 0;
                std::memcpy(&chunk, p, 8);
                const std::uint64_t found = BytesEqual(chunk, '"') | BytesEqual(chunk, '&') |
                                            BytesEqual(chunk, '<') | BytesEqual(chunk, '>');
                if (found != 0) {
                    p += std::countr_zero(found) / 8;
                    return *p == '"' ? p : nullptr;
                }
            }
        }
        for (; p < end && *p != '"'; ++p) {
            if (!IsPlainAttributeChar(*p))
                return nullptr;
        }
        return p;
    }

    // The first '<' from p on, or end.
    static const char* FindTagStart(const char* p, const char* end)
    {
        if constexpr (Little) {
            for (; end - p >= 8; p += 8) {
                std::uint64_t chunk = 0;
                std::memcpy(&chunk, p, 8);
                if (const std::uint64_t found = BytesEqual(chunk, '<'))
                    return p + std::countr_zero(found) / 8;
            }
        }
        while (p < end && *p != '<')
            ++p;
        return p;
    }

    bool ReadAndLearn(Waypoint& point)
    {
        const char* begin = p_;
        Roles roles;
        roles_ = &roles;
        const bool read = ReadPoint(point);
        roles_ = nullptr;
        if (read)
            Learn(begin, p_, roles);
        else
            shape_.known = false;
        return read;
    }

    // Takes the shape of the point text [begin, end) that ReadPoint has just
    // read with these roles; a point of an odd shape leaves none.
    void Learn(const char* begin, const char* end, const Roles& roles)
    {
        Shape& shape = shape_;
        shape.known = false;
        shape.slots = 0;
        if (!roles.lat.data() || !roles.lon.data() || roles.trackPointExtensions > 1 || roles.extensions > 1)
            return;
        const char* pieceBegin = begin;
        auto addSlot = [&](const char* first, const char* last, bool attribute) {
            if (shape.slots == Shape::MaxSlots)
                return false;
            bool blank = true;
            for (const char* c = first; c < last; ++c) {
                if (attribute ? !IsPlainAttributeChar(*c) : *c == '<')
                    return false;
                blank = blank && IsXmlSpace(*c);
            }
            shape.pieces[shape.slots] = std::string_view(pieceBegin, static_cast<std::size_t>(first - pieceBegin));
            shape.attribute[shape.slots] = attribute;
            shape.blank[shape.slots] = !attribute && blank;
            ++shape.slots;
            pieceBegin = last;
            return true;
        };
        const char* latEnd = roles.lat.data() + roles.lat.size();
        const char* lonEnd = roles.lon.data() + roles.lon.size();
        if (roles.lat.data() < begin || latEnd > roles.lon.data() || lonEnd > end ||
            !addSlot(roles.lat.data(), latEnd, true) || !addSlot(roles.lon.data(), lonEnd, true))
            return;
        // The children: the text of an element that holds no element is a slot.
        const char* p = XmlScanner::FindByte(lonEnd, end, '>');
        while (p < end) {
            const char* lt = XmlScanner::FindByte(p, end, '<');
            if (end - lt < 2)
                break;
            const char* gt = XmlScanner::FindByte(lt, end, '>');
            if (gt == end)
                return;
            if (lt[1] == '/') {
                p = gt + 1;
                continue;
            }
            const char* next = XmlScanner::FindByte(gt + 1, end, '<');
            if (end - next >= 2 && next[1] == '/') {
                if (!addSlot(gt + 1, next, false))
                    return;
                p = next;
            } else {
                p = gt + 1;
            }
        }
        shape.pieces[shape.slots] = std::string_view(pieceBegin, static_cast<std::size_t>(end - pieceBegin));

        // Each value's slot; a value that lies in none leaves no shape.
        bool placed = true;
        auto slotOf = [&](std::string_view value) {
            if (!value.data())
                return Shape::None;
            for (std::size_t i = 0; i < shape.slots; ++i) {
                const char* first = shape.pieces[i].data() + shape.pieces[i].size();
                const char* last = shape.pieces[i + 1].data();
                if (first <= value.data() && value.data() + value.size() <= last)
                    return static_cast<int>(i);
            }
            placed = false;
            return Shape::None;
        };
        shape.lat = slotOf(roles.lat);
        shape.lon = slotOf(roles.lon);
        shape.elevation = slotOf(roles.elevation);
        shape.time = slotOf(roles.time);
        shape.heartRate = slotOf(roles.heartRate);
        shape.cadence = slotOf(roles.cadence);
        shape.temperature = slotOf(roles.temperature);
        shape.power = slotOf(roles.power);
        shape.trackPointExtension = roles.trackPointExtensions == 1;
        shape.extensions = roles.extensions == 1;
        shape.known = placed && shape.lat == 0 && shape.lon == 1;
        shape.kind.fill(Shape::Text);
        for (const int slot : {shape.lat, shape.lon, shape.elevation}) {
            if (slot != Shape::None)
                shape.kind[static_cast<std::size_t>(slot)] = Shape::Decimal;
        }
        for (const int slot : {shape.heartRate, shape.cadence, shape.power}) {
            if (slot != Shape::None)
                shape.kind[static_cast<std::size_t>(slot)] = Shape::Integer;
        }
    }

    // Reads the point at the position when its text has the shape of the
    // last one, as ReadPoint would; false (the point in an unknown state,
    // the position unchanged) when it has not, or when a value does not read.
    bool ReadLikeTheLast(Waypoint& point)
    {
        const Shape& shape = shape_;
        const char* p = p_;
        const char* const end = end_;
        // Only the slots of the shape are set and read.
        struct Value {
            const char* first;
            std::size_t size;
        };
        Value values[Shape::MaxSlots];
        // The numbers read on the way: a plain number right before the end
        // of its value reads as ScanDouble (or XmlTextToInt) reads the value.
        double numbers[Shape::MaxSlots];
        int integers[Shape::MaxSlots];
        std::array<bool, Shape::MaxSlots> read{};
        for (std::size_t i = 0; i <= shape.slots; ++i) {
            const std::string_view piece = shape.pieces[i];
            if (static_cast<std::size_t>(end - p) < piece.size() || std::memcmp(p, piece.data(), piece.size()) != 0)
                return false;
            p += piece.size();
            if (i == shape.slots)
                break;
            const char* first = p;
            if (shape.kind[i] == Shape::Decimal && !shape.blank[i]) {
                const bool negative = p < end && *p == '-';
                const char* stop = ScanShortDecimalEnd(p + (negative ? 1 : 0), end, numbers[i]);
                if (stop && stop < end && *stop == (shape.attribute[i] ? '"' : '<')) {
                    if (negative)
                        numbers[i] = -numbers[i];
                    read[i] = true;
                    values[i] = {first, static_cast<std::size_t>(stop - first)};
                    p = stop;
                    continue;
                }
            } else if (shape.kind[i] == Shape::Integer && !shape.blank[i]) {
                // Up to nine digits: no int overflows.
                const char* stop = p;
                int integer = 0;
                while (stop < end && stop - p < 9 && *stop >= '0' && *stop <= '9')
                    integer = integer * 10 + (*stop++ - '0');
                if (stop != p && stop < end && *stop == '<') {
                    integers[i] = integer;
                    read[i] = true;
                    values[i] = {first, static_cast<std::size_t>(stop - first)};
                    p = stop;
                    continue;
                }
            }
            if (shape.attribute[i]) {
                p = FindAttributeEnd(p, end);
                if (!p)
                    return false;
                values[i] = {first, static_cast<std::size_t>(p - first)};
                continue;
            }
            // As Value takes it: without the white space around it.
            p = FindTagStart(p, end);
            const char* last = p;
            while (first < last && IsXmlSpace(*first))
                ++first;
            while (last > first && IsXmlSpace(last[-1]))
                --last;
            if (shape.blank[i] && first != last)
                return false;
            values[i] = {first, static_cast<std::size_t>(last - first)};
        }
        auto value = [&values](int slot) {
            if (slot == Shape::None)
                return std::string_view();
            const Value& taken = values[static_cast<std::size_t>(slot)];
            return std::string_view(taken.first, taken.size);
        };
        // As ScanDouble reads a value that is not empty.
        auto number = [&values, &numbers, &read](int slot, double& number) {
            const auto i = static_cast<std::size_t>(slot);
            if (read[i]) {
                number = numbers[i];
                return true;
            }
            return values[i].size != 0 && ScanDouble(std::string_view(values[i].first, values[i].size), number);
        };
        if (!number(1, point.lon) || !number(0, point.lat) || !IsWorldPosition(point.lat, point.lon))
            return false;
        // As XmlTextToInt reads the value; def for none.
        auto integer = [&](int slot, int def) {
            if (slot != Shape::None && read[static_cast<std::size_t>(slot)])
                return integers[static_cast<std::size_t>(slot)];
            return XmlTextToInt(value(slot), def);
        };
        if (shape.trackPointExtension)
            SetTrackPointValues(integer(shape.heartRate, 0), integer(shape.cadence, -1), value(shape.temperature),
                                point);
        if (shape.extensions)
            SetPower(integer(shape.power, -1), point);
        if (value(shape.elevation).empty())
            point.elevation = NoValue;
        else if (!number(shape.elevation, point.elevation))
            return false;
        point.time = ParseIso8601Time(value(shape.time), day_);
        p_ = p;
        return true;
    }

    // The characters of the names read here: 1 may start a name, 2 follow.
    static constexpr auto NameChars = [] {
        std::array<std::uint8_t, 256> table{};
        for (int c = 0; c < 256; ++c) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            const bool other = (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '.';
            table[static_cast<std::size_t>(c)] = letter ? 3 : other ? 2 : 0;
        }
        return table;
    }();
    static bool IsNameStart(char c) { return (NameChars[static_cast<unsigned char>(c)] & 1) != 0; }
    static bool IsNameChar(char c) { return NameChars[static_cast<unsigned char>(c)] != 0; }

    // XmlLocalName of a short name, without a library call.
    static std::string_view LocalName(std::string_view name)
    {
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] == ':')
                return name.substr(i + 1);
        }
        return name;
    }
    void SkipSpace()
    {
        const char* p = p_;  // kept in a register, not stored back each step
        while (p < end_ && IsXmlSpace(*p))
            ++p;
        p_ = p;
    }
    bool Take(std::string_view text)
    {
        if (!XmlScanner::StartsWith(p_, end_, text))
            return false;
        p_ += text.size();
        return true;
    }
    // "</name>" of the element just opened, after white space.
    bool Close(std::string_view name)
    {
        SkipSpace();
        if (end_ - p_ < static_cast<std::ptrdiff_t>(name.size() + 3) || p_[0] != '<' || p_[1] != '/' ||
            std::memcmp(p_ + 2, name.data(), name.size()) != 0 || p_[2 + name.size()] != '>')
            return false;
        p_ += name.size() + 3;
        return true;
    }
    // A start tag without attributes, "<name>", after white space.
    bool Open(std::string_view& name)
    {
        SkipSpace();
        if (end_ - p_ < 3 || p_[0] != '<' || !IsNameStart(p_[1]))
            return false;
        const char* first = p_ + 1;
        const char* last = first + 1;
        const char* const end = end_;
        while (last < end && IsNameChar(*last))
            ++last;
        if (last == end_ || *last != '>')
            return false;
        name = std::string_view(first, static_cast<std::size_t>(last - first));
        p_ = last + 1;
        return true;
    }
    // At an end tag after white space: true.
    bool AtEnd()
    {
        SkipSpace();
        return end_ - p_ >= 2 && p_[0] == '<' && p_[1] == '/';
    }
    // The text of the element opened as name and its end tag: the text the
    // tree reader gives, without the white space around it (empty for none).
    bool Value(std::string_view name, std::string_view& text)
    {
        SkipSpace();
        const char* first = p_;
        const char* lt = first;  // values are short: no library call
        const char* const end = end_;
        while (lt < end && *lt != '<')
            ++lt;
        const char* last = lt;
        while (last > first && IsXmlSpace(last[-1]))
            --last;
        p_ = lt;
        if (!Close(name))
            return false;
        text = std::string_view(first, static_cast<std::size_t>(last - first));
        return true;
    }

    bool ReadPoint(Waypoint& point)
    {
        static constexpr std::string_view Tag = "<trkpt";
        if (!Take(Tag) || p_ == end_ || !IsXmlSpace(*p_))
            return false;
        const char* gt = XmlScanner::FindByte(p_, end_, '>');
        if (gt == end_ || gt[-1] == '/')
            return false;
        SkipSpace();
        const std::string_view attributes(p_, static_cast<std::size_t>(gt - p_));
        p_ = gt + 1;
        if (!ReadCommonPosition(attributes, point.lat, point.lon, roles_))
            return false;

        bool elevationSeen = false;
        bool timeSeen = false;
        std::string_view elevation;
        std::string_view time;
        while (!AtEnd()) {
            std::string_view name;
            if (!Open(name))
                return false;
            if (name == "extensions") {
                if (!ReadExtensions(point))
                    return false;
                continue;
            }
            // A name is text to decode: left to the tree reader.
            if (name == "name")
                return false;
            std::string_view value;
            if (!Value(name, value))
                return false;
            if (name == "ele" && !elevationSeen) {
                elevationSeen = true;
                elevation = value;
            } else if (name == "time" && !timeSeen) {
                timeSeen = true;
                time = value;
            }
        }
        if (!Close("trkpt"))
            return false;
        if (roles_) {
            roles_->elevation = elevation;
            roles_->time = time;
        }
        if (elevation.empty())
            point.elevation = NoValue;
        else if (!ScanDouble(elevation, point.elevation))
            return false;
        point.time = ParseIso8601Time(time, day_);
        return true;
    }

    // ReadPosition, with the usual 'lat="..." lon="..."' taken apart in place.
    // The texts of the usual form go to roles (when given).
    static bool ReadCommonPosition(std::string_view attributes, double& lat, double& lon, Roles* roles)
    {
        static constexpr std::string_view Lat = "lat=\"";
        static constexpr std::string_view Lon = "\" lon=\"";
        if (attributes.size() < Lat.size() + Lon.size() + 1 || attributes.substr(0, Lat.size()) != Lat ||
            attributes.back() != '"')
            return ReadPosition(attributes, lat, lon);
        const std::size_t latEnd = attributes.find('"', Lat.size());
        if (attributes.compare(latEnd, Lon.size(), Lon) != 0)
            return ReadPosition(attributes, lat, lon);
        const std::size_t lonBegin = latEnd + Lon.size();
        const std::string_view latText = attributes.substr(Lat.size(), latEnd - Lat.size());
        const std::string_view lonText = attributes.substr(lonBegin, attributes.size() - 1 - lonBegin);
        if (lonText.find_first_of("\"&") != std::string_view::npos || latText.find('&') != std::string_view::npos)
            return ReadPosition(attributes, lat, lon);
        if (roles) {
            roles->lat = latText;
            roles->lon = lonText;
        }
        return !lonText.empty() && ScanDouble(lonText, lon) && !latText.empty() && ScanDouble(latText, lat) &&
               IsWorldPosition(lat, lon);
    }

    // The children of an extensions element and its end tag.
    bool ReadExtensions(Waypoint& point)
    {
        bool powerSeen = false;
        std::string_view power;
        while (!AtEnd()) {
            std::string_view name;
            if (!Open(name))
                return false;
            const std::string_view localName = LocalName(name);
            if (localName == "TrackPointExtension") {
                if (!ReadTrackPointExtension(name, point))
                    return false;
                continue;
            }
            std::string_view value;
            if (!Value(name, value))
                return false;
            if (localName == "PowerInWatts" && !powerSeen) {
                powerSeen = true;
                power = value;
            }
        }
        if (!Close("extensions"))
            return false;
        if (roles_) {
            ++roles_->extensions;
            roles_->power = power;
        }
        SetPower(power, point);
        return true;
    }

    bool ReadTrackPointExtension(std::string_view element, Waypoint& point)
    {
        bool heartRateSeen = false;
        bool cadenceSeen = false;
        bool temperatureSeen = false;
        std::string_view heartRate;
        std::string_view cadence;
        std::string_view temperature;
        while (!AtEnd()) {
            std::string_view name;
            std::string_view value;
            if (!Open(name) || !Value(name, value))
                return false;
            const std::string_view localName = LocalName(name);
            auto firstOf = [&value](bool& seen, std::string_view& text) {
                if (!seen) {
                    seen = true;
                    text = value;
                }
            };
            if (localName == "hr")
                firstOf(heartRateSeen, heartRate);
            else if (localName == "cad")
                firstOf(cadenceSeen, cadence);
            else if (localName == "Temperature")
                firstOf(temperatureSeen, temperature);
        }
        if (!Close(element))
            return false;
        if (roles_) {
            ++roles_->trackPointExtensions;
            roles_->heartRate = heartRate;
            roles_->cadence = cadence;
            roles_->temperature = temperature;
        }
        SetTrackPointValues(heartRate, cadence, temperature, point);
        return true;
    }

    const char* p_;
    const char* end_;
    Iso8601Day day_;
    Shape shape_;
    Roles* roles_ = nullptr;  // where ReadPoint tells its values' texts, when set
};

} // namespace

bool FilterGPX::ReadTrackSegment(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, TrkSeg& segment,
                                 const XmlReadPosition& readTo)
{
    Batch batch(nodes, readTo);
    auto handle = [&](const XmlNode& element) {
        if (element.Name() != "trkpt")
            return true;
        auto point = std::make_unique<Waypoint>();
        if (!ReadPoint(element, text, *point, "trkpt"))
            return false;
        // Track points keep no comment, symbol or display mode.
        point->comment.clear();
        point->symbol = -1;
        point->displayMode = -1;
        segment.Append(std::move(point));
        return true;
    };

    // Runs of points go to the tree reader directly. A run that parses ends
    // after whole sibling nodes: a cut inside a comment, a CDATA section, a
    // tag or a nested element would not parse, nor would text between the
    // points. A run that reaches past the segment's end tag fails there, and
    // what lies before that tag is read on its own. Whatever does not parse
    // is walked by the scanner below.
    static constexpr std::string_view SegmentEnd = "</trkseg>";
    static constexpr std::size_t NearEnd = 4096;
    std::vector<std::unique_ptr<Waypoint>> common;
    // A long segment's list of points is made large enough at its first
    // full run: the rest of the file at that run's bytes per point, and a
    // little more. A track
    // of a million points then gets its list once instead of in some twenty
    // steps, each a new block of fresh pages and a copy. A guess far above
    // what the segment held (more segments or other items follow) is given
    // back at the segment's end.
    bool guessed = false;
    auto keepGuessSmall = [&segment, &guessed] {
        if (guessed && segment.capacity() / 2 > segment.size())
            segment.shrink_to_fit();
    };
    for (;;) {
        const char* runBegin = scanner.GetPosition();
        // A short segment ends close by: its run stops there.
        const char* end = scanner.GetEnd();
        if (static_cast<std::size_t>(end - runBegin) > NearEnd) {
            if (const char* close = XmlScanner::FindText(runBegin, runBegin + NearEnd, SegmentEnd))
                end = close;
        }
        const char* runEnd = FindTrackPointRunEnd(runBegin, end, Batch::Limit);
        if (!runEnd)
            break;
        common.clear();
        if (CommonPoints(runBegin, runEnd).Read(common)) {
            if (segment.empty() && static_cast<std::size_t>(runEnd - runBegin) >= Batch::Limit && !common.empty()) {
                const double perPoint = static_cast<double>(runEnd - runBegin) / static_cast<double>(common.size());
                const double guess = static_cast<double>(scanner.GetEnd() - runBegin) / perPoint;
                segment.reserve(static_cast<std::size_t>(guess * 1.0625) + 16);  // a little over: no last doubling
                guessed = true;
            }
            for (auto& point : common)
                segment.Append(std::move(point));
            scanner.SetPosition(runEnd);
            TellReadPosition(readTo, runEnd);
            continue;
        }
        XmlParseResult result;
        if (!batch.Parse(runBegin, runEnd, result)) {
            const char* stop = result.position;
            if (result.error == XmlErrorMismatchedTag && stop && XmlScanner::StartsWith(stop, runEnd, SegmentEnd) &&
                batch.Parse(runBegin, stop)) {
                if (!batch.Hand(handle))
                    return false;
                scanner.SetPosition(stop);
            }
            break;
        }
        if (!batch.Hand(handle))
            return false;
        scanner.SetPosition(runEnd);
        TellReadPosition(readTo, runEnd);
    }

    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        switch (event.kind) {
        case XmlScanner::Error:
        case XmlScanner::Finished:
            return false;
        case XmlScanner::EndTag:  // of the segment
            if (!batch.Flush(handle))
                return false;
            keepGuessSmall();
            return true;
        case XmlScanner::Text:
            if (!batch.Flush(handle))
                return false;
            break;
        case XmlScanner::StartTag: {
            const char* elementEnd = event.end;
            if (!event.selfClosing && !scanner.SkipElement(elementEnd))
                return false;
            batch.Add(event.begin, elementEnd);
            if (batch.IsFull() && !batch.Flush(handle))
                return false;
            break;
        }
        }
    }
}
