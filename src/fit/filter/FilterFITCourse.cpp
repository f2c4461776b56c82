/*
 * Turns routes and tracks into FIT courses, encoded into a memory stream that reaches the disk
 * only after the encoder has closed it. Export opens the target, refuses points off the globe,
 * writes the file id and passes the encoder on, way by way, to WriteFitCourseWay. That function
 * sends course, lap, start event, records and stop event in this order; as the lap precedes the
 * records, its totals come from statistics computed beforehand. Times and climbs that do not fit
 * their fields are left out of the message.
 */
#include "fit/filter/FilterFITCourse.h"

#include <cmath>
#include <ctime>
#include <sstream>

#include "fit/encode/FitEncode.h"
#include "fit/filter/FilterFIT.h"
#include "fit/filter/FitPosition.h"
#include "fit/mesg/FitCourseMesg.h"
#include "fit/mesg/FitEventMesg.h"
#include "fit/mesg/FitFileIdMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitRecordMesg.h"
#include "geo/calc/WayStatistics.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "filters/core/PointOffGlobe.h"
#include "filters/core/WriteFailure.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

namespace {

// Seconds from 1970 to 1989-12-31 00:00:00 UTC, where FIT time starts.
constexpr std::int64_t FitEpoch = 631065600;

// Gives UTF-16 for wide text. A character above 0xFFFF becomes a surrogate pair: 0x1F600 less
// 0x10000 is 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00. Units that are
// surrogates already pass through unchanged, and values above 0x10FFFF are dropped.
std::u16string Narrow16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto v = static_cast<char32_t>(c);
        if (v >= 0x10000 && v <= 0x10FFFF) {
            out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else if (v < 0x10000) {
            out += static_cast<char16_t>(v);
        }
    }
    return out;
}

// The magnitude of a lap's ascent or descent in whole metres, as its 16-bit
// field holds it; false for a sum beyond 65,534 m (0xFFFF marks no value),
// which the field leaves out rather than wrapped.
bool ToTotalMetres(double value, std::uint16_t& metres)
{
    // Rounds before the sign is removed, so a descent may come in negative: -12.4 becomes -12,
    // then 12.
    const double rounded = std::fabs(std::floor(value + 0.5));
    // Negated so that NaN, which fails every comparison, is refused as well and does not reach the
    // cast.
    if (!(rounded <= 65534.0))
        return false;
    metres = static_cast<std::uint16_t>(rounded);
    return true;
}

} // namespace

bool UnixToFitTime(std::int64_t seconds, std::uint32_t& fitTime)
{
    const std::int64_t fit = seconds - FitEpoch;
    // 0xFFFFFFFF itself is refused because it marks an invalid value in a FIT 32-bit time; the
    // largest time accepted is one second less. On failure fitTime keeps what the caller put
    // there.
    if (fit < 0 || fit >= 0xFFFFFFFF)
        return false;
    fitTime = static_cast<std::uint32_t>(fit);
    return true;
}

FilterFITCourse::FilterFITCourse(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

bool FilterFITCourse::Import(const wchar_t*, ProjectContent*)
{
    SetLastError(FilterError::NotSupported);
    return false;
}

std::wstring FilterFITCourse::GetFileFilter() const
{
    return FitFileFilter;
}

std::unique_ptr<Filter> FilterFITCourse::Clone() const
{
    auto copy = std::make_unique<FilterFITCourse>(GetDeviceTraits());
    // The hook is no constructor argument, so a clone would lose it without this copy.
    copy->beforeSave = beforeSave;
    return copy;
}

bool FilterFITCourse::Export(const wchar_t* path, ProjectContent* content)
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
    // A position off the globe would be written as the invalid position or
    // as one the reader refuses; either way the reader passes over its record.
    if (const Waypoint* offGlobe = FindPointOffGlobe(*content, {.routes = true, .tracks = true})) {
        file.Discard();
        SetLastError(FilterError::WriteFailed, DescribePointOffGlobe(*content, *offGlobe));
        return false;
    }
    // Readable as well as writable, because Encode::Close reads the bytes back for the CRC and
    // rewrites the header.
    std::stringstream memory(std::ios::in | std::ios::out | std::ios::binary);
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(memory);
    fit::FileIdMesg fileId;
    fileId.SetType(6);
    fileId.SetManufacturer(1);
    fileId.SetProduct(20119);
    std::uint32_t now = 0;
    // With a system clock outside the FIT range the file id goes out without a creation time; the
    // export does not fail for it.
    if (UnixToFitTime(static_cast<std::int64_t>(std::time(nullptr)), now))
        fileId.SetTimeCreated(now);
    encode.Write(fileId);
    WriteFitCourseWays(encode, *content);
    // The bytes may be taken only after Close: until then the header says data size 0 and the CRC
    // is missing.
    if (!encode.Close()) {
        SetLastError(FilterError::WriteFailed);
        return false;
    }
    std::string bytes = memory.str();
    if (beforeSave && !beforeSave(bytes)) {
        SetLastError(FilterError::WriteFailed);
        return false;
    }
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is tested first, so a short write is not committed over the file that was there.
    if (!file.Stream() || !file.Commit()) {
        file.Discard();
        SetLastError(FilterError::WriteFailed, WriteFailureReason(file));
        return false;
    }
    return true;
}

