/*
 * Builds one track at a time in track_ and moves it into content_ at EndTrack, so an unfinished
 * track does not show in the project.
 */
#include "garmintools/routedump/GpxDumpWriter.h"

bool GpxDumpWriter::BeginTrack(const wchar_t* name, std::uint32_t colour)
{
    track_ = std::make_unique<Track>();
    if (name)
        track_->name = name;
    track_->colour = colour;
    // The one segment is made here, which lets AddPoint index segment 0 without a check.
    track_->Append(std::make_unique<TrkSeg>());
    return true;
}

bool GpxDumpWriter::AddPoint(double latitude, double longitude, const wchar_t* name)
{
    if (!track_)
        return false;
    auto point = std::make_unique<Waypoint>();
    point->lat = latitude;
    point->lon = longitude;
    if (name)
        point->name = name;
    (*track_)[0]->Append(std::move(point));
    return true;
}

bool GpxDumpWriter::EndTrack()
{
    if (!track_)
        return false;
    content_.tracks.Append(std::move(track_));
    return true;
}

void GpxDumpWriter::Clear()
{
    track_.reset();
    content_.Clear();
}
