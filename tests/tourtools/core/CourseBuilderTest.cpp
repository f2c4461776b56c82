// The course wizard's engine on small routes, with the course files read
// back by gpsbabel and the leg lengths checked by GeodSolve where the tools
// are installed.

#include "tourtools/core/CourseBuilder.h"
#include "geo/base/CNumericScope.h"

#include "app/docapi/ElevationSource.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "platform/files/PathBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Degrees of longitude per metre on the equator (WGS 84).
constexpr double DegreesPerMetre = 1.0 / 111319.49079327357;

// Stands in for the wizard's user and keeps a record of the dialogue. Answers are set before
// CreateCourse runs; errors, questions, prompts and the preview are read afterwards. Each call to
// CreateCourse in these tests gets a fresh one, so a count such as questions.size() == 1 speaks of
// that run alone.
struct FakeUi : ICourseWizardUi {
    std::vector<std::wstring> errors;
    std::vector<std::wstring> fieldErrors; // format with the label filled in
    // Both kinds of question land here in the order asked, Yes/No/Cancel and OK/Cancel alike, so
    // the count covers the two together.
    std::vector<std::wstring> questions;
    CourseAnswer answer = CourseAnswer::No;
    bool okCancelAnswer = true;
    // Left empty, it plays a user who cancels the save prompt.
    std::wstring savePath;
    int prompts = 0;
    std::wstring newName;
    // Copies, not pointers, so that the points can still be examined after CreateCourse has
    // returned.
    std::vector<Waypoint> preview;
    int afterElevations = 0;

    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    void ReportField(const wchar_t* format, CourseField field) override
    {
        std::wstring text = format;
        // The format must hold a "%s": without one, find returns npos and replace throws. The 2 is
        // the length of "%s". With the label Max Trackpoints, "Invalid value in '%s'." becomes
        // "Invalid value in 'Max Trackpoints'.", the text the tests compare.
        text.replace(text.find(L"%s"), 2, FieldLabel(field));
        fieldErrors.push_back(text);
    }
    CourseAnswer AskYesNoCancel(const std::wstring& text) override
    {
        questions.push_back(text);
        return answer;
    }
    bool AskOkCancel(const std::wstring& text) override
    {
        questions.push_back(text);
        return okCancelAnswer;
    }
    std::wstring PromptSavePath(CourseOutput, const std::wstring&) override
    {
        // Counted even when the answer is an empty path, so a test can tell a cancelled prompt
        // from one that was not reached.
        ++prompts;
        return savePath;
    }
    void SetCourseName(const std::wstring& name) override { newName = name; }
    void ShowPreview(const Wpts& points) override
    {
        for (const Waypoint* point : points)
            preview.push_back(*point);
    }
    void AfterElevations() override { ++afterElevations; }
};

// Answers every point with an elevation rising 1 m per 0.0001 degrees.
struct FakeElevations : IElevationProvider {
    bool HasElevationSource(bool) const override { return true; }
    bool GetElevation(double& elevation, double, double lon, bool) override
    {
        elevation = lon * 10000.0;
        return true;
    }
    bool ObtainElevations(Wpts& points, const IndexSet& selection, bool) override
    {
        // Writes only the points the caller selected; the others keep what they have. A point at
        // longitude 0.0018 gets 18 m.
        for (auto i : selection)
            points[i]->elevation = points[i]->lon * 10000.0;
        return true;
    }
};

// A route along the equator: count points, legs of the given metres, named
// and commented so that a preview shows whether they were replaced.
// gpsbabel takes a coordinate of 0 for none: the outside readers get a
// route off the equator and the prime meridian (legs then about as long).
Route* AddRoute(ProjectContent& project, std::size_t count, double leg, double lat = 0.0, double lon = 0.0)
{
    // Times and elevations are left unset; tests that need times write them through the returned
    // pointer.
    auto route = std::make_unique<Route>();
    route->name = L"Ten";
    for (std::size_t i = 0; i < count; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lat = lat;
        // A degree of longitude shrinks with the cosine of the latitude, so the step is divided by
        // it. On the equator a leg of 100 m is about 0.000898 degrees; at latitude 47, where the
        // cosine is about 0.682, a leg of 101 m is about 0.00133 degrees.
        point->lon = lon + static_cast<double>(i) * leg * DegreesPerMetre / std::cos(lat * 3.14159265358979 / 180.0);
        point->name = L"P" + std::to_wstring(i);
        route->Append(std::move(point));
    }
    // Taken before the move empties the unique_ptr. The project owns the route from then on, so
    // the pointer is good only while the project lives.
    Route* raw = route.get();
    project.routes.Append(std::move(route));
    return raw;
}

