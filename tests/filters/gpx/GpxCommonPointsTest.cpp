// The reader of common track points against the tree reader, on every GPX
// file the tests keep (the fuzz seeds) and on what the writer makes: both
// must give the same points for every file.
#include "FilterTestSupport.h"
#include "GpxTestData.h"

#include "filters/gpx/CommonPoints.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/XmlScanner.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct GpxFile {
    std::string name;
    std::string text;
};

std::vector<GpxFile> Corpus()
{
    std::vector<GpxFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(kvtest::TestDataPath("fuzz/corpus/gpx")))
        files.push_back({entry.path().filename().string(), kvtest::ReadFileBytes(entry.path().string())});
    const std::filesystem::path xmlSeed = kvtest::TestDataPath("fuzz/corpus/xml/gpx.xml");
    files.push_back({xmlSeed.filename().string(), kvtest::ReadFileBytes(xmlSeed.string())});
    std::sort(files.begin(), files.end(), [](const GpxFile& a, const GpxFile& b) { return a.name < b.name; });
    ProjectContent full;
    kvtest::MakeFullProject(full);
    files.push_back({"written by the writer", kvtest::WriteGpxText(full)});
    return files;
}

// The text with an empty comment at the start of every track point: a
// point with a comment in it is read by the tree reader alone.
std::string ForTheTreeReader(const std::string& text)
{
    std::string out;
    XmlScanner scanner(text.data(), text.data() + text.size());
    const char* copied = text.data();
    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        if (event.kind == XmlScanner::Error || event.kind == XmlScanner::Finished)
            break;
        if (event.kind == XmlScanner::StartTag && !event.selfClosing && event.name == "trkpt") {
            out.append(copied, event.end);
            out += "<!---->";
            copied = event.end;
        }
    }
    out.append(copied, text.data() + text.size());
    return out;
}

// The content of each trkseg element of the root's tracks, in order (empty
// for a self-closing one).
std::vector<std::string_view> SegmentContents(const std::string& text)
{
    std::vector<std::string_view> segments;
    XmlScanner scanner(text.data(), text.data() + text.size());
    bool inTrack = false;
    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        if (event.kind == XmlScanner::Error || event.kind == XmlScanner::Finished)
            break;
        if (event.kind != XmlScanner::StartTag)
            continue;
        if (event.depth == 1)
            inTrack = event.name == "trk";
        if (event.depth != 2 || !inTrack || event.name != "trkseg")
            continue;
        if (event.selfClosing) {
            segments.emplace_back();
            continue;
        }
        const char* end = event.end;
        if (!scanner.SkipElement(end))
            break;
        const char* endTag = XmlScanner::FindLastText(event.end, end, "</");
        segments.emplace_back(event.end, static_cast<std::size_t>(endTag - event.end));
    }
    return segments;
}

std::vector<const TrkSeg*> Segments(const ProjectContent& content)
{
    std::vector<const TrkSeg*> segments;
    for (std::size_t t = 0; t < content.tracks.size(); ++t) {
        for (std::size_t s = 0; s < content.tracks[t]->size(); ++s)
            segments.push_back((*content.tracks[t])[s]);
    }
    return segments;
}

void ExpectSamePoints(const std::vector<const Waypoint*>& points, const TrkSeg& expected)
{
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_TRUE(*points[i] == *expected[i]) << "point " << i;
}

std::vector<const Waypoint*> PointsOf(const TrkSeg& segment)
{
    std::vector<const Waypoint*> points;
    for (std::size_t i = 0; i < segment.size(); ++i)
        points.push_back(segment[i]);
    return points;
}

} // namespace

TEST(GpxCommonPoints, EveryTestFileReadsAsTheTreeReadsIt)
{
    std::size_t segmentsReadWithoutTree = 0;
    for (const GpxFile& file : Corpus()) {
        SCOPED_TRACE(file.name);
        const std::string viaTree = ForTheTreeReader(file.text);
        ProjectContent read;
        ProjectContent expected;
        const bool ok = kvtest::ParseGpxText(read, file.text);
        ASSERT_EQ(ok, kvtest::ParseGpxText(expected, viaTree));
        if (!ok)
            continue;

        // The whole reader, which hands what is not common to the tree.
        const std::vector<const TrkSeg*> segments = Segments(read);
        const std::vector<const TrkSeg*> expectedSegments = Segments(expected);
        ASSERT_EQ(segments.size(), expectedSegments.size());
        for (std::size_t s = 0; s < segments.size(); ++s) {
            SCOPED_TRACE("segment " + std::to_string(s));
            ExpectSamePoints(PointsOf(*segments[s]), *expectedSegments[s]);
        }

        // The reader of common points on each segment's content by itself.
        const std::vector<std::string_view> contents = SegmentContents(file.text);
        ASSERT_EQ(contents.size(), expectedSegments.size());
        for (std::size_t s = 0; s < contents.size(); ++s) {
            SCOPED_TRACE("segment " + std::to_string(s) + " alone");
            std::vector<std::unique_ptr<Waypoint>> common;
            if (contents[s].empty() ||
                !CommonPoints(contents[s].data(), contents[s].data() + contents[s].size()).Read(common))
                continue;
            ++segmentsReadWithoutTree;
            std::vector<const Waypoint*> points;
            for (const auto& point : common)
                points.push_back(point.get());
            ExpectSamePoints(points, *expectedSegments[s]);
        }
    }
    // The files hold common points: the comparison met the reader of them.
    EXPECT_GE(segmentsReadWithoutTree, 3u);
}
