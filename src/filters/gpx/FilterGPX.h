#pragma once

#include "filters/core/Filter.h"
#include "filters/core/LooksLikeXml.h"
#include "filters/core/XmlFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class Route;
class Track;
class TrkSeg;
class Waypoint;
class XmlIndent;
class XmlNode;
class XmlScanner;

// One row of the GPX name tables: a name as it stands in the file and its value.
struct GpxNamedValue {
    const char* name;
    std::uint32_t value;
};

// Garmin display colours by name, as COLORREF values; looked up by value from
// the first row, so 0 is always "Black".
extern const std::array<GpxNamedValue, 17> GpxDisplayColors;
// Waypoint display modes: "SymbolAndName" 0, "SymbolOnly" 1.
extern const std::array<GpxNamedValue, 2> GpxDisplayModes;
// Track line types: "Solid" 1, "Dot" 2.
extern const std::array<GpxNamedValue, 2> GpxLineTypes;

// The namespace of the system's own GPX extensions (prefix gpxkv).
inline constexpr const char* GpxOwnNamespace = "http://www.korvalinde.org/Korvalinde/xmlschemas/gpx/v1";

// The largest GPX file read: 1 GiB, some four million track points (a year
// of recording at a point every eight seconds); reading it takes about
// twice that in memory.
inline constexpr std::uint64_t GpxMaxFileSize = std::uint64_t{1} << 30;

// GPX 1.0 and 1.1 in, GPX 1.1 out: the system's native project format, with
// colours, line types, hidden items, display modes, heart rate, cadence, power
// and temperature in the gpx_style, Garmin and own extension elements.
class FilterGPX : public Filter {
public:
    explicit FilterGPX(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Reads the file (any failure to open or read it, anything but a
    // regular file and a file larger than GpxMaxFileSize: 2; any parse
    // failure: 4). Without a name in the file the project is named after the file.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Writes the project. The file is replaced only when the whole document
    // was written: a failure leaves a file that was there untouched (cannot
    // create: 2; failure while writing or replacing: 5). A point off the
    // globe, which the reader would refuse with the whole file, is not
    // written: 5, and the detail names the point (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // An XML file that declares the GPX 1.0 or 1.1 namespace as default namespace.
    bool Probe(const wchar_t* path) override;
    std::unique_ptr<Filter> Clone() const override;

    // Writes the project as a GPX 1.1 document with CR LF line ends, indented
    // two blanks per level from the indentation's level on. False as soon as
    // the stream fails. With offGlobe given, a point off the globe
    // (IsWorldPosition) ends the writing too: false, and the point is put
    // there; without it, positions are written as they are.
    static bool WriteGpx(const ProjectContent* content, std::ostream& out, XmlIndent& indent,
                         const Waypoint** offGlobe = nullptr);

    // Reads GPX text (UTF-16 when XmlUtf16ToUtf8 tells so, else UTF-8, or
    // Windows-1252 when the declaration names another encoding) and appends its items to the content; the name and
    // description are set when the text has them. False when the text does
    // not parse, has no gpx root of version 1.0 or 1.1, or holds a point
    // without a usable position (latitude -90 to 90, longitude -180 to 180
    // degrees) or with an elevation that is not a number.
    static bool ParseGpx(ProjectContent* content, const char* begin, const char* end);
    // The same, telling readTo (when set) how far it has read as it goes.
    static bool ParseGpx(ProjectContent* content, const char* begin, const char* end, const XmlReadPosition& readTo);

private:
    class Output;
    class TextDecoder;

    static bool WriteMetadata(Output& out, const ProjectContent& content);
    static bool WriteProjectExtension(Output& out, const ProjectContent& content);
    static bool WritePoint(Output& out, const Waypoint& point, const char* tag);
    static bool WriteCommonTrackPoint(Output& out, const Waypoint& point);
    static bool WriteWaypointExtensions(Output& out, const Waypoint& point);
    static bool WriteTrackPointExtensions(Output& out, const Waypoint& point);
    static bool WriteRoute(Output& out, const Route& route);
    static bool WriteRouteExtensions(Output& out, const Route& route);
    static bool WriteTrack(Output& out, const Track& track);
    static bool WriteTrackExtensions(Output& out, const Track& track);
    static bool WriteTrackSegment(Output& out, const TrkSeg& segment);

    class Batch;
    struct ReadState;

    // Reading walks the markup of the document and hands runs of sibling
    // elements in batches to the XML tree reader, so a large track never
    // becomes one large tree. Every batch of one document is read into the
    // same node storage (nodes), one after the other.
    static bool ReadRootChildren(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, ReadState& state,
                                 const XmlReadPosition& readTo);
    static bool ReadRootChild(const XmlNode& element, const TextDecoder& text, ReadState& state);
    static void ReadMetadata(const XmlNode& metadata, const TextDecoder& text, ReadState& state);
    static void ReadProjectExtension(const XmlNode& extensions, ReadState& state);
    static bool ReadRoute(const XmlNode& element, const TextDecoder& text, Route& route);
    static void ReadRouteExtensions(const XmlNode& element, Route& route);
    static bool ReadTrack(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, Track& track,
                          const XmlReadPosition& readTo);
    static void ReadTrackExtensions(const XmlNode& extensions, Track& track);
    static bool ReadTrackSegment(XmlScanner& scanner, const TextDecoder& text, XmlNode& nodes, TrkSeg& segment,
                                 const XmlReadPosition& readTo);
    static bool ReadPoint(const XmlNode& element, const TextDecoder& text, Waypoint& point, const char* tag);
    static void ReadWaypointExtensions(const XmlNode& element, Waypoint& point);
    static void ReadTrackPointExtensions(const XmlNode& element, Waypoint& point);
};
