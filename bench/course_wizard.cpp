// Runs the course wizard's work on the first track of a GPX file, or places
// milestones along it, or previews its renaming.
//
//   course_wizard IN.gpx OUT.fit|OUT.gpx|OUT.tcx [--max-points N] [--segment M]
//   course_wizard IN.gpx --read-only
//   course_wizard --milestones STEP IN.gpx
//   course_wizard --rename-preview IN.gpx
//
// The course takes the wizard's defaults: times at 00:06:00 s/km where the
// track has none, no elevation source; --segment switches the leg limit on
// with M metres, --max-points the point limit with N. Prints one line:
// "points: N, X ms" (N points written), "milestones: N, X ms" or
// "preview: N, X ms"; the time covers reading the file and the work. The
// peak resident set (getrusage) goes to stderr as "peak rss: K KiB".
// Compared with: gpsbabel -i gpx -f IN -o gtrnctr -F OUT
#include "app/core/Cmd.h"
#include "app/core/CmdRenamePoints.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/TextConvert.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Track.h"
#include "tourtools/core/CourseBuilder.h"
#include "tourtools/core/Milestones.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

class QuietUi : public ICourseWizardUi {
public:
    explicit QuietUi(std::wstring path) : m_path(std::move(path)) {}
    void ShowError(const std::wstring& text) override { std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str()); }
    void ReportField(const wchar_t* format, CourseField field) override
    {
        std::fprintf(stderr, "%s (%s)\n", WideToUtf8(format).c_str(), WideToUtf8(FieldLabel(field)).c_str());
    }
    // Keeps the name as it is; accepts the segment warning.
    CourseAnswer AskYesNoCancel(const std::wstring&) override { return CourseAnswer::No; }
    bool AskOkCancel(const std::wstring&) override { return true; }
    std::wstring PromptSavePath(CourseOutput, const std::wstring&) override { return m_path; }
    void SetCourseName(const std::wstring&) override {}
    void ShowPreview(const Wpts&) override {}

private:
    std::wstring m_path;
};

int Usage()
{
    std::fprintf(stderr, "usage: course_wizard IN.gpx OUT.fit|OUT.gpx|OUT.tcx [--max-points N] [--segment M]\n"
                         "       course_wizard IN.gpx --read-only\n"
                         "       course_wizard --milestones STEP IN.gpx\n"
                         "       course_wizard --rename-preview IN.gpx\n");
    return 2;
}

bool EndsWith(const std::string& text, const char* end)
{
    const std::size_t n = std::strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The first track of the file; null after a message.
Track* ReadFirstTrack(const char* path, ProjectContent& content)
{
    FilterGPX reader;
    if (!reader.Import(Utf8ToWide(path).c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(reader.GetLastError())).c_str());
        return nullptr;
    }
    if (content.tracks.empty()) {
        std::fprintf(stderr, "no track in %s\n", path);
        return nullptr;
    }
    return content.tracks[0];
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int Report(const char* what, std::size_t count, Clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s: %zu, %.1f ms\n", what, count, ms);
    std::fprintf(stderr, "peak rss: %ld KiB\n", PeakRssKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const Clock::time_point start = Clock::now();
    ProjectContent content;
    const std::string first = argv[1];
    if (first == "--milestones") {
        if (argc != 4)
            return Usage();
        Track* track = ReadFirstTrack(argv[3], content);
        if (track == nullptr)
            return 1;
        MilestoneFields fields;
        fields.unit = 1;
        fields.distance = Utf8ToWide(argv[2]);
        Wpts out;
        MilestoneRefusal refusal;
        if (!MakeMilestones(MetaItem::OfTrack(track), fields, GeodesyMethod::Ellipsoid, out, refusal)) {
            std::fprintf(stderr, "%s\n", refusal.format != nullptr ? WideToUtf8(refusal.format).c_str() : "refused");
            return 1;
        }
        return Report("milestones", out.size(), start);
    }
    if (first == "--rename-preview") {
        Track* track = ReadFirstTrack(argv[2], content);
        if (track == nullptr)
            return 1;
        RenamingScheme scheme;
        scheme.namePattern = L"%p%03t";
        scheme.waypointPrefix = L"WPT";
        scheme.routePointPrefix = L"RTP";
        scheme.trackPointPrefix = L"TPT";
        scheme.switches = RenamingScheme::ChangeName;
        CmdRenamePoints command(EmptyCmdName(), nullptr, MetaItem::OfTrack(track), scheme);
        Wpts preview;
        command.MakePreview(preview);
        return Report("preview", preview.size(), start);
    }

    const std::string out = argv[2];
    if (out == "--read-only") {
        Track* track = ReadFirstTrack(argv[1], content);
        if (track == nullptr)
            return 1;
        return Report("points", track->CountPoints(), start);
    }
    CourseOutput output;
    if (EndsWith(out, ".fit"))
        output = CourseOutput::Fit;
    else if (EndsWith(out, ".gpx"))
        output = CourseOutput::Gpx;
    else if (EndsWith(out, ".tcx"))
        output = CourseOutput::Tcx;
    else
        return Usage();
    CourseFields fields;
    fields.maxSegmentLengthEnabled = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        if (option == "--max-points") {
            fields.maxTrackpointsEnabled = 1;
            fields.maxTrackpoints = Utf8ToWide(argv[++i]);
        } else if (option == "--segment") {
            fields.maxSegmentLengthEnabled = 1;
            fields.maxSegmentLength = Utf8ToWide(argv[++i]);
        } else {
            return Usage();
        }
    }
    Track* track = ReadFirstTrack(argv[1], content);
    if (track == nullptr)
        return 1;
    fields.courseName = track->name;
    QuietUi ui(Utf8ToWide(out));
    std::size_t written = 0;
    if (CreateCourse(MetaItem::OfTrack(track), fields, false, output, CourseEnvironment{}, ui, &written) !=
        CourseResult::Saved)
        return 1;
    return Report("points", written, start);
}
