#pragma once

#include "filters/core/Filter.h"
#include "filters/core/XmlFile.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class MetaItem;
class Waypoint;
class XmlIndent;

// The namespace of Training Center XML version 2.
inline constexpr const char* TcxNamespace = "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";

// The largest TCX file read: 1 GiB, as for GPX.
inline constexpr std::uint64_t TcxMaxFileSize = std::uint64_t{1} << 30;

// Training Center XML version 2 in: activities (also those of a multisport
// session) and courses become tracks, the laps of an activity its segments
// and "Lap nnn" waypoints at their starts carrying the lap's duration and
// distance, the course points waypoints. Reads only.
class FilterTCX : public Filter {
public:
    explicit FilterTCX(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Reads the file into the emptied content (any failure to open or read
    // it, anything but a regular file and a file larger than TcxMaxFileSize:
    // 2; any parse failure: 4). Without an author name in the file the
    // project is named after the file.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Not supported: 6.
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // An XML file that declares the version 2 namespace as default namespace.
    bool Probe(const wchar_t* path) override;
    bool CanExport() const override { return false; }
    std::unique_ptr<Filter> Clone() const override;

    // Reads TCX text (UTF-16 when it starts so, else UTF-8, or Windows-1252
    // when the declaration names another encoding) and appends its items to
    // the content; the name is set from the author's name. Order: the tracks
    // of the activities, of the multisport session, of the courses; the lap
    // waypoints in activity and lap order, then the course points, with
    // their heights. False when the text is not well-formed, has no
    // TrainingCenterDatabase root of a namespace with "/v2", or holds a
    // positioned track point or a course point whose latitude or longitude
    // is missing, no number or outside the world, or a positioned track
    // point whose altitude is no number (a course point's leaves it
    // without a height).
    static bool ParseTcx(ProjectContent* content, const char* begin, const char* end);
    // The same, telling readTo (when set) how far it has read as it goes.
    static bool ParseTcx(ProjectContent* content, const char* begin, const char* end, const XmlReadPosition& readTo);
};

// Routes and tracks as Training Center XML version 2 courses: the form in
// which training devices take a course to follow. Writes only.
class FilterTCXCourse : public Filter {
public:
    explicit FilterTCXCourse(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Not supported: 6.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Writes one course per route, then per track. The file is replaced
    // only when the whole document was written: a failure leaves a file
    // that was there untouched (cannot create: 2; failure while writing or
    // replacing: 5). A route or track point off the globe, which the reader
    // would refuse with the whole file, is not written: 5, and the detail
    // names the point (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    bool Probe(const wchar_t*) override { return false; }
    bool CanImport() const override { return false; }
    std::unique_ptr<Filter> Clone() const override;

    // The document with CR LF line ends, indented two blanks per level from
    // the indentation's level on. Each answers whether the stream is still
    // good; WriteTcx stops at the first course that fails.
    static bool WriteTcx(const ProjectContent* content, std::ostream& out, XmlIndent& indent);
    // One Course element of a route or track: its name, a lap with the
    // duration and ellipsoid length when any point has a time, and its points.
    static bool WriteCourse(std::ostream& out, XmlIndent& indent, const MetaItem& item);
    // The Position element of the point.
    static bool WritePosition(std::ostream& out, XmlIndent& indent, const Waypoint& point);
};
