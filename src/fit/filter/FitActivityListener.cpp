/*
 * Builds tracks and lap waypoints from the messages of an activity, taken in file order. Records
 * add points to segment_, a timer stop moves the segment into track_, and a session moves the
 * track into the project with its name, description and devices. Laps arrive before the session
 * that dates them, so they wait in pendingLaps_ for its start time. The file id must come first,
 * since it opens the gate accepted_, and Finish must follow the last message to save points that
 * no session claimed.
 */
#include "fit/filter/FitActivityListener.h"

#include <cmath>
#include <cstdio>

#include "filters/core/FilterTime.h"
#include "fit/filter/FitFileTypes.h"
#include "fit/filter/FitNotes.h"
#include "fit/filter/FitPosition.h"
#include "fit/filter/FitValueTexts.h"
#include "geo/base/Geodesy.h"
#include "geo/model/IndexSet.h"
#include "geo/model/ProjectContent.h"
#include "platform/memory/HugePageAllocator.h"
#include "platform/memory/ReusedBlocks.h"

namespace {

// The latitude that marks a point whose longitude holds a distance.
constexpr double IndoorMarker = 1e25;
// The record's fractional_cadence (52 is cadence256).
constexpr std::uint8_t FractionalCadence = 53;

// A segment past this many points is a long one: its array of points then
// takes room for LongSegmentRoom at once, a block on huge pages, instead of
// growing through blocks of small pages (each faulted in 4 KB at a time and
// copied again at the next step). Only the part filled is ever touched.
constexpr std::size_t LongSegmentPoints = ReusedBlocks::MinBytes / sizeof(Waypoint*);
constexpr std::size_t LongSegmentRoom = HugePageAllocator<Waypoint*>::MinimumBytes / sizeof(Waypoint*);
// The reserve is made when a segment holds LongSegmentPoints, so it must ask for more than that to
// have an effect.
static_assert(LongSegmentRoom > LongSegmentPoints);

bool Valid(const fit::Mesg& mesg, std::uint8_t num)
{
    return mesg.IsFieldValueValid(num);
}

// The names of the device_info fields by their place in the profile.
constexpr const wchar_t* DeviceFieldNames[] = {
    L"timestamp", L"device_index", L"device_type", L"manufacturer", L"serial_number", L"product",
    L"software_version", L"hardware_version", L"cum_operating_time", L"battery_voltage",
    L"battery_status", L"sensor_position", L"descriptor", L"ant_transmission_type",
    L"ant_device_number", L"ant_network", L"source_type", L"product_name",
};

// The order of the lines of a device.
constexpr int DeviceLineOrder[] = {17, 2, 4, 9, 10, 8, 3, 5, 6, 7, 11, 12, 13, 14, 15, 16};

std::wstring Printed(const char* format, double value)
{
    // Room for the longest "%f": a double has up to 309 digits before the point, plus sign, point
    // and six decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    // The C library writes a comma under some locales; the notes never do.
    std::wstring text;
    for (const char* p = buffer; *p; ++p)
        text += *p == ',' ? L'.' : static_cast<wchar_t>(*p);
    return text;
}

std::wstring Unsigned(unsigned long long value)
{
    return std::to_wstring(value);
}

// The text of a device_info field by its field number, with the row it
// belongs to; row -1 for fields without one.
int DeviceText(const fit::DeviceInfoMesg& mesg, const fit::Field& field, const FitClock& clock, std::wstring& text)
{
    // The row is an index into DeviceFieldNames, not the field number: field 27 gives row 17,
    // product_name, which DeviceLineOrder puts first. Rows 0 and 1 are not in that order, so the
    // timestamp and the index are stored but get no line of their own.
    switch (field.GetNum()) {
    case 253:
        text = clock.TimeText(mesg.GetFieldUINT32Value(253));
        return 0;
    case 0:
        text = Unsigned(mesg.GetFieldUINT8Value(0));
        return 1;
    case 1:
        text = FitAntDeviceTypeText(mesg.GetFieldUINT8Value(1));
        return 2;
    case 2:
        text = FitManufacturerText(mesg.GetFieldUINT16Value(2));
        return 3;
    case 3: {
        std::uint32_t n = mesg.GetFieldUINT32ZValue(3);
        // An invalid serial number is shown as 0, not left out.
        if (n == 0xFFFFFFFF || !field.IsValueValid(0))
            n = 0;
        char buffer[64];
        // Decimal, hexadecimal, then the low 20 bits alone: 1048577 prints as "1048577 (0x00100001
        // 1)".
        std::snprintf(buffer, sizeof buffer, "%u (0x%08x %u)", n, n, n & 0xFFFFFu);
        text.assign(buffer, buffer + std::char_traits<char>::length(buffer));
        return 4;
    }
    case 4:
        text = FitGarminProductText(mesg.GetFieldUINT16Value(4));
        return 5;
    case 5:
        text = Printed("%f", mesg.GetFieldFLOAT32Value(5));
        return 6;
    case 6:
        text = Printed("%f", mesg.GetFieldUINT8Value(6));
        return 7;
    case 7:
        text = Unsigned(mesg.GetFieldUINT32Value(7)) + L"s";
        return 8;
    case 10:
        text = Printed("%.2f", mesg.GetFieldFLOAT32Value(10)) + L"V";
        return 9;
    case 11:
        text = FitBatteryStatusText(mesg.GetFieldUINT8Value(11));
        return 10;
    case 18:
        text = Unsigned(mesg.GetFieldUINT8Value(18));
        return 11;
    case 19:
        text = FitWideText(mesg.GetFieldSTRINGValue(19));
        return 12;
    case 20:
        text = Unsigned(mesg.GetFieldUINT8ZValue(20));
        return 13;
    case 21:
        text = Unsigned(mesg.GetFieldUINT16ZValue(21));
        return 14;
    case 22:
        text = Unsigned(mesg.GetFieldUINT8Value(22));
        return 15;
    case 25:
        text = FitSourceTypeText(mesg.GetFieldUINT8Value(25));
        return 16;
    case 27:
        text = FitWideText(mesg.GetFieldSTRINGValue(27));
        return 17;
    default:
        return -1;
    }
}

} // namespace