std::string ReadText(const std::string& path)
{
    // Binary, so that the bytes are seen as written. A file that cannot be opened gives an empty
    // string, which then fails the caller's checks on its content.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields carry a fault on purpose: "2x" is no number and the point limit is switched on. Were
// the fields checked first, fieldErrors would hold an entry; one general error and no field error
// show that the item's kind is judged before them.
TEST(CourseBuilderTest, WrongKindsAreRefusedBeforeAnyField)
{
    ProjectContent project;
    auto point = std::make_unique<Waypoint>();
    point->name = L"Hut";
    Waypoint* hut = point.get();
    project.waypoints.Append(std::move(point));
    CourseFields fields;
    fields.maxTrackpointsEnabled = 1;
    fields.maxTrackpoints = L"2x";
    for (const MetaItem& item : {MetaItem::OfPoint(hut), MetaItem::WaypointList(&project.waypoints),
                                 MetaItem::Project(&project)}) {
        FakeUi ui;
        EXPECT_EQ(CreateCourse(item, fields, true, CourseOutput::Gpx, {}, ui), CourseResult::Stopped);
        ASSERT_EQ(ui.errors.size(), 1u);
        EXPECT_NE(ui.errors[0].find(L"' - wrong item type."), std::wstring::npos);
        EXPECT_TRUE(ui.fieldErrors.empty());
    }
    // The loop checks only the ending shared by the three kinds; here the whole message is
    // compared, with the item's name in it.
    FakeUi ui;
    CreateCourse(MetaItem::OfPoint(hut), fields, true, CourseOutput::Gpx, {}, ui);
    EXPECT_EQ(ui.errors[0], L"Unable to convert 'Hut' - wrong item type.");
}

// Accepting the ASCII name does not carry on with the output: the new name goes back to the
// dialogue and the run ends as Stopped, so the user can look at it and start again.
TEST(CourseBuilderTest, SpecialCharactersAreOfferedInAscii)
{
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 10, 10.0));
    CourseFields fields;
    fields.courseName = L"Stra\u00DFe B\u00E4renweg";
    FakeUi ui;
    ui.answer = CourseAnswer::Yes;
    // A path is ready, yet prompts stays 0 below: the question about the name comes before the
    // save prompt.
    ui.savePath = L"/nonexistent/never.gpx";
    EXPECT_EQ(CreateCourse(route, fields, false, CourseOutput::Gpx, {}, ui), CourseResult::Stopped);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], L"'Course Name' contains special characters that may cause problems.\n"
                               L"Change name to 'Strasse Barenweg' ?");
    // One letter may become two: the sharp s turns into "ss", while the a with dots loses them and
    // stays one letter.
    EXPECT_EQ(ui.newName, L"Strasse Barenweg");
    EXPECT_EQ(ui.prompts, 0);

    // Cancel stops too; U+007F is no special character.
    FakeUi cancel;
    cancel.answer = CourseAnswer::Cancel;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, {}, cancel), CourseResult::Stopped);
    EXPECT_TRUE(cancel.preview.empty());
    FakeUi del;
    fields.courseName = L"Del\u007F";
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, {}, del), CourseResult::Previewed);
    EXPECT_TRUE(del.questions.empty());
}

