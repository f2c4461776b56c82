#pragma once

#include "geo/model/ProjectContent.h"

#include <cstdint>
#include <memory>

// Collects tracks of one segment each into a project, for the route
// search's queue dumps: BeginTrack, AddPoint for each point, EndTrack.
class GpxDumpWriter {
public:
    GpxDumpWriter() = default;
    ~GpxDumpWriter() { Clear(); }
    GpxDumpWriter(const GpxDumpWriter&) = delete;
    GpxDumpWriter& operator=(const GpxDumpWriter&) = delete;

    // Starts a new track (name may be null), dropping one left unfinished.
    bool BeginTrack(const wchar_t* name, std::uint32_t colour);
    // Appends a point (name may be null) to the current track; false
    // without one.
    bool AddPoint(double latitude, double longitude, const wchar_t* name);
    // Moves the current track to the end of the project's tracks; false
    // without one.
    bool EndTrack();
    // Drops the current track and empties the project.
    void Clear();

    ProjectContent& GetContent() { return content_; }

private:
    ProjectContent content_;
    std::unique_ptr<Track> track_;
};
