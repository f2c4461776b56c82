#pragma once

#include <memory>
#include <string>

#include "fit/filter/FitClock.h"
#include "fit/mesg/FitCourseMesg.h"
#include "fit/mesg/FitCoursePointMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitSessionMesg.h"

class Waypoint;

// A FIT text (UTF-16 from the decoder) as the system's text.
std::wstring FitWideText(const std::u16string& text);

// The notes the FIT import attaches to what it creates, and the waypoints of
// laps and course points. A line is written only when its field is present
// and valid; lines begin with a line feed, distance and duration notes only
// when the text before them is not empty. Numbers are written without the
// user's locale. Times are read by the file's clock; a time that is none
// (a device time without correlation, see FitClock) writes no line and
// gives a waypoint no time.

// The lines of a lap, appended to text.
void AppendFitLapDescription(std::wstring& text, const fit::LapMesg& lap, const FitClock& clock = FitClock());
// The lines of a session, appended to text.
void AppendFitSessionDescription(std::wstring& text, const fit::SessionMesg& session,
                                 const FitClock& clock = FitClock());
// The type and distance lines of a course point, appended to text.
void AppendFitCoursePointNote(std::wstring& text, const fit::CoursePointMesg& point);

std::wstring FitLapDescription(const fit::LapMesg& lap, const FitClock& clock = FitClock());
std::wstring FitSessionDescription(const fit::SessionMesg& session, const FitClock& clock = FitClock());
std::wstring FitCoursePointNote(const fit::CoursePointMesg& point);

// "Lap 001" for lap 1 at the lap's end position, its comment the prefix
// (may be null) followed by the lap description, its time the lap's
// timestamp. Null without a valid end position.
std::unique_ptr<Waypoint> MakeFitLapWaypoint(const fit::LapMesg& lap, long number, const wchar_t* prefix,
                                             const FitClock& clock = FitClock());

// The course point by its name at its position, its comment the prefix
// followed by the course point note, its time the point's timestamp. Null
// without a valid position.
std::unique_ptr<Waypoint> MakeFitCoursePointWaypoint(const fit::CoursePointMesg& point, const wchar_t* prefix,
                                                     const FitClock& clock = FitClock());

// A blank and the sub-sport word when the sub-sport is 1-254, else a blank
// and the sport word when the sport is 1-254, else nothing.
void AppendFitCourseSport(std::wstring& text, const fit::CourseMesg& course);
void AppendFitSessionSport(std::wstring& text, const fit::SessionMesg& session);