void WriteFitCourseWays(fit::Encode& encode, ProjectContent& content)
{
    for (Route* route : content.routes)
        WriteFitCourseWay(encode, MetaItem::OfRoute(route));
    for (Track* track : content.tracks)
        WriteFitCourseWay(encode, MetaItem::OfTrack(track));
}

void WriteFitCourseWay(fit::Encode& encode, const MetaItem& way)
{
    WayStatistics stats;
    // Zero rows end the function before anything is written, which also makes rows.back() below
    // valid.
    if (stats.Build(way, GeodesyMethod::Ellipsoid, true, 5.0, 0.0) == 0)
        return;
    stats.ComputeList({WayQuantity::Distance, WayQuantity::Ascent, WayQuantity::Descent, WayQuantity::Elevation});
    const auto& rows = stats.GetRows();

    fit::CourseMesg course;
    std::wstring name;
    way.GetDisplayName(name);
    course.SetName(Narrow16(name));
    course.SetSport(0);
    course.SetCapabilities(3);
    encode.Write(course);

    // First and last time among the times a FIT file can hold.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool timed = false;
    // First and last follow the order of the points, not the size of their times. Points without a
    // time, or with one that FIT cannot hold, are skipped, so the two may come from inner points
    // of the way.
    for (const WayStatisticsRow& row : rows) {
        std::uint32_t t = 0;
        if (row.point && row.point->HasTime() && UnixToFitTime(row.point->time, t)) {
            if (!timed)
                first = t;
            last = t;
            timed = true;
        }
    }
    // Distance, ascent and descent run up along the way, so the last row holds the totals for the
    // lap.
    const WayStatisticsRow& end = rows.back();
    const double distance = HasValue(end[WayQuantity::Distance]) ? end[WayQuantity::Distance] : 0.0;

    fit::LapMesg lap;
    // Only a positive duration gives a timer time and a speed: equal times
    // would divide by zero, times running backwards wrap.
    if (timed && last > first) {
        // A way of 1,000 m in 200 s gets a timer time of 200 and an average speed of 5 m/s.
        const double seconds = static_cast<double>(last - first);
        lap.SetTotalTimerTime(static_cast<float>(seconds));
        lap.SetAvgSpeed(static_cast<float>(distance / seconds));
    }
    lap.SetTotalDistance(static_cast<float>(distance));
    std::uint16_t metres = 0;
    // A climb without a value or too large for its field is omitted, and metres is read only after
    // a conversion that succeeded, so the ascent cannot slip into the descent.
    if (HasValue(end[WayQuantity::Ascent]) && ToTotalMetres(end[WayQuantity::Ascent], metres))
        lap.SetTotalAscent(metres);
    if (HasValue(end[WayQuantity::Descent]) && ToTotalMetres(end[WayQuantity::Descent], metres))
        lap.SetTotalDescent(metres);
    encode.Write(lap);

    fit::EventMesg start;
    start.SetEvent(0);
    start.SetEventType(0);
    if (timed)
        start.SetTimestamp(first);
    encode.Write(start);

    fit::RecordMesg record;
    for (const WayStatisticsRow& row : rows) {
        // One message serves all points. Without the reset, a point lacking a time or an elevation
        // would be written with that of the point before it.
        record.ResetToIndex(fit::RecordMesg::ProfileIndex);  // keeps the field storage
        record.SetPositionLat(DegreesToSemicircles(row.point->lat));
        record.SetPositionLong(DegreesToSemicircles(row.point->lon));
        std::uint32_t t = 0;
        if (row.point->HasTime() && UnixToFitTime(row.point->time, t))
            record.SetTimestamp(t);
        // A missing distance is written as 0, whereas a missing elevation leaves its field out.
        record.SetDistance(static_cast<float>(HasValue(row[WayQuantity::Distance]) ? row[WayQuantity::Distance] : 0.0));
        if (HasValue(row[WayQuantity::Elevation]))
            record.SetAltitude(static_cast<float>(row[WayQuantity::Elevation]));
        encode.Write(record);
    }

    fit::EventMesg stop;
    stop.SetEvent(0);
    stop.SetEventType(4);
    // Without a usable time both events are still written, only without a timestamp.
    if (timed)
        stop.SetTimestamp(last);
    encode.Write(stop);
}
