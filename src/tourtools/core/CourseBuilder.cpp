/*
 * Turns a route, track or track segment into a course that is either previewed or written as FIT,
 * GPX or TCX. CreateCourse first checks the fields and asks its questions, then copies the points
 * into a route of its own and changes that copy step by step: fewer points, shorter legs, new
 * times, elevations. The order matters, as each step works on the points the previous one left.
 * The small functions above it supply units, leg comments, export and messages, while dialogs go
 * through ICourseWizardUi.
 */
#include "tourtools/core/CourseBuilder.h"

#include "app/core/Cmd.h"
#include "app/core/CmdElevation.h"
#include "app/core/CmdSetTimestamps.h"
#include "app/docapi/ElevationSource.h"
#include "controls/core/FieldNumbers.h"
#include "filters/gpx/FilterGPX.h"
#include "filters/tcx/FilterTCX.h"
#include "fit/filter/FilterFITCourse.h"
#include "controls/core/FormatText.h"
#include "geo/calc/AsciiTransliteration.h"
#include "geo/calc/Densify.h"
#include "geo/calc/LengthUnits.h"
#include "geo/calc/SpeedUnits.h"
#include "geo/calc/WayThinning.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaIterator.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <ctime>
#include <memory>

namespace {

const wchar_t* const InvalidValue = L"Invalid value in '%s'.";
const wchar_t* const MustBeGreater0 = L"'%s' must be greater 0.";

// Ends the wait cursor on every way out of the run.
class WaitCursor {
public:
    explicit WaitCursor(ICourseWizardUi& ui) : m_ui(ui) { m_ui.BeginWait(); }
    ~WaitCursor() { m_ui.EndWait(); }
    // A copy would call EndWait a second time for one BeginWait.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    ICourseWizardUi& m_ui;
};

// Control characters such as a tab count too, not just those above 0x7F.
bool HasCharactersOutsideAscii(const std::wstring& text)
{
    for (const wchar_t c : text)
        if (c < 0x20 || c > 0x7F)
            return true;
    return false;
}

// A unit outside the table counts as metres. UnitAbbreviation falls back to "m" for the same
// values, so number and label stay in step; change both together.
double UnitMetres(int unit)
{
    if (unit < 0 || static_cast<std::size_t>(unit) >= LengthUnitCount)
        return 1.0;
    return LengthUnitTable[unit].metres;
}

const wchar_t* UnitAbbreviation(int unit)
{
    if (unit < 0 || static_cast<std::size_t>(unit) >= LengthUnitCount)
        return L"m";
    return LengthUnitTable[unit].abbreviation;
}

// The points of the segment-limited course, named for display: no name, the
// leg from the previous point in the unit, " (*)" on legs over the limit,
// and the elevation where there is one.
void AnnotateLegs(Wpts& points, double limitMetres, int unit, GeodesyMethod method)
{
    const double metres = UnitMetres(unit);
    const Waypoint* previous = nullptr;
    for (Waypoint* point : points) {
        // The first point has no leg and shows 0.0, so a positive limit does not mark it.
        double leg = 0.0;
        if (previous != nullptr)
            leg = GeoDistance(previous->lon, previous->lat, point->lon, point->lat, method);
        // Only the shown figure is converted; the limit is compared in metres. With the metre
        // fallback and a limit of 25, a leg of 30 metres gives "dist:30.0m (*)".
        std::wstring comment = FormatText(L"dist:%.1lf%ls", leg / metres, UnitAbbreviation(unit));
        if (leg > limitMetres)
            comment += L" (*)";
        if (point->HasElevation())
            comment += FormatText(L", alt:%.1lfm", point->elevation);
        point->name = L"";
        point->comment = comment;
        previous = point;
    }
}

bool WriteCourse(CourseOutput output, const std::wstring& path, ProjectContent& content)
{
    switch (output) {
    case CourseOutput::Fit:
        return FilterFITCourse().Export(path.c_str(), &content);
    case CourseOutput::Gpx:
        return FilterGPX().Export(path.c_str(), &content);
    case CourseOutput::Tcx:
        return FilterTCXCourse().Export(path.c_str(), &content);
    }
    // Reached only by a value outside the enumeration, which then counts as a failed write.
    return false;
}

const wchar_t* WriteFailure(CourseOutput output)
{
    switch (output) {
    case CourseOutput::Fit:
        return L"Unable to write FIT file.";
    case CourseOutput::Gpx:
        return L"Unable to write GPX file.";
    case CourseOutput::Tcx:
        return L"Unable to write TCX file.";
    }
    return L"";
}

} // namespace

