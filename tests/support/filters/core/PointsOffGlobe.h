#pragma once

// What the tests of the writers share about points off the globe: a writer
// whose reader refuses or drops such a position writes none, and the edges
// of the globe, which every reader takes, are written as they are.

#include "support/filters/core/FilterFiles.h"

#include "filters/core/Filter.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// One point of a sample project moved to a position.
struct MovedPoint {
    Waypoint* (*point)(ProjectContent&);
    double lat, lon;
    // What the writer's last error adds to 5; null for a point the writer
    // does not write, whose position stops nothing.
    const wchar_t* detail;
};

using MakeFilter = std::function<std::unique_ptr<Filter>()>;

// For each case the project sample makes, with the case's point moved, is
// exported by a new writer over an old file. A case with a detail fails
// with 5 and that detail and leaves the old file as it was; one without is
// written and a new reader reads it. Nothing is left beside the file.
inline void ExpectPointsOffTheGlobeRefused(const MakeFilter& writer, const MakeFilter& reader,
                                           const std::function<void(ProjectContent&)>& sample,
                                           const std::vector<MovedPoint>& cases)
{
    FilterDir dir;
    const std::string old = "old content\r\n";
    for (const MovedPoint& c : cases) {
        SCOPED_TRACE(c.detail ? WideToUtf8(c.detail) : "not written");
        const std::wstring target = Utf8ToWide(dir.Write("keep.dat", old));
        ProjectContent content;
        sample(content);
        Waypoint* point = c.point(content);
        point->lat = c.lat;
        point->lon = c.lon;
        const std::unique_ptr<Filter> filter = writer();
        EXPECT_EQ(filter->Export(target.c_str(), &content), c.detail == nullptr);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a file was left";
        if (c.detail) {
            EXPECT_EQ(filter->GetLastError(), FilterError::WriteFailed);
            EXPECT_EQ(filter->GetLastErrorDetail(), c.detail);
            EXPECT_EQ(ReadFileBytes(dir.File("keep.dat")), old);
        } else {
            ProjectContent back;
            const std::unique_ptr<Filter> read = reader();
            EXPECT_TRUE(read->Import(target.c_str(), &back)) << read->GetLastError();
        }
    }
}

// The four corners of the globe: latitude and longitude.
inline constexpr double GlobeCorners[4][2] = {{90, 180}, {-90, -180}, {-90, 180}, {90, -180}};

// Moves the points to the corners, one to each in their order.
inline void MoveToCorners(Waypoint* const (&points)[4])
{
    for (std::size_t i = 0; i < 4; ++i) {
        points[i]->lat = GlobeCorners[i][0];
        points[i]->lon = GlobeCorners[i][1];
    }
}

// The points read back lie at the corners in their order, exactly; with
// eastAsWest the reader gives 180 degrees east as 180 west, the same
// meridian.
inline void ExpectAtCorners(const Waypoint* const (&points)[4], bool eastAsWest = false)
{
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points[i]->lat, GlobeCorners[i][0]) << i;
        EXPECT_EQ(points[i]->lon, eastAsWest ? -180.0 : GlobeCorners[i][1]) << i;
    }
}

} // namespace kvtest
