/*
 * Builds course content as messages arrive, so their order matters: a file_id opens the gate, a
 * course message creates the track, and the records after it fill its segment. Laps and course
 * points become waypoints whose comments start with the current course name. The track and segment
 * are handed over at once and then reached through raw pointers, so the content must outlive the
 * reading.
 */
#include "fit/filter/FitCourseListener.h"

#include "fit/filter/FitFileTypes.h"
#include "fit/filter/FitNotes.h"
#include "fit/filter/FitPosition.h"
#include "geo/model/ProjectContent.h"

namespace {

bool Valid(const fit::Mesg& mesg, std::uint8_t num)
{
    return mesg.IsFieldValueValid(num);
}

} // namespace

FitCourseListener::FitCourseListener(ProjectContent* content, const FitClock* clock)
    : content_(content), clock_(clock ? clock : &ownClock_)
{
}

void FitCourseListener::OnMesg(fit::FileIdMesg& mesg)
{
    accepted_ = mesg.GetFieldUINT8Value(0) == FitFileCourse && content_ != nullptr;
}

void FitCourseListener::OnMesg(fit::CourseMesg& mesg)
{
    if (!accepted_)
        return;
    auto track = std::make_unique<Track>();
    auto segment = std::make_unique<TrkSeg>();
    // The raw pointer must be taken before the move, which empties the unique_ptr.
    segment_ = segment.get();
    track->Append(std::move(segment));
    track_ = track.get();
    content_->tracks.Append(std::move(track));
    lapCount_ = 0;
    courseName_ = mesg.HasField(5) ? FitWideText(mesg.GetFieldSTRINGValue(5)) : std::wstring();
    track_->name = courseName_;
    AppendFitCourseSport(track_->name, mesg);
}

void FitCourseListener::OnMesg(fit::RecordMesg& mesg)
{
    if (!accepted_ || !segment_)
        return;
    double lat = 0.0;
    double lon = 0.0;
    if (!SemicirclesToPosition(mesg.GetFieldSINT32Value(0), mesg.GetFieldSINT32Value(1), lat, lon))
        return;
    auto point = std::make_unique<Waypoint>();
    point->lat = lat;
    point->lon = lon;
    point->time = clock_->ToUnixTime(mesg.GetFieldUINT32Value(253));
    // Field 2 wins when both elevations are valid; without either, the elevation stays as Waypoint
    // sets it.
    if (Valid(mesg, 2))
        point->elevation = mesg.GetFieldFLOAT32Value(2);
    else if (Valid(mesg, 78))
        point->elevation = mesg.GetFieldFLOAT32Value(78);
    segment_->Append(std::move(point));
}

void FitCourseListener::OnMesg(fit::CoursePointMesg& mesg)
{
    if (!accepted_)
        return;
    std::unique_ptr<Waypoint> point = MakeFitCoursePointWaypoint(mesg, courseName_.c_str(), *clock_);
    if (point)
        content_->waypoints.Append(std::move(point));
}

void FitCourseListener::OnMesg(fit::LapMesg& mesg)
{
    if (!accepted_)
        return;
    std::unique_ptr<Waypoint> point = MakeFitLapWaypoint(mesg, lapCount_ + 1, courseName_.c_str(), *clock_);
    if (point)
        content_->waypoints.Append(std::move(point));
    // Laps without a usable position count too: if the first has none, the second is still named
    // "Lap 002".
    ++lapCount_;
}
