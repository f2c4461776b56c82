#include "filters/nmea/FilterNmea.h"

#include "devices/nmea/NmeaReader.h"
#include "devices/nmea/NmeaSentences.h"
#include "filters/core/FileFault.h"
#include "filters/core/PointOffGlobe.h"
#include "filters/nmea/NmeaLogDates.h"
#include "geo/model/ProjectContent.h"
#include "filters/core/WriteFailure.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

FilterNmea::FilterNmea(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterNmea::GetFileFilter() const
{
    return L"NMEA log(*.log)|*.log|";
}

std::unique_ptr<Filter> FilterNmea::Clone() const
{
    return std::unique_ptr<Filter>(new (std::nothrow) FilterNmea(GetDeviceTraits()));
}

bool FilterNmea::Probe(const wchar_t* path)
{
    if (!path)
        return false;
    NmeaReader reader;
    if (!reader.OpenFile(path))
        return false;
    // A log of waypoints is one too, which Import refuses with its cause.
    bool waypoints = false;
    for (;;) {
        const NmeaReader::ReadResult result = reader.ReadNext();
        if (result == NmeaReader::ReadResult::End)
            break;
        // A capture that starts in the middle of a sentence, or with noise,
        // is read as Import reads it: past the damage. Beyond the head only
        // a log whose sentences are whole so far is one.
        if (result == NmeaReader::ReadResult::BadSentence) {
            if (reader.Position() >= ProbeHead)
                break;
            continue;
        }
        waypoints = waypoints || reader.IsSentenceType("WPL");
        if (reader.ParseSentence())
            return true;
    }
    return waypoints;
}

bool FilterNmea::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    NmeaReader reader;
    if (!reader.OpenFile(path)) {
        // The system's reason, when it has one.
        FileFault fault = FindFileFault(path);
        SetLastError(FilterError::OpenFailed, fault.code == FilterError::OpenFailed ? std::move(fault.detail) : L"");
        return false;
    }
    std::wstring name = L"NMEA_LOG";
    std::tm date{};
    if (reader.GetFileDate(date)) {
        wchar_t text[32];
        std::swprintf(text, 32, L"LOG%02i%02i%02i", (date.tm_year + 1900) % 100, date.tm_mon + 1, date.tm_mday);
        name = text;
    }
    const LogContents read = ReadLog(reader, name, *content);
    if (read.points == 0 && read.waypointSentences > 0) {
        SetLastError(FilterError::NotSupported,
                     L"The file is an NMEA log without a GGA or RMC position: it holds waypoint sentences (WPL), "
                     L"which the program does not read.");
        return false;
    }
    NameAfterFile(*content, path);
    return true;
}

FilterNmea::LogContents FilterNmea::ReadLog(NmeaReader& reader, const std::wstring& name, ProjectContent& content)
{
    LogContents read;
    auto segment = std::make_unique<TrkSeg>();
    NmeaLogDates dates(*segment);
    Waypoint* previous = nullptr;
    bool previousRmcDate = false;
    double previousTime = DBL_MAX;
    for (;;) {
        const NmeaReader::ReadResult result = reader.ReadNext();
        if (result == NmeaReader::ReadResult::End)
            break;
        if (result != NmeaReader::ReadResult::Sentence)
            continue;
        const bool fix = reader.ParseSentence();
        const NmeaFixValues& values = reader.GetValues();
        if (!fix) {
            // A waypoint sentence is counted; the sentences of fixes, nearly
            // all of a log, are not looked at for it.
            if (reader.IsSentenceType("WPL"))
                ++read.waypointSentences;
            // A ZDA sentence: the date of the points about it.
            if (values.dateTime.valid)
                dates.AddDate(static_cast<std::int64_t>(values.dateTime.value), values.timeOfDay.value);
            continue;
        }
        if (!values.latitude.valid || !values.longitude.valid)
            continue;
        const double time = values.timeOfDay.valid ? values.timeOfDay.value : DBL_MAX;
        if (!previous || time == DBL_MAX || time != previousTime) {
            auto point = std::make_unique<Waypoint>();
            point->lat = values.latitude.value;
            point->lon = values.longitude.value;
            if (values.dateTime.valid)
                point->time = static_cast<std::int64_t>(values.dateTime.value);
            if (values.altitude.valid)
                point->elevation = values.altitude.value;
            previous = point.get();
            previousRmcDate = values.dateTime.valid;
            previousTime = time;
            segment->Append(std::move(point));
            dates.AddPoint(values.timeOfDay.valid, values.timeOfDay.value);
            continue;
        }
        // Another sentence of the same fix (the GGA beside the RMC) adds
        // what the point lacks: the altitude, or the date a GGA cannot
        // give, which replaces one a ZDA gave.
        if (values.altitude.valid)
            previous->elevation = values.altitude.value;
        if (!previousRmcDate && values.dateTime.valid) {
            previous->time = static_cast<std::int64_t>(values.dateTime.value);
            previousRmcDate = true;
        }
    }
    read.points = segment->size();
    if (segment->empty())
        return read;
    auto track = std::make_unique<Track>();
    track->name = name;
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));
    return read;
}

bool FilterNmea::Export(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    AtomicFile file;
    if (!file.Open(WideToPath(path))) {
        SetLastError(FilterError::OpenFailed, WriteFailureReason(file));
        return false;
    }
    // A point off the globe would be written without a position, and the
    // reader would pass over it.
    if (const Waypoint* offGlobe = FindPointOffGlobe(*content, {.tracks = true})) {
        file.Discard();
        SetLastError(FilterError::WriteFailed, DescribePointOffGlobe(*content, *offGlobe));
        return false;
    }
    std::ostream& out = file.Stream();
    for (const Track* track : content->tracks) {
        for (const TrkSeg* segment : *track) {
            for (const Waypoint* point : *segment) {
                if (!WritePoint(*point, out)) {
                    file.Discard();
                    SetLastError(FilterError::WriteFailed, WriteFailureReason(file));
                    return false;
                }
            }
        }
    }
    if (!file.Commit()) {
        SetLastError(FilterError::WriteFailed, WriteFailureReason(file));
        return false;
    }
    return true;
}

bool FilterNmea::WritePoint(const Waypoint& point, std::ostream& out)
{
    char sentence[NmeaSentenceBufferSize];
    const std::int64_t time = point.time;
    const std::size_t length =
        FormatGprmcSentence(sentence, sizeof sentence, &point.lat, &point.lon, point.HasTime() ? &time : nullptr,
                            nullptr, nullptr);
    out.write(sentence, static_cast<std::streamsize>(length < sizeof sentence ? length : sizeof sentence - 1));
    if (!out.good()) {
        SetLastError(FilterError::WriteFailed);
        return false;
    }
    return true;
}
