#pragma once

#include "geo/base/Geodesy.h"

#include <cstddef>
#include <cstdint>
#include <string>

class IElevationProvider;
class MetaItem;
class Wpts;

// The course wizard's work: one route, track or track segment becomes a FIT,
// GPX or TCX course file holding one track of one segment. It works on a
// private copy of the points; the commands it uses run on that copy, with
// no document view, and never reach an undo history.

enum class CourseOutput { Fit = 0, Gpx = 1, Tcx = 2 };

// The fields that control the run, as typed; the defaults are the wizard's.
struct CourseFields {
    std::wstring courseName;
    int maxTrackpointsEnabled = 0;
    std::wstring maxTrackpoints = L"2000";
    int maxSegmentLengthEnabled = 1;
    std::wstring maxSegmentLength = L"25";
    int segmentLengthUnit = 1; // row of LengthUnitTable
    int averageSpeedEnabled = 2; // 0 keep times, 1 always set them, 2 set them where missing
    std::wstring averageSpeed = L"00:06:00";
    int speedUnit = 3; // row of SpeedUnitTable
    int updateElevationEnabled = 2; // 0 never, 1 always, 2 where missing
};

// The fields a message names.
enum class CourseField { CourseName, MaxTrackpoints, MaxSegmentLength, AverageSpeed };

enum class CourseAnswer { Yes, No, Cancel };

// What the run asks of its window.
class ICourseWizardUi {
public:
    virtual ~ICourseWizardUi() = default;
    // The field's label as its window shows it ("Max Trackpoints").
    virtual std::wstring FieldLabel(CourseField field);
    // A refusal, captioned "Error".
    virtual void ShowError(const std::wstring& text) = 0;
    // A field's refusal: the format's "%s" is the field's label.
    virtual void ReportField(const wchar_t* format, CourseField field) = 0;
    // Questions, captioned "Warning".
    virtual CourseAnswer AskYesNoCancel(const std::wstring& text) = 0;
    virtual bool AskOkCancel(const std::wstring& text) = 0;
    // The file to write; empty when the prompt was cancelled.
    virtual std::wstring PromptSavePath(CourseOutput output, const std::wstring& courseName) = 0;
    // The course name field takes the transliterated name.
    virtual void SetCourseName(const std::wstring& name) = 0;
    // The processed points, "Course Preview".
    virtual void ShowPreview(const Wpts& points) = 0;
    // The elevation sources are done (their progress window may have taken
    // the activation).
    virtual void AfterElevations() {}
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

struct CourseEnvironment {
    GeodesyMethod method = GeodesyMethod::Ellipsoid;
    double smoothRadius = 100.0;               // metres, for the elevations obtained
    IElevationProvider* elevations = nullptr;  // none: no source
    std::int64_t startTime = 0;                // of new times; 0: the present time
};

enum class CourseResult {
    Stopped,     // refused, cancelled or answered no further; nothing written
    Previewed,
    Saved,
    WriteFailed, // "Unable to write ... file." was shown
};

// Checks the fields, asks what the fields leave open and builds the course.
// preview shows the points instead of writing (output then unused).
// pointsWritten, when given, receives the number of points of the course.
CourseResult CreateCourse(const MetaItem& item, const CourseFields& fields, bool preview, CourseOutput output,
                          const CourseEnvironment& environment, ICourseWizardUi& ui,
                          std::size_t* pointsWritten = nullptr);

// The save prompt's filter text of an output, with its closing "|".
std::wstring CourseFileFilter(CourseOutput output);
// The profile key of the folder remembered per output.
const wchar_t* CourseFolderKey(CourseOutput output);