FitActivityListener::FitActivityListener(ProjectContent* content, bool indoorSupport, const FitClock* clock)
    : content_(content), clock_(clock ? clock : &ownClock_), track_(std::make_unique<Track>()),
      segment_(std::make_unique<TrkSeg>()), indoorSupport_(indoorSupport)
{
}

FitActivityListener::~FitActivityListener() = default;

void FitActivityListener::OnMesg(fit::FileIdMesg& mesg)
{
    // A null content keeps the gate shut, which is why the handlers behind it use content_ without
    // a test. Each file id sets the gate anew, so one of another type shuts it again.
    accepted_ = mesg.GetFieldUINT8Value(0) == FitFileActivity && content_ != nullptr;
}

void FitActivityListener::OnMesg(fit::ActivityMesg& mesg)
{
    if (!accepted_)
        return;
    // An absent, invalid or uncorrelated time leaves the project's name alone.
    if (!Valid(mesg, 253))
        return;
    const std::wstring text = clock_->TimeText(mesg.GetFieldUINT32Value(253));
    if (!text.empty())
        content_->name = text;
}

void FitActivityListener::OnMesg(fit::RecordMesg& mesg)
{
    if (!accepted_)
        return;
    auto point = std::make_unique<Waypoint>();
    // A record without a usable position counts only indoors, by its distance.
    if (!SemicirclesToPosition(mesg.GetFieldSINT32Value(0), mesg.GetFieldSINT32Value(1), point->lat, point->lon)) {
        if (!indoorSupport_ || !Valid(mesg, 5))
            return;
        // The point borrows its coordinates: the marker goes into the latitude and the distance in
        // metres into the longitude, until PlaceIndoorSegment turns them into a position or
        // removes the point.
        point->lat = IndoorMarker;
        point->lon = mesg.GetFieldFLOAT32Value(5);
    }
    point->time = clock_->ToUnixTime(mesg.GetFieldUINT32Value(253));
    // Field 2 is preferred; 78, the enhanced altitude, is read only when 2 has no valid value.
    if (Valid(mesg, 2))
        point->elevation = mesg.GetFieldFLOAT32Value(2);
    else if (Valid(mesg, 78))
        point->elevation = mesg.GetFieldFLOAT32Value(78);
    if (Valid(mesg, 3))
        point->heartRate = mesg.GetFieldUINT8Value(3);
    if (Valid(mesg, 4))
        point->cadence = mesg.GetFieldUINT8Value(4);
    else if (Valid(mesg, FractionalCadence))
        point->cadence = static_cast<std::int16_t>(std::floor(mesg.GetFieldFLOAT32Value(FractionalCadence) + 0.5));
    if (Valid(mesg, 7))
        point->power = static_cast<std::int16_t>(mesg.GetFieldUINT16Value(7));
    if (Valid(mesg, 13))
        point->temperature = mesg.GetFieldSINT8Value(13);
    // Points are added one at a time, so the size equals this count just once per segment and the
    // large block is asked for once.
    if (segment_->size() == LongSegmentPoints)
        segment_->reserve(LongSegmentRoom);
    segment_->Append(std::move(point));
}