// Each row holds one fault that must be reported, and the run must stop there with one message and
// no preview. In the rows with points = 0 the limit text "x" is no number either, but the limit is
// switched off, so the message must be about a later field.
TEST(CourseBuilderTest, FieldsAreCheckedWithTheirLabels)
{
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 10, 10.0));
    struct Case {
        int points;
        // Empty text draws the message about the range, not the one about an invalid value; the
        // empty speed below behaves alike.
        const wchar_t* maxPoints;
        // "nan" must be refused as invalid, since a comparison with NaN is false and a plain test
        // for "not greater than 0" would let it pass. For the leg of 1e-9 m, the 90 m route would
        // need some 90,000,000,000 legs.
        const wchar_t* segment;
        // How the text is read depends on speedUnit: with unit 3 the rows give hours, minutes and
        // seconds, and "4:45" with only two parts is invalid; with units 0 and 1 they give a plain
        // number.
        const wchar_t* speed;
        int speedUnit;
        const wchar_t* message;
    } cases[] = {
        {1, L"1", L"25", L"00:06:00", 3, L"'Max Trackpoints' must be greater 1."},
        {1, L"2x", L"25", L"00:06:00", 3, L"Invalid value in 'Max Trackpoints'."},
        {1, L"", L"25", L"00:06:00", 3, L"'Max Trackpoints' must be greater 1."},
        {0, L"x", L"0", L"00:06:00", 3, L"'Max Segment Length' must be greater 0."},
        {0, L"x", L"nan", L"00:06:00", 3, L"Invalid value in 'Max Segment Length'."},
        {0, L"x", L"25", L"4:45", 3, L"Invalid value in 'Average Speed'."},
        {0, L"x", L"25", L"inf", 0, L"Invalid value in 'Average Speed'."},
        {0, L"x", L"25", L"", 3, L"'Average Speed' must be greater 0."},
        {0, L"x", L"25", L"-3", 1, L"'Average Speed' must be greater 0."},
        // So short a leg would ask for more points than any course holds.
        {0, L"x", L"1e-9", L"00:06:00", 3, L"Invalid value in 'Max Segment Length'."},
    };
    for (const Case& c : cases) {
        CourseFields fields;
        fields.maxTrackpointsEnabled = c.points;
        fields.maxTrackpoints = c.maxPoints;
        fields.maxSegmentLength = c.segment;
        fields.averageSpeed = c.speed;
        fields.speedUnit = c.speedUnit;
        FakeUi ui;
        EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, {}, ui), CourseResult::Stopped) << c.message;
        // The message goes with the assertion because the loop gives no other hint of which row
        // failed.
        ASSERT_EQ(ui.fieldErrors.size(), 1u) << c.message;
        EXPECT_EQ(ui.fieldErrors[0], c.message);
        EXPECT_TRUE(ui.preview.empty());
    }
}

// Runs the three settings of averageSpeedEnabled, first on a route without times and then on the
// same route with them. The segment limit is off, so the course keeps its 5 points and index 4 is
// the last one in each preview.
TEST(CourseBuilderTest, TimingModesFollowTheTimesThereAre)
{
    ProjectContent project;
    Route* raw = AddRoute(project, 5, 100.0);
    const MetaItem route = MetaItem::OfRoute(raw);
    CourseFields fields;
    fields.maxSegmentLengthEnabled = 0;
    // With no speed to compute from and no times in the route, there is nothing to time the course
    // by, so the run must stop.
    fields.averageSpeedEnabled = 0;
    FakeUi untimed;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, {}, untimed), CourseResult::Stopped);
    ASSERT_EQ(untimed.fieldErrors.size(), 1u);
    EXPECT_EQ(untimed.fieldErrors[0], L"The course timing is incomplete, please enable 'Average Speed' to fix it.");

    for (std::size_t i = 0; i < raw->size(); ++i)
        (*raw)[i]->time = 1000000 + static_cast<std::int64_t>(i);
    // Automatic on a timed way keeps the times and never reads the speed.
    fields.averageSpeedEnabled = 2;
    // Empty text is refused wherever the speed is read, as the field test shows, so a preview here
    // proves that it was not read.
    fields.averageSpeed = L"";
    FakeUi keep;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, {}, keep), CourseResult::Previewed);
    ASSERT_EQ(keep.preview.size(), 5u);
    EXPECT_EQ(keep.preview[4].time, 1000004);

    // Mode 1 asks: No keeps, Yes sets new ones, Cancel stops.
    fields.averageSpeedEnabled = 1;
    fields.averageSpeed = L"100"; // s/km: 10 m/s
    CourseEnvironment environment;
    environment.startTime = 2000000;
    FakeUi no;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, environment, no), CourseResult::Previewed);
    EXPECT_EQ(no.questions.size(), 1u);
    // The time of the last point as set in the route, 1000000 + 4; startTime plays no part when
    // the old times are kept.
    EXPECT_EQ(no.preview[4].time, 1000004);
    FakeUi yes;
    yes.answer = CourseAnswer::Yes;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, environment, yes), CourseResult::Previewed);
    EXPECT_EQ(yes.preview[0].time, 2000000);
    // Four legs of 100 m are 400 m, at 10 m/s 40 s after the start at 2000000.
    EXPECT_EQ(yes.preview[4].time, 2000040);
    FakeUi cancel;
    cancel.answer = CourseAnswer::Cancel;
    EXPECT_EQ(CreateCourse(route, fields, true, CourseOutput::Gpx, environment, cancel), CourseResult::Stopped);
    // The project's own points never change.
    EXPECT_EQ((*raw)[4]->time, 1000004);
    // The engine must work on copies: the previews were given new times, and a preview also
    // replaces names, yet the route still has its own.
    EXPECT_EQ((*raw)[4]->name, L"P4");
}

