#pragma once

#include "filters/core/Filter.h"

#include <cstdint>

class FitClock;
class FitFileTypes;
class RegularFileStream;

// Reads FIT activity and course files. Activities become a track per
// session, courses a track per course; laps and course points become
// waypoints when asked for. A damaged file is refused before the project is
// touched. It only reads: courses are written by FilterFITCourse.
class FilterFIT : public Filter {
public:
    FilterFIT(DeviceTraits* traits, bool lapsToWaypoints, bool coursePointsToWaypoints, bool indoorSupport);

    void Reset() override {}
    // No file header: 6; a file that does not decode whole up to its CRC: 4;
    // cannot open, no regular file or larger than FitMaxFileSize: 2; a file
    // that holds no activity or course (of another file type): 6, naming
    // its type. On failure the content is untouched. Times the device
    // counted since it was switched on are dated by the file's
    // timestamp_correlation (FitClock).
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Sets 6: this filter does not write.
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // The file begins with a FIT file header.
    bool Probe(const wchar_t* path) override;
    bool CanExport() const override { return false; }
    std::unique_ptr<Filter> Clone() const override;

    bool LapsToWaypoints() const { return laps_; }
    bool CoursePointsToWaypoints() const { return coursePoints_; }
    bool IndoorSupport() const { return indoor_; }

private:
    // Decodes the whole stream into read, with the receivers the options
    // ask for, the clock and (when given) the file types listening; false
    // with the last error set when it fails.
    bool Decode(RegularFileStream& in, ProjectContent& read, FitClock& clock, FitFileTypes* types);
    // A read that fails is a file that cannot be read, whatever the decoder
    // made of it: sets 2.
    bool ReadFailed(const RegularFileStream& in);

    bool laps_;
    bool coursePoints_;
    bool indoor_;
};

// The largest FIT file read.
inline constexpr std::uint64_t FitMaxFileSize = std::uint64_t{1} << 30;

// The dialog line of both FIT filters.
inline constexpr const wchar_t* FitFileFilter = L"Flexible and Interoperable Data Transfer(*.fit)|*.fit|";