void FitActivityListener::OnMesg(fit::EventMesg& mesg)
{
    if (!accepted_)
        return;
    const std::uint8_t type = mesg.GetFieldUINT8Value(1);
    // Event 0 is the timer, and types 1 and 4 are its stop and stop-all. A start needs no
    // handling, because the next record falls into the fresh segment anyway.
    if (mesg.GetFieldUINT8Value(0) == 0 && (type == 1 || type == 4))
        StartNewSegment();
}

void FitActivityListener::StartNewSegment()
{
    // Repeated stops, or a stop followed directly by the session, would otherwise leave empty
    // segments in the track.
    if (segment_->empty())
        return;
    if (indoorSupport_)
        PlaceIndoorSegment(*segment_);
    // Without indoor support no marked point was taken; with it a segment of
    // marked points only was placed, and mixed ones lost their marked points.
    if (segment_->empty())
        return;
    track_->Append(std::move(segment_));
    // The move left segment_ null, and the next record uses it without a test.
    segment_ = std::make_unique<TrkSeg>();
}

void FitActivityListener::PlaceIndoorSegment(TrkSeg& segment)
{
    IndexSet marked;
    for (std::size_t i = 0; i < segment.size(); ++i)
        if (segment[i]->lat == IndoorMarker)
            marked.insert(static_cast<IndexSet::Index>(i));
    if (marked.empty())
        return;
    // With no real position at all, the points are laid out along the equator, each at its
    // distance due east of 0, 0: 1,000 m gives a longitude of about 0.009 degrees. The distance
    // must be read before the longitude replaces it, and the new latitude removes the marker.
    if (marked.size() == segment.size()) {
        for (Waypoint* point : segment) {
            double lon = 0;
            double lat = 0;
            GeoDestination(0.0, 0.0, point->lon, 90.0, lon, lat, GeodesyMethod::Ellipsoid);
            point->lon = lon;
            point->lat = lat;
        }
    } else {
        // Among real positions a marked point would lie at an absurd place, so it goes and its
        // distance is lost.
        segment.RemoveIndices(marked);
    }
}

// Time of the first timed point in track order, not the smallest time; 0 means that no point has
// one.
std::int64_t FitActivityListener::FirstPointTime() const
{
    for (const TrkSeg* segment : *track_)
        for (const Waypoint* point : *segment)
            if (point->HasTime())
                return point->time;
    return 0;
}

