/*
 * Writes routes and tracks as courses, one Course element each. Export opens the target through
 * AtomicFile, looks for points off the globe, then lets WriteTcx write the frame; that calls
 * WriteCourse per item, which calls WritePosition per point. They share one stream and one
 * XmlIndent, so the level one method leaves is the level the next starts from. Write errors stay
 * set in the stream, which is why they are asked for at a few places only, and Commit comes last,
 * once the whole document has gone through.
 */
#include "filters/tcx/FilterTCX.h"

#include "filters/core/FilterTime.h"
#include "filters/core/PointOffGlobe.h"
#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "filters/core/WriteFailure.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <string>
#include <string_view>

namespace {

// Lines of the document: the indentation, the text, CR LF.
class Lines {
public:
    // Keeps references only, so several Lines over the same stream and indentation can be in use
    // at once; both must outlive it.
    Lines(std::ostream& out, XmlIndent& indent) : out_(out), indent_(indent) {}

    void SetLevel(unsigned level) { indent_.SetLevel(level); }
    unsigned GetLevel() const { return indent_.GetLevel(); }

    void Line(std::string_view text) { out_ << indent_ << text << "\r\n"; }
    // "<name>" on a line of its own, then one level deeper.
    void Open(std::string_view name)
    {
        out_ << indent_ << '<' << name << ">\r\n";
        indent_.SetLevel(indent_.GetLevel() + 1);
    }
    // One level back, then "</name>".
    void Close(std::string_view name)
    {
        // Needs a matching Open before it: the level is unsigned and would wrap below 0.
        indent_.SetLevel(indent_.GetLevel() - 1);
        out_ << indent_ << "</" << name << ">\r\n";
    }
    // A simple element on one line; the value is XML text already.
    void Simple(std::string_view name, std::string_view value)
    {
        out_ << indent_ << '<' << name << '>' << value << "</" << name << ">\r\n";
    }
    void Number(std::string_view name, double value, int decimals)
    {
        // The buffer is sized for six decimals, so callers must not ask for more. WriteFixed
        // returns the end of the digits; "12.5" gives a length of 4.
        char digits[MaxFixedLength(6)];
        Simple(name, std::string_view(digits, static_cast<std::size_t>(WriteFixed(digits, value, decimals) - digits)));
    }
    bool Good() const { return out_.good(); }

private:
    std::ostream& out_;
    XmlIndent& indent_;
};

} // namespace

FilterTCXCourse::FilterTCXCourse(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterTCXCourse::GetFileFilter() const
{
    return L"Training Center Course(*.tcx)|*.tcx|";
}

std::unique_ptr<Filter> FilterTCXCourse::Clone() const
{
    // A failed allocation gives an empty pointer instead of an exception.
    return std::unique_ptr<Filter>(new (std::nothrow) FilterTCXCourse(GetDeviceTraits()));
}

bool FilterTCXCourse::Import(const wchar_t*, ProjectContent*)
{
    SetLastError(FilterError::NotSupported);
    return false;
}

bool FilterTCXCourse::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    AtomicFile file;
    if (!file.Open(WideToPath(path))) {
        SetLastError(FilterError::OpenFailed, WriteFailureReason(file));
        return false;
    }
    // Checked after opening, so a path that cannot be created is reported first, even when a point
    // is off the globe too.
    if (const Waypoint* offGlobe = FindPointOffGlobe(*content, {.routes = true, .tracks = true})) {
        file.Discard();
        SetLastError(FilterError::WriteFailed, DescribePointOffGlobe(*content, *offGlobe));
        return false;
    }
    XmlIndent indent(0, 2);
    // Commit runs only when WriteTcx succeeded, so a partial document never replaces the target.
    if (!WriteTcx(content, file.Stream(), indent) || !file.Commit()) {
        file.Discard();
        SetLastError(FilterError::WriteFailed, WriteFailureReason(file));
        return false;
    }
    return true;
}

