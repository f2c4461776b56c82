// The NMEA sentence reader on any bytes, as from a log (UTF-16 too) or a
// receiver: no sanitizer finding, every value it takes is a finite number in
// its range, the copy of each sentence reads back as the same sentence, and
// a position it takes is written by the RMC writer and read back where it
// was.
#include "FuzzTarget.h"

#include "devices/nmea/NmeaReader.h"
#include "devices/nmea/NmeaSentences.h"
#include "filters/core/FilterTime.h"
#include "filters/nmea/FilterNmea.h"
#include "geo/model/ProjectContent.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

void CheckValues(const NmeaFixValues& v)
{
    for (const NmeaValue* value : {&v.timeOfDay, &v.latitude, &v.longitude, &v.course, &v.speed, &v.satellites,
                                   &v.altitude, &v.dateTime})
        KV_FUZZ_CHECK(!value->valid || std::isfinite(value->value));
    KV_FUZZ_CHECK(v.latitude.valid == v.longitude.valid);
    KV_FUZZ_CHECK(!v.latitude.valid || std::fabs(v.latitude.value) <= 90.0);
    KV_FUZZ_CHECK(!v.longitude.valid || std::fabs(v.longitude.value) <= 180.0);
    KV_FUZZ_CHECK(!v.timeOfDay.valid || (v.timeOfDay.value >= 0.0 && v.timeOfDay.value < 86401.0));
    KV_FUZZ_CHECK(!v.dateTime.valid || v.timeOfDay.valid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    NmeaReader reader;
    reader.OpenBytes(bytes);
    std::string copy;
    for (;;) {
        const NmeaReader::ReadResult result = reader.ReadNext(&copy);
        if (result == NmeaReader::ReadResult::End)
            break;
        if (result != NmeaReader::ReadResult::Sentence)
            continue;
        const std::string body = reader.GetBody();
        KV_FUZZ_CHECK(body.size() <= NmeaReader::MaxBody);
        if (!body.empty()) {
            NmeaReader again;
            again.OpenBytes(copy);
            KV_FUZZ_CHECK(again.ReadSentence());
            KV_FUZZ_CHECK(body == again.GetBody());
        }
        // A date sentence answers false, but its values count too.
        const bool fix = reader.ParseSentence();
        const NmeaFixValues& values = reader.GetValues();
        CheckValues(values);
        if (!fix || !values.latitude.valid)
            continue;
        char sentence[NmeaSentenceBufferSize];
        const std::int64_t time = values.dateTime.valid ? static_cast<std::int64_t>(values.dateTime.value) : 0;
        const std::size_t length = FormatGprmcSentence(sentence, sizeof sentence, &values.latitude.value,
                                                       &values.longitude.value, values.dateTime.valid ? &time : nullptr,
                                                       nullptr, nullptr);
        KV_FUZZ_CHECK(length < sizeof sentence);
        NmeaReader written;
        written.OpenBytes(std::string_view(sentence, length));
        KV_FUZZ_CHECK(written.ReadSentence() && written.ParseSentence());
        const NmeaFixValues& back = written.GetValues();
        KV_FUZZ_CHECK(back.latitude.valid && std::fabs(back.latitude.value - values.latitude.value) < 1e-6);
        KV_FUZZ_CHECK(std::fabs(back.longitude.value - values.longitude.value) < 1e-6);
        KV_FUZZ_CHECK(back.dateTime.valid == values.dateTime.valid);
    }

    // The log import over the same bytes keeps every point in the world
    // and its time within the years a time is written in, and counts as
    // many points as it keeps.
    NmeaReader log;
    log.OpenBytes(bytes);
    ProjectContent content;
    const FilterNmea::LogContents read = FilterNmea::ReadLog(log, L"fuzz", content);
    std::size_t points = 0;
    for (const Track* track : content.tracks) {
        for (const TrkSeg* segment : *track) {
            for (const Waypoint* point : *segment) {
                KV_FUZZ_CHECK(std::fabs(point->lat) <= 90.0 && std::fabs(point->lon) <= 180.0);
                KV_FUZZ_CHECK(!point->HasTime() || !FormatIso8601Time(point->time).empty());
                ++points;
            }
        }
    }
    KV_FUZZ_CHECK(points == read.points);
    return 0;
}