// 1000 points 10.01 m apart make a way of about 10 km. The limit of 100 points leaves 99 legs,
// about 101 m each on average, so the 25 m of the segment limit cannot be kept and the user has to
// be asked.
TEST(CourseBuilderTest, PointLimitBelowTheLegsNeededWarnsWithTheLimit)
{
    ProjectContent project;
    Route* raw = AddRoute(project, 1000, 10.01);
    CourseFields fields;
    fields.maxTrackpointsEnabled = 1;
    fields.maxTrackpoints = L"100";
    FakeUi stop;
    stop.okCancelAnswer = false;
    EXPECT_EQ(CreateCourse(MetaItem::OfRoute(raw), fields, true, CourseOutput::Gpx, {}, stop),
              CourseResult::Stopped);
    ASSERT_EQ(stop.questions.size(), 1u);
    EXPECT_EQ(stop.questions[0],
              L"The maximum segment length will be exceeded.\nDue to the trackpoint limit of 100 no more points could "
              L"be inserted in order to shorten the remaining segments.\n\nPress 'OK' to accept and continue or "
              L"'Cancel' to stop processing.");
    EXPECT_TRUE(stop.preview.empty());

    // Accepted, the preview marks exactly the legs over 25 m.
    FakeUi go;
    EXPECT_EQ(CreateCourse(MetaItem::OfRoute(raw), fields, true, CourseOutput::Gpx, {}, go),
              CourseResult::Previewed);
    ASSERT_EQ(go.preview.size(), 100u);
    // The first point has no leg before it, so its distance is 0 and it bears no mark; the loop
    // therefore starts at 1.
    EXPECT_EQ(go.preview[0].comment, L"dist:0.0m");
    std::size_t marked = 0;
    for (std::size_t i = 1; i < go.preview.size(); ++i) {
        // On the equator a difference in longitude is a length, so the leg can be worked out here
        // without the engine's own figures.
        const double leg = (go.preview[i].lon - go.preview[i - 1].lon) / DegreesPerMetre;
        const std::wstring& comment = go.preview[i].comment;
        // The length is tested first because size() - 4 would wrap round on a shorter comment and
        // compare would throw.
        const bool star = comment.size() > 4 && comment.compare(comment.size() - 4, 4, L" (*)") == 0;
        // Compared as equal, so a mark missing on a long leg fails as well as a mark on a short
        // one. The 1e-6 m absorbs the rounding of the way from metres to degrees and back.
        EXPECT_EQ(star, leg > 25.0 + 1e-6) << i << ' ' << leg;
        marked += star;
        EXPECT_TRUE(go.preview[i].name.empty());
    }
    // Without this the loop would also pass if no leg were long and no mark were ever made.
    EXPECT_GT(marked, 0u);
}

