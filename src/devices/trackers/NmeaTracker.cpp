/*
 * Keeps a live fix from an NMEA receiver. Start tests the opened port on the constructing thread;
 * only after that does the worker take over reader_ and read until the stop flag is set. Take logs
 * each good sentence and then rebuilds fix_ from the parsed values, both under the shared lock.
 */
#include "devices/trackers/NmeaTracker.h"

#include <chrono>
#include <ctime>

NmeaTracker::NmeaTracker(int port, unsigned baud)
{
    Start(reader_.OpenComPort(port, baud, ReadTimeoutMs));
}

NmeaTracker::NmeaTracker(const std::string& devicePath, unsigned baud)
{
    Start(reader_.OpenDevice(devicePath, baud, ReadTimeoutMs));
}

NmeaTracker::~NmeaTracker()
{
    // The worker reads through reader_, so it must end before the port closes.
    StopWorker();
    reader_.Close();
    SetLogFile(std::wstring());
}

void NmeaTracker::Start(bool opened)
{
    if (!opened || !reader_.ReadSentence()) {
        reader_.Close();
        return;
    }
    if (!StartWorker([this] { ThreadMain(); }))
        reader_.Close();
}

void NmeaTracker::ThreadMain()
{
    std::string text;
    while (!Stopping()) {
        const auto start = std::chrono::steady_clock::now();
        switch (reader_.ReadNext(&text)) {
        case NmeaReader::ReadResult::Sentence:
            Take(text);
            break;
        case NmeaReader::ReadResult::BadSentence:
            break;
        case NmeaReader::ReadResult::End:
            // A time-out took its time already; a port that fails at once
            // (an unplugged receiver) is not asked again at once.
            PauseAfter(start);
            break;
        }
    }
}

void NmeaTracker::Take(const std::string& text)
{
    const std::lock_guard<std::mutex> hold(lock_);
    // Logging comes before parsing, so a sentence that yields no fix is logged too.
    if (log_.IsOpen())
        log_.Write(text);
    if (!reader_.ParseSentence())
        return;
    const NmeaFixValues& v = reader_.GetValues();
    // Starting from an empty fix drops old values: without a valid latitude and longitude the
    // tracker has no position.
    fix_ = GpsFix{};
    if (!v.latitude.valid)
        return;
    fix_.latitude = v.latitude.value;
    if (!v.longitude.valid)
        return;
    fix_.longitude = v.longitude.value;
    fix_.time = static_cast<std::int64_t>(std::time(nullptr));
    if (v.speed.valid)
        fix_.speed = v.speed.value / 3.6;
    if (v.altitude.valid)
        fix_.altitude = v.altitude.value;
    if (v.satellites.valid)
        fix_.satellites = static_cast<std::int64_t>(v.satellites.value);
    if (v.course.valid)
        fix_.course = v.course.value;
}
