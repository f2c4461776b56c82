#include "filters/gpx/FilterGPX.h"

#include "devices/tables/GarminTables.h"
#include "filters/core/FilterTime.h"
#include "filters/core/XmlDocumentStart.h"
#include "filters/core/XmlFile.h"
#include "filters/gpx/CommonPoints.h"
#include "filters/gpx/GpxPointValues.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlScanner.h"
#include "geo/base/XmlUtf16.h"
#include "geo/base/XmlWriter.h"
#include "platform/memory/MemMapFile.h"
#include "platform/files/PathBytes.h"

#include <boost/regex.hpp>

#include <array>
#include <charconv>
#include <cstdint>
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
        value = DecodeGpxValue(raw, scratch);
    return found;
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

    if (!ReadGpxPosition(element.AttributeText(), point.lat, point.lon))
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
        if (!ScanGpxNumber(elevationText, point.elevation))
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
            SetGpxTrackPointValues(TextOf(heartRate), TextOf(cadence), TextOf(temperature), point);
        }
        SetGpxPower(TextOf(power), point);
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