// Setting 1 demands new elevations and stops the run when the environment has no source. Setting 2
// is then tried with a source on a route without any elevation, and all points of the preview must
// have one.
TEST(CourseBuilderTest, ElevationsAreObtainedWhereMissingAndRequiredWhenAsked)
{
    ProjectContent project;
    Route* raw = AddRoute(project, 20, 10.0);
    CourseFields fields;
    fields.maxSegmentLengthEnabled = 0;
    fields.updateElevationEnabled = 1;
    FakeUi none;
    EXPECT_EQ(CreateCourse(MetaItem::OfRoute(raw), fields, true, CourseOutput::Gpx, {}, none), CourseResult::Stopped);
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(none.errors[0],
              L"There is no local elevation database found.\nUpdating the elevation data is not possible.");

    FakeElevations source;
    CourseEnvironment environment;
    environment.elevations = &source;
    fields.updateElevationEnabled = 2;
    FakeUi filled;
    EXPECT_EQ(CreateCourse(MetaItem::OfRoute(raw), fields, true, CourseOutput::Gpx, environment, filled),
              CourseResult::Previewed);
    EXPECT_EQ(filled.afterElevations, 1);
    for (const Waypoint& point : filled.preview)
        EXPECT_TRUE(point.HasElevation());
    // The elevations went into the course's copies; the route in the project still has none.
    EXPECT_FALSE((*raw)[0]->HasElevation());

    // With the segment limit the preview adds the elevation.
    fields.maxSegmentLengthEnabled = 1;
    FakeUi annotated;
    CreateCourse(MetaItem::OfRoute(raw), fields, true, CourseOutput::Gpx, environment, annotated);
    ASSERT_FALSE(annotated.preview.empty());
    EXPECT_NE(annotated.preview.back().comment.find(L", alt:"), std::wstring::npos);
    // The legs are 10 m, below the limit, so the comment ends with the unit of the altitude; the
    // mark of an overlong leg would end it with a bracket.
    EXPECT_EQ(annotated.preview.back().comment.substr(annotated.preview.back().comment.size() - 1), L"m");
}

// The same segment is sent through three endings of a save: written, cancelled at the prompt, and
// failed on writing. Each has its own result, and only the failed one may show an error.
TEST(CourseBuilderTest, TrackSegmentBecomesTheCourse)
{
    ProjectContent project;
    auto track = std::make_unique<Track>();
    track->name = L"T";
    auto segment = std::make_unique<TrkSeg>();
    for (int i = 0; i < 3; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lon = i * 0.001;
        segment->Append(std::move(point));
    }
    TrkSeg* seg = segment.get();
    track->Append(std::move(segment));
    Track* raw = track.get();
    project.tracks.Append(std::move(track));
    kvtest::TempFolder folder;
    FakeUi ui;
    ui.savePath = PathToWide(folder.Path("seg.gpx"));
    CourseFields fields;
    fields.courseName = L"Seg course";
    // The points lie about 111 m apart. With the limit on, points would be inserted and the count
    // of 3 below would not hold.
    fields.maxSegmentLengthEnabled = 0;
    std::size_t written = 0;
    EXPECT_EQ(CreateCourse(MetaItem::TrackSegment(seg, raw), fields, false, CourseOutput::Gpx, {}, ui, &written),
              CourseResult::Saved);
    EXPECT_EQ(written, 3u);
    const std::string text = ReadText(folder.Path("seg.gpx"));
    EXPECT_NE(text.find("<name>Seg course</name>"), std::string::npos);
    EXPECT_EQ(kvtest::CountOf(text, "<trkpt"), 3u);

    // A cancelled prompt writes nothing and says nothing.
    FakeUi cancelled;
    EXPECT_EQ(CreateCourse(MetaItem::TrackSegment(seg, raw), fields, false, CourseOutput::Gpx, {}, cancelled),
              CourseResult::Stopped);
    // The prompt was reached, so the run stopped because of the empty path and not at an earlier
    // check.
    EXPECT_EQ(cancelled.prompts, 1);
    EXPECT_TRUE(cancelled.errors.empty());

    // A folder that does not exist fails with the output's message.
    FakeUi failed;
    failed.savePath = PathToWide(folder.Path("none/seg.fit"));
    EXPECT_EQ(CreateCourse(MetaItem::TrackSegment(seg, raw), fields, false, CourseOutput::Fit, {}, failed),
              CourseResult::WriteFailed);
    ASSERT_EQ(failed.errors.size(), 1u);
    EXPECT_EQ(failed.errors[0], L"Unable to write FIT file.");
}