// Default labels, which a window may override. CreateCourse itself uses the one for the course
// name; the other fields are passed on by value to ReportField.
std::wstring ICourseWizardUi::FieldLabel(CourseField field)
{
    switch (field) {
    case CourseField::CourseName:
        return L"Course Name";
    case CourseField::MaxTrackpoints:
        return L"Max Trackpoints";
    case CourseField::MaxSegmentLength:
        return L"Max Segment Length";
    case CourseField::AverageSpeed:
        return L"Average Speed";
    }
    return {};
}

std::wstring CourseFileFilter(CourseOutput output)
{
    switch (output) {
    case CourseOutput::Fit:
        return L"Flexible and Interoperable Data Transfer(*.fit)|*.fit|";
    case CourseOutput::Gpx:
        return L"GPS Exchange Format(*.gpx)|*.gpx|";
    case CourseOutput::Tcx:
        return L"Training Center Course(*.tcx)|*.tcx|";
    }
    return {};
}

// These keys name stored settings: changing one would lose the folder remembered under it. The TCX
// key has no number and also serves as the fallback.
const wchar_t* CourseFolderKey(CourseOutput output)
{
    switch (output) {
    case CourseOutput::Fit:
        return L"CourseWizardSaveDir1";
    case CourseOutput::Gpx:
        return L"CourseWizardSaveDir2";
    case CourseOutput::Tcx:
        return L"CourseWizardSaveDir";
    }
    return L"CourseWizardSaveDir";
}

