/*
 * Turns the arcs of a queue dump into tracks held in memory and saves them all in one call at the
 * end; a dump without arcs still reaches that call.
 */
#include "garmintools/routedump/GpxQueueDump.h"

#include "filters/gpx/SaveAsGpx.h"
#include "garmintools/router/RouteQueueDump.h"
#include "garmintools/routedump/GpxDumpWriter.h"

bool WriteQueueDumpAsGpx(const RouteQueueDump& dump, const std::wstring& path)
{
    GpxDumpWriter writer;
    for (const RouteQueueDump::Arc& arc : dump.arcs) {
        writer.BeginTrack(arc.name.c_str(), 0xFF000000u);
        writer.AddPoint(arc.from.lat, arc.from.lon, nullptr);
        writer.AddPoint(arc.to.lat, arc.to.lon, nullptr);
        writer.EndTrack();
    }
    return SaveAsGpx(writer.GetContent(), path.c_str(), L"Links");
}