bool FilterTCXCourse::WriteTcx(const ProjectContent* content, std::ostream& out, XmlIndent& indent)
{
    if (!content)
        return false;
    Lines lines(out, indent);
    const unsigned base = indent.GetLevel();
    lines.Line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>");
    // The root carries attributes, which Open cannot write, so its level is set by hand here and
    // at its end tag.
    lines.Line(std::string("<TrainingCenterDatabase xmlns=\"") + TcxNamespace +
               "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + TcxNamespace +
               " http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd\">");
    lines.SetLevel(base + 1);
    lines.Line("<Folders/>");
    lines.Open("Courses");
    if (!lines.Good())
        return false;
    for (Route* route : content->routes) {
        if (!WriteCourse(out, indent, MetaItem::OfRoute(route)))
            return false;
    }
    for (Track* track : content->tracks) {
        if (!WriteCourse(out, indent, MetaItem::OfTrack(track)))
            return false;
    }
    lines.Close("Courses");
    lines.SetLevel(base);
    lines.Line("</TrainingCenterDatabase>");
    // Pushes out buffered text, so that a write error shows in the answer below.
    out.flush();
    return lines.Good();
}

bool FilterTCXCourse::WriteCourse(std::ostream& out, XmlIndent& indent, const MetaItem& item)
{
    const XmlTextCodec codec;
    Lines lines(out, indent);
    const unsigned level = indent.GetLevel();
    lines.Open("Course");
    std::wstring name;
    item.GetDisplayName(name);
    // Characters XML does not allow would make the document unreadable.
    lines.Simple("Name", codec.Encode(WideToUtf8(WithoutNonXmlChars(name))));

    WayStatistics statistics;
    const std::size_t rows = statistics.Build(item, GeodesyMethod::Ellipsoid, true, 5.0, 0.0);
    // An item without rows becomes a Course with only its Name, without Lap or Track.
    if (rows > 0) {
        statistics.ComputeList({WayQuantity::Distance, WayQuantity::Elevation});
        std::int64_t first = 0;
        std::int64_t last = 0;
        // A time of 0 means none. Times 0, 100, 0, 160 give first 100 and last 160, a lap of 60
        // seconds; a single timed point gives 0.
        for (const WayStatisticsRow& row : statistics.GetRows()) {
            if (row.point->time != 0) {
                if (first == 0)
                    first = row.point->time;
                last = row.point->time;
            }
        }
        if (first != 0) {
            lines.Open("Lap");
            lines.Number("TotalTimeSeconds", static_cast<double>(last - first), 0);
            // The distance in the last row is that of the whole way.
            lines.Number("DistanceMeters", statistics.GetValue(rows - 1, WayQuantity::Distance), 1);
            lines.Simple("Intensity", "Active");
            lines.Close("Lap");
        }
        lines.Open("Track");
        for (const WayStatisticsRow& row : statistics.GetRows()) {
            lines.Open("Trackpoint");
            lines.Simple("Time", FormatIso8601Time(row.point->time));
            WritePosition(out, indent, *row.point);
            const double elevation = row[WayQuantity::Elevation];
            // A point without a height gets no element, which ReadTrackpoint takes as no value;
            // text that is no number would make it refuse the file.
            if (HasValue(elevation))
                lines.Number("AltitudeMeters", elevation, 1);
            lines.Close("Trackpoint");
            // Stops early on a failed stream, which also covers WritePosition, whose answer is not
            // looked at above.
            if (!lines.Good())
                break;
        }
        lines.Close("Track");
    }
    lines.Close("Course");
    indent.SetLevel(level);
    return lines.Good();
}

bool FilterTCXCourse::WritePosition(std::ostream& out, XmlIndent& indent, const Waypoint& point)
{
    Lines lines(out, indent);
    lines.Open("Position");
    // Six decimals of a degree are steps of about 0.11 m in latitude.
    lines.Number("LatitudeDegrees", point.lat, 6);
    lines.Number("LongitudeDegrees", point.lon, 6);
    lines.Close("Position");
    return lines.Good();
}