// What gpsbabel found in a course file. The entries of lat, lon and time with the same index
// belong to one trackpoint. Times are seconds since midnight without the date, so differences hold
// only within one day.
struct ReadBack {
    std::size_t tracks = 0;
    std::size_t segments = 0;
    std::string name;
    std::vector<double> lat, lon;
    std::vector<long long> time;
};

// The course as gpsbabel reads it, written out as GPX 1.0 by gpsbabel.
bool ReadWithGpsbabel(const std::string& format, const std::string& path, const std::string& out, ReadBack& back)
{
    // The fixed locale and time zone keep gpsbabel's output the same on each machine. Its own
    // messages are dropped; the exit status alone tells whether it could read the file.
    const std::string command = "LC_ALL=C TZ=UTC gpsbabel -t -i " + format + " -f '" + path + "' -o gpx -F '" + out +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    const std::string text = ReadText(out);
    back.tracks = kvtest::CountOf(text, "<trk>");
    back.segments = kvtest::CountOf(text, "<trkseg>");
    const std::size_t track = text.find("<trk>");
    const std::size_t name = text.find("<name>", track == std::string::npos ? 0 : track);
    const std::size_t segment = text.find("<trkseg>");
    // The name counts only if it stands between the track's start and its first segment. Otherwise
    // a track without a name would take that of one of its points.
    if (track != std::string::npos && name != std::string::npos && (segment == std::string::npos || name < segment))
        back.name = text.substr(name + 6, text.find("</name>", name) - name - 6);
    // <trkpt lat="..." lon="..."> ... <time>YYYY-MM-DDTHH:MM:SS[.fff]Z</time>
    const CNumericScope numbers;  // GPX numbers have a decimal point in every locale
    for (std::size_t at = text.find("<trkpt lat=\""); at != std::string::npos;
         at = text.find("<trkpt lat=\"", at + 1)) {
        // 12 is the length of the text searched for, so p stands on the first digit of the
        // latitude. strtod leaves end behind the number, and the search for the longitude goes on
        // from there.
        const char* p = text.c_str() + at + 12;
        char* end = nullptr;
        back.lat.push_back(std::strtod(p, &end));
        back.lon.push_back(std::strtod(std::strstr(end, "lon=\"") + 5, nullptr));
        const std::size_t time = text.find("<time>", at);
        // The tag is in small letters, so the first capital T after it parts date and clock.
        // Hours, minutes and seconds start 1, 4 and 7 characters on: "T01:02:03.6Z" gives 3600 +
        // 120 + 4 = 3724. Each trackpoint must have a time, as the search would otherwise run on
        // into the next one.
        const std::size_t clock = text.find('T', time);
        back.time.push_back(std::atoll(text.c_str() + clock + 1) * 3600 + std::atoll(text.c_str() + clock + 4) * 60 +
                            std::llround(std::strtod(text.c_str() + clock + 7, nullptr)));
    }
    return true;
}

// The legs' lengths by GeodSolve -i.
std::vector<double> LegsByGeodSolve(const ReadBack& back, const std::string& folder)
{
    const std::string in = folder + "/legs.txt";
    const std::string out = folder + "/lengths.txt";
    {
        // The block closes the stream before the tool runs; otherwise lines could still be in its
        // buffer and GeodSolve would read a shorter file.
        std::ofstream legs(in);
        // Fixed notation: GeodSolve reads an "e" as a hemisphere.
        legs.setf(std::ios::fixed);
        legs.precision(12);
        // One line a leg, so n points give n - 1 lines. Starting at 1 also leaves the file empty
        // for no points or one.
        for (std::size_t i = 1; i < back.lat.size(); ++i)
            legs << back.lat[i - 1] << ' ' << back.lon[i - 1] << ' ' << back.lat[i] << ' ' << back.lon[i] << '\n';
    }
    std::vector<double> lengths;
    // A failed run returns no lengths, which the caller notices when it compares their number with
    // the points.
    if (std::system(("GeodSolve -i < '" + in + "' > '" + out + "'").c_str()) != 0)
        return lengths;
    std::ifstream read(out);
    double azi1 = 0, azi2 = 0, s12 = 0;
    // For each leg GeodSolve prints the azimuths at both ends and then the distance in metres;
    // only the distance is kept.
    while (read >> azi1 >> azi2 >> s12)
        lengths.push_back(s12);
    return lengths;
}