void FitActivityListener::OnMesg(fit::SessionMesg& mesg)
{
    if (!accepted_)
        return;
    // Points recorded since the last stop belong to this session, so they must enter the track
    // before it is handed over.
    StartNewSegment();
    // The project owns the track after the append; this pointer is kept to name and describe it
    // below.
    Track* track = track_.get();
    content_->tracks.Append(std::move(track_));
    track_ = std::make_unique<Track>();

    // A session without a start time is named by its first timed point.
    std::wstring t;
    if (Valid(mesg, 2))
        t = clock_->TimeText(mesg.GetFieldUINT32Value(2));
    // The search runs through all points, but t is filled once, so the first timed point wins.
    if (t.empty()) {
        for (const TrkSeg* segment : *track)
            for (const Waypoint* point : *segment)
                if (t.empty() && point->HasTime()) {
                    const std::string s = FormatIso8601Time(point->time);
                    t.assign(s.begin(), s.end());
                }
    }
    track->name = t;
    // The sport is added to the name only; t stays the bare time that the laps get below.
    AppendFitSessionSport(track->name, mesg);
    track->comment = FitSessionDescription(mesg, *clock_);
    const std::wstring devices = BuildDeviceNote();
    if (!devices.empty()) {
        if (!track->comment.empty())
            track->comment += L'\n';
        track->comment += devices;
        // Each device note goes to one session: texts gathered from here on belong to the next.
        deviceTexts_.clear();
    }
    // The start time becomes the first line of each waiting lap's comment, with a line break added
    // unless the comment is empty or already begins with one. The pointers do not own the
    // waypoints, so these must stay in the project until the session arrives.
    for (Waypoint* lap : pendingLaps_) {
        if (!lap->comment.empty() && lap->comment[0] != L'\n')
            lap->comment.insert(0, L"\n");
        lap->comment.insert(0, t);
    }
    pendingLaps_.clear();
    if (!track->comment.empty() && track->comment[0] == L'\n')
        track->comment.erase(0, 1);
    // Lap numbers start again at 1 in the next session.
    lapCount_ = 0;
}

void FitActivityListener::OnMesg(fit::LapMesg& mesg)
{
    if (!accepted_)
        return;
    std::unique_ptr<Waypoint> point = MakeFitLapWaypoint(mesg, lapCount_ + 1, nullptr, *clock_);
    if (point) {
        pendingLaps_.push_back(point.get());
        content_->waypoints.Append(std::move(point));
    }
    // A lap that gave no waypoint is counted too, so the numbers of later laps still match their
    // place in the session.
    ++lapCount_;
}

void FitActivityListener::OnMesg(fit::DeviceInfoMesg& mesg)
{
    // Not gated by accepted_, since the texts reach the project only through a session, which is.
    // A device without a valid index is skipped, having no key to be stored under.
    if (!Valid(mesg, 0))
        return;
    // Messages about one device are merged: a later one replaces the rows of the fields it carries
    // and leaves the others standing.
    auto& texts = deviceTexts_[mesg.GetFieldUINT8Value(0)];
    for (const fit::Field& field : mesg.GetFields()) {
        std::wstring text;
        const int row = DeviceText(mesg, field, *clock_, text);
        if (row >= 0)
            texts[row] = std::move(text);
    }
}

std::wstring FitActivityListener::BuildDeviceNote() const
{
    std::wstring note;
    for (const auto& [index, texts] : deviceTexts_) {
        note += L"Device " + Unsigned(index) + L":\n";
        for (int row : DeviceLineOrder) {
            auto it = texts.find(row);
            // Empty texts get no line, but the heading stays even when no line follows it.
            if (it == texts.end() || it->second.empty())
                continue;
            note += L"  ";
            note += DeviceFieldNames[row];
            note += L": ";
            note += it->second;
            note += L'\n';
        }
    }
    return note;
}

void FitActivityListener::Finish()
{
    // Points taken before the gate was shut by a later file id are still saved; only with nothing
    // gathered is there nothing to do.
    if (!accepted_ && track_->empty() && segment_->empty())
        return;
    const bool wasAccepted = accepted_;
    accepted_ = true;
    StartNewSegment();
    accepted_ = wasAccepted;
    // The usual end of a file whose last session took every point.
    if (track_->empty())
        return;
    // No session describes this track, so it is named by its first timed point alone, without
    // sport, comment or devices, and keeps its default name if no point has a time. Laps still
    // waiting keep their comments without a start time.
    const std::int64_t first = FirstPointTime();
    if (first != 0) {
        const std::string s = FormatIso8601Time(first);
        track_->name.assign(s.begin(), s.end());
    }
    content_->tracks.Append(std::move(track_));
    track_ = std::make_unique<Track>();
}