// The export near the end is the only step that writes the course, and item is only read, so an
// earlier return leaves both file and source as they were. Stopped can still come after the save
// prompt, from the segment, timing and limit checks.
CourseResult CreateCourse(const MetaItem& item, const CourseFields& fields, bool preview, CourseOutput output,
                          const CourseEnvironment& environment, ICourseWizardUi& ui, std::size_t* pointsWritten)
{
    // Cleared first so that each early return, and a preview too, reports 0; the real count is set
    // only after a successful write.
    if (pointsWritten != nullptr)
        *pointsWritten = 0;
    const GeodesyMethod method = environment.method;

    // The kind of item comes before any field.
    if (item.kind != MetaItemKind::Route && item.kind != MetaItemKind::Track &&
        item.kind != MetaItemKind::TrackSegment) {
        std::wstring name;
        item.GetDisplayName(name);
        ui.ShowError(FormatText(L"Unable to convert '%ls' - wrong item type.", name.c_str()));
        return CourseResult::Stopped;
    }

    const std::wstring& courseName = fields.courseName;
    if (HasCharactersOutsideAscii(courseName)) {
        std::wstring ascii;
        TransliterateToAscii(ascii, courseName, false);
        const CourseAnswer answer = ui.AskYesNoCancel(
            FormatText(L"'%ls' contains special characters that may cause problems.\nChange name to '%ls' ?",
                         ui.FieldLabel(CourseField::CourseName).c_str(), ascii.c_str()));
        // Yes puts the new name into the window and ends this run, so the user starts again with
        // it. No goes on with the name as typed.
        if (answer == CourseAnswer::Yes) {
            ui.SetCourseName(ascii);
            return CourseResult::Stopped;
        }
        if (answer == CourseAnswer::Cancel)
            return CourseResult::Stopped;
    }

    const bool pointLimitOn = fields.maxTrackpointsEnabled != 0;
    long maxPoints = 0;
    // The text is read only when the limit is on, so an unreadable number in a switched-off field
    // does not stop the run.
    if (pointLimitOn) {
        if (!ReadWholeLong(maxPoints, fields.maxTrackpoints)) {
            ui.ReportField(InvalidValue, CourseField::MaxTrackpoints);
            return CourseResult::Stopped;
        }
        if (maxPoints < 2) {
            ui.ReportField(L"'%s' must be greater 1.", CourseField::MaxTrackpoints);
            return CourseResult::Stopped;
        }
    }

    const bool segmentLimitOn = fields.maxSegmentLengthEnabled != 0;
    double segmentLimit = 0.0;
    if (segmentLimitOn) {
        if (!ReadWholeDouble(segmentLimit, fields.maxSegmentLength)) {
            ui.ReportField(InvalidValue, CourseField::MaxSegmentLength);
            return CourseResult::Stopped;
        }
        if (segmentLimit <= 0.0) {
            ui.ReportField(MustBeGreater0, CourseField::MaxSegmentLength);
            return CourseResult::Stopped;
        }
    }
    // Stays 0 when the limit is off; both later uses are guarded by segmentLimitOn.
    const double limitMetres = segmentLimit * UnitMetres(fields.segmentLengthUnit);

    const bool timed = HasTimeEverywhere(item);
    bool newTimes = false;
    // Decides once for the whole course whether times are set anew. 0 refuses incomplete times, 1
    // asks before replacing complete ones, where No keeps them, and the remaining values set times
    // only if some are missing.
    switch (fields.averageSpeedEnabled) {
    case 0:
        if (!timed) {
            ui.ReportField(L"The course timing is incomplete, please enable '%s' to fix it.",
                           CourseField::AverageSpeed);
            return CourseResult::Stopped;
        }
        break;
    case 1:
        if (timed) {
            const CourseAnswer answer =
                ui.AskYesNoCancel(L"The course timing is already complete, want to override anyway?");
            if (answer == CourseAnswer::Cancel)
                return CourseResult::Stopped;
            newTimes = answer == CourseAnswer::Yes;
        } else {
            newTimes = true;
        }
        break;
    default:
        newTimes = !timed;
        break;
    }
    double speed = 0.0;
    // The speed matters only for new times, so its text is not checked when the existing ones are
    // kept.
    if (newTimes) {
        if (!ReadSpeedText(speed, fields.averageSpeed, fields.speedUnit)) {
            ui.ReportField(InvalidValue, CourseField::AverageSpeed);
            return CourseResult::Stopped;
        }
        // Written as a negation so that a NaN is refused as well.
        if (!(speed > 0.0)) {
            ui.ReportField(MustBeGreater0, CourseField::AverageSpeed);
            return CourseResult::Stopped;
        }
    }

    IElevationProvider* const provider = environment.elevations;
    const bool sourceAvailable = provider != nullptr && provider->HasElevationSource(true);
    bool obtainElevations = false;
    // Without a source, 1 refuses the run while 2 quietly goes on without elevations.
    // obtainElevations therefore implies a provider, which is dereferenced further down.
    if (fields.updateElevationEnabled == 1) {
        if (!sourceAvailable) {
            ui.ShowError(L"There is no local elevation database found.\nUpdating the elevation data is not possible.");
            return CourseResult::Stopped;
        }
        obtainElevations = true;
    } else if (fields.updateElevationEnabled == 2) {
        obtainElevations = sourceAvailable && !HasElevationEverywhere(item);
    }

    std::wstring path;
    // Asked after the field checks, so that nobody picks a file for input that is then refused,
    // and before the wait cursor starts.
    if (!preview) {
        path = ui.PromptSavePath(output, courseName);
        if (path.empty())
            return CourseResult::Stopped;
    }

    WaitCursor wait(ui);
    // The route outlives the commands that run on it.
    Route route;
    // Declared after the route because locals are destroyed in reverse order: the commands go
    // first, while the route they refer to still exists.
    std::vector<std::unique_ptr<Cmd>> commands;
    route.reserve(item.CountPoints());
    // The walk can also meet items that carry no point; those are skipped. Copying the points
    // keeps the later steps away from the source item.
    for (MetaItemIterator walk(item); walk.Next();) {
        if (const Waypoint* point = walk.GetItem().GetPoint())
            route.Append(std::make_unique<Waypoint>(*point));
    }
    // Refers to the route by address, so the commands below see the points as thinned and
    // densified.
    const MetaItem working = MetaItem::OfRoute(&route);

    if (pointLimitOn) {
        // These are the route's own points, so the kept ones must be copied before DeleteAll. If
        // nothing is dropped, the route stays untouched.
        const std::vector<Waypoint*> points(route.begin(), route.end());
        const std::vector<std::size_t> kept = ThinWayToCount(points, static_cast<std::uint64_t>(maxPoints));
        if (kept.size() < points.size()) {
            Route thinned;
            thinned.reserve(kept.size());
            for (const std::size_t i : kept)
                thinned.Append(std::make_unique<Waypoint>(*points[i]));
            route.DeleteAll();
            route.MoveAllFrom(thinned);
        }
    }

    bool segmentWarning = false;
    if (segmentLimitOn) {
        const std::uint64_t limit = pointLimitOn ? static_cast<std::uint64_t>(maxPoints) : AllPoints;
        // Comes after thinning, which could otherwise remove the inserted points and lengthen the
        // legs again. The result is the number of points the segment limit calls for, which may
        // exceed the allowed number.
        const std::uint64_t needed = DensifyWithinLimit(route, route, limitMetres, method, limit);
        // A length so short that the course would need more points than
        // any file can take: nothing was inserted, and writing the course
        // as it stands would break the limit the user set.
        if (needed == AllPoints && route.size() > 1) {
            ui.ReportField(InvalidValue, CourseField::MaxSegmentLength);
            return CourseResult::Stopped;
        }
        // With a limit of 2000, a need of 2600 raises the warning and a need of exactly 2000 does
        // not.
        segmentWarning = pointLimitOn && needed > limit;
    }

    if (newTimes) {
        const std::int64_t start =
            environment.startTime != 0 ? environment.startTime : static_cast<std::int64_t>(std::time(nullptr));
        // Runs after the insertions so that the new points get times too.
        commands.push_back(std::make_unique<CmdSetTimestamps>(EmptyCmdName(), nullptr, start, speed, working));
        if (!commands.back()->Do()) {
            ui.ShowError(L"Unable to calculate timing.");
            return CourseResult::Stopped;
        }
    }

    // Asked before the elevations are fetched, so a Cancel saves that work. The warning implies
    // that the point limit is on, so maxPoints holds the user's number.
    if (segmentWarning &&
        !ui.AskOkCancel(FormatText(
            L"The maximum segment length will be exceeded.\nDue to the trackpoint limit of %li no more points could "
            L"be inserted in order to shorten the remaining segments.\n\nPress 'OK' to accept and continue or "
            L"'Cancel' to stop processing.",
            maxPoints)))
        return CourseResult::Stopped;

    if (obtainElevations) {
        // The whole route is handed over, even if only one point lacked an elevation, and it
        // includes the inserted points.
        commands.push_back(std::make_unique<CmdObtainElevation>(EmptyCmdName(), nullptr, *provider, working,
                                                                IndexSet::FromRange(0, route.size())));
        commands.back()->Do();
        ui.AfterElevations();
        // The result of Do is not used; this check decides instead. Smoothing runs only when no
        // point is left without an elevation.
        if (HasElevationEverywhere(working)) {
            commands.push_back(
                std::make_unique<CmdSmoothElevation>(EmptyCmdName(), nullptr, working, environment.smoothRadius));
            commands.back()->Do();
        }
    }

    if (preview) {
        // Without a segment limit there is nothing to mark, and the points keep their own names
        // and comments.
        if (segmentLimitOn)
            AnnotateLegs(route, limitMetres, fields.segmentLengthUnit, method);
        ui.ShowPreview(route);
        return CourseResult::Previewed;
    }

    ProjectContent content;
    auto track = std::make_unique<Track>();
    track->name = courseName;
    auto segment = std::make_unique<TrkSeg>();
    // Empties the route into the segment. The count must be taken before the segment is itself
    // moved into the track, which leaves the pointer null.
    segment->MoveAllFrom(route);
    const std::size_t count = segment->size();
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));
    if (!WriteCourse(output, path, content)) {
        ui.ShowError(WriteFailure(output));
        return CourseResult::WriteFailed;
    }
    if (pointsWritten != nullptr)
        *pointsWritten = count;
    return CourseResult::Saved;
}