// Writes the same route in each format and lets other programs judge the result, so an error
// shared by this project's writers and readers cannot hide. The legs of 101 m are over the default
// limit, so points must be inserted.
TEST(CourseBuilderTest, OutsideReadersSeeOneTimedCourseWithShortLegs)
{
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0 || std::system("GeodSolve --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel or GeodSolve is not installed";
    ProjectContent project;
    Route* raw = AddRoute(project, 100, 101.0, 47.0, 8.0); // 10 km in legs of 101 m
    const std::size_t before = raw->size();
    kvtest::TempFolder folder;
    const struct {
        CourseOutput output;
        const char* file;
        const char* format;
    } outputs[] = {{CourseOutput::Fit, "c.fit", "garmin_fit"},
                   {CourseOutput::Gpx, "c.gpx", "gpx"},
                   {CourseOutput::Tcx, "c.tcx", "gtrnctr"}};
    // 0 until the first format is written. The others must then give the same number of points, as
    // the course does not depend on its format.
    std::size_t firstCount = 0;
    for (const auto& o : outputs) {
        FakeUi ui;
        ui.savePath = PathToWide(folder.Path(o.file));
        CourseFields fields;
        fields.courseName = L"Ten km";
        CourseEnvironment environment;
        environment.startTime = 1699923600; // 01:00 UTC: the hour ends the same day
        std::size_t written = 0;
        ASSERT_EQ(CreateCourse(MetaItem::OfRoute(raw), fields, false, o.output, environment, ui, &written),
                  CourseResult::Saved)
            << o.file;
        ReadBack back;
        ASSERT_TRUE(ReadWithGpsbabel(o.format, folder.Path(o.file), folder.Path(std::string(o.file) + ".out"), back))
            << o.file;
        EXPECT_EQ(back.tracks, 1u) << o.file;
        EXPECT_EQ(back.segments, 1u) << o.file;
        // gpsbabel's FIT reader names no track.
        if (o.output != CourseOutput::Fit) {
            EXPECT_EQ(back.name, "Ten km") << o.file;
        }
        ASSERT_EQ(back.lat.size(), written) << o.file;
        if (firstCount == 0)
            firstCount = written;
        EXPECT_EQ(written, firstCount) << o.file;
        const std::vector<double> legs = LegsByGeodSolve(back, folder.Path());
        ASSERT_EQ(legs.size() + 1, back.lat.size()) << o.file;
        for (std::size_t i = 0; i < legs.size(); ++i) {
            // The centimetre allows for coordinates rounded in the files: FIT stores them in steps
            // of 180/2^31 degrees, up to about 9 mm on the ground.
            ASSERT_LE(legs[i], 25.0 + 0.01) << o.file << " leg " << i;
            const double step = static_cast<double>(back.time[i + 1] - back.time[i]);
            // 360 s/km is about 2.78 m/s, so a leg of 25 m takes 9 s. Both times are whole seconds
            // here, each up to half a second off, which makes 1 s for their difference.
            ASSERT_NEAR(step, legs[i] / (1000.0 / 360.0), 1.0) << o.file << " leg " << i;
        }
    }
    // About 10 km in legs of at most 25 m takes at least 400 legs, and so at least 401 points.
    EXPECT_GT(firstCount, 400u);
    EXPECT_EQ(raw->size(), before);
    EXPECT_EQ((*raw)[0]->time, 0);
}

} // namespace
