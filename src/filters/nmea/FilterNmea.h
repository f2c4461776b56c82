#pragma once

#include "filters/core/Filter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

class NmeaReader;
class Waypoint;

// NMEA 0183 logs: the RMC and GGA sentences of a log become one track;
// the track points of a project are written as "$GPRMC" lines.
class FilterNmea : public Filter {
public:
    explicit FilterNmea(DeviceTraits* traits = nullptr);

    void Reset() override {}
    // Appends one track of the log's positions to the content (nothing
    // when the log has none): one point per time of day, with the date and
    // time of an RMC sentence and the altitude of a GGA sentence of the same
    // second; points without an RMC date take the date of the log's ZDA
    // sentences (NmeaLogDates). A damaged sentence is passed over; reading
    // goes on at the next '$'. The track is named "LOGyymmdd" after the
    // file's last-write date in UTC. A file that does not open: 2. A log
    // without a position of a GGA or RMC sentence that holds waypoint
    // sentences (WPL), which are not read: 6, and nothing is added.
    bool Import(const wchar_t* path, ProjectContent* content) override;
    // Writes every track point as a "$GPRMC" line (CR LF). The file is
    // replaced only when all of it was written (cannot create: 2; failure
    // while writing or replacing: 5). A track point off the globe, which the
    // reader would drop, is not written: 5, and the detail names the point
    // (DescribePointOffGlobe).
    bool Export(const wchar_t* path, ProjectContent* content) override;
    std::wstring GetFileFilter() const override;
    // An RMC or GGA sentence, or else a waypoint sentence (WPL), comes
    // before the first framing or checksum fault behind the first ProbeHead
    // bytes; faults within them (a cut first line, noise) are passed over.
    bool Probe(const wchar_t* path) override;
    static constexpr std::uint64_t ProbeHead = 64 * 1024;
    std::unique_ptr<Filter> Clone() const override;

    // The point as one "$GPRMC" line: position, and time and date when the
    // point has a time. False (error 5) when the stream fails.
    virtual bool WritePoint(const Waypoint& point, std::ostream& out);

    // What a log held.
    struct LogContents {
        std::size_t points = 0;              // of its track
        std::size_t waypointSentences = 0;   // WPL, not read
    };

    // Appends the log's track to the content, as Import, from a reader
    // that is open; name is the track's name.
    static LogContents ReadLog(NmeaReader& reader, const std::wstring& name, ProjectContent& content);
};
