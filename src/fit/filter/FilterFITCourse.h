#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "filters/core/Filter.h"

class MetaItem;
namespace fit {
class Encode;
}

// Writes the routes and tracks of a project as one FIT course file, routes
// first, a course per way with its lap, start and stop events and a record
// per point. Waypoints are not written. The file is built in memory and
// saved in one piece: a failure leaves a file that was there as it was.
class FilterFITCourse : public Filter {
public:
    explicit FilterFITCourse(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Sets 6: this filter does not read.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Empty path or cannot create: 2; failure while encoding or saving: 5.
    // A route or track point off the globe, whose record the reader would
    // pass over, is not written: 5, and the detail names the point
    // (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    bool Probe(const wchar_t*) override { return false; }
    bool CanImport() const override { return false; }
    std::unique_ptr<Filter> Clone() const override;

    // For tests: runs on the encoded bytes before they are saved; false
    // makes the export fail as a failed write would.
    std::function<bool(std::string& bytes)> beforeSave;
};

// The course of every route, then of every track.
void WriteFitCourseWays(fit::Encode& encode, ProjectContent& content);
// One course; a way without points writes nothing.
void WriteFitCourseWay(fit::Encode& encode, const MetaItem& way);

// FIT seconds of a time (seconds since 1970); false for a time the 32 bits
// cannot hold (before 1989-12-31 00:00:00 UTC or after 2126).
bool UnixToFitTime(std::int64_t seconds, std::uint32_t& fitTime);
