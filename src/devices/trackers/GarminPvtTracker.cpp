/*
 * Keeps a live fix from a Garmin receiver's PVT stream. A constructor opens the device and starts
 * the worker, which runs the stream again and again until the stop flag is set. The device hands
 * its packets to the static OnPvtPacket, which passes them to TakeSatellites and TakePvt on the
 * tracker. Those two write fix_ under lock_, the lock that polling callers take as well, and
 * TakePvt also adds an RMC and a GGA sentence to an open log. The satellite count is kept between
 * packets, so a position is logged with the last count received.
 */
#include "devices/trackers/GarminPvtTracker.h"

#include "devices/garmin/GarminRecords.h"
#include "devices/nmea/NmeaSentences.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Builds the bits from p[7] down to p[0], so the record's little-endian order is read correctly on
// any host and at any alignment; memcpy then turns the bits into a double without an aliasing
// cast.
double GetDouble(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

} // namespace

GarminPvtTracker::GarminPvtTracker(unsigned port)
{
    if (device_.OpenCom(port))
        Start();
}

GarminPvtTracker::GarminPvtTracker(const std::string& devicePath)
{
    if (device_.OpenPath(devicePath))
        Start();
}

GarminPvtTracker::GarminPvtTracker(UsbLink link, std::unique_ptr<UsbTransport> transport)
{
    if (device_.OpenUsb(link.strict, std::move(transport)))
        Start();
}

GarminPvtTracker::~GarminPvtTracker()
{
    // The worker uses this object and its members, so it must have ended before they are
    // destroyed.
    Stop();
    SetLogFile(std::wstring());
}

void GarminPvtTracker::Start()
{
    if (!StartWorker([this] { ThreadMain(); }))
        device_.Close();
}

void GarminPvtTracker::Stop()
{
    // Waiting for the worker first keeps device_ from being closed while RunPvt still uses it.
    StopWorker();
    device_.Close();
}

void GarminPvtTracker::ThreadMain()
{
    while (!Stopping()) {
        const auto start = std::chrono::steady_clock::now();
        device_.RunPvt(&GarminPvtTracker::OnPvtPacket, this);
        PauseAfter(start);
    }
}

bool GarminPvtTracker::OnPvtPacket(const std::vector<std::uint8_t>* pvt, const std::vector<std::uint8_t>* satellites,
                                   void* tracker)
{
    auto* self = static_cast<GarminPvtTracker*>(tracker);
    // Satellites come first, so a position given in the same call is logged with the new count.
    if (satellites != nullptr)
        self->TakeSatellites(*satellites);
    if (pvt != nullptr)
        self->TakePvt(*pvt);
    return !self->Stopping();
}

void GarminPvtTracker::TakeSatellites(const std::vector<std::uint8_t>& satellites)
{
    std::int64_t count = 0;
    // At most 12 entries count, and only whole ones: 20 bytes hold two entries of 7, and the last
    // 6 bytes are ignored.
    for (std::size_t entry = 0; entry < 12 && (entry + 1) * SatelliteEntry <= satellites.size(); ++entry) {
        if (satellites[entry * SatelliteEntry + 6] & 1)
            ++count;
    }
    const std::lock_guard<std::mutex> hold(lock_);
    fix_.satellites = count;
}

void GarminPvtTracker::TakePvt(const std::vector<std::uint8_t>& pvt)
{
    using GarminRecords::GetFloat;
    // The furthest read below is the four-byte float at offset 54, which ends exactly at PvtSize,
    // so this one check covers them all.
    if (pvt.size() < PvtSize)
        return;
    const std::uint8_t* d = pvt.data();
    const unsigned fixType = GarminRecords::Get16(d + 16);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    char rmc[NmeaSentenceBufferSize];
    char gga[NmeaSentenceBufferSize];
    const std::lock_guard<std::mutex> hold(lock_);
    if (fixType <= 1) {
        // No fix: the last position stays; the log notes the time only.
        if (log_.IsOpen()) {
            const std::size_t r = FormatGprmcSentence(rmc, sizeof rmc, nullptr, nullptr, &now, nullptr, nullptr);
            const std::size_t g = FormatGpggaSentence(gga, sizeof gga, nullptr, nullptr, &now, nullptr, nullptr,
                                                      nullptr, nullptr);
            log_.Write(std::string_view(rmc, std::min(r, sizeof rmc - 1)));
            log_.Write(std::string_view(gga, std::min(g, sizeof gga - 1)));
        }
        return;
    }
    const double lat = GetDouble(d + 26) * kDegreesPerRadian;
    const double lon = GetDouble(d + 34) * kDegreesPerRadian;
    // Written as a negated test so that NaN, which fails every comparison, is turned away too; the
    // previous fix then stays whole.
    if (!(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0))
        return;
    const double east = GetFloat(d + 42);
    const double north = GetFloat(d + 46);
    const double up = GetFloat(d + 50);
    const double mslHeight = GetFloat(d + 54);
    // A velocity or height that is no finite number (a float field of NaN
    // or infinity) is no reading: the fix shows it as unknown.
    const bool velocity = std::isfinite(east) && std::isfinite(north) && std::isfinite(up);
    const double altitude = GetFloat(d) + mslHeight;
    fix_.time = now;
    fix_.latitude = lat;
    fix_.longitude = lon;
    // Speed includes the vertical part: east 3, north 4 and up 12 give 13, not 5.
    fix_.speed = velocity ? std::sqrt(east * east + north * north + up * up) : GpsFix::NoValue;
    fix_.altitude = std::isfinite(altitude) ? altitude : GpsFix::NoValue;
    // Negating both parts and adding 180 brings the angle into 0 to 360 without a branch: due east
    // (1, 0) gives atan2(-1, -0) = -90 and so 90.
    fix_.course = velocity ? std::atan2(-east, -north) * kDegreesPerRadian + 180.0 : GpsFix::NoPosition;
    if (log_.IsOpen()) {
        const double error = GetFloat(d + 8);
        // The same float with its sign turned: 150 at offset 0 and -48 at offset 54 give an
        // altitude of 102 and a separation of 48.
        const double separation = -mslHeight;
        // The 0 only keeps the cast in range; an unknown count goes to the GGA sentence as a null
        // pointer.
        const unsigned satellites = fix_.satellites < 0 ? 0u : static_cast<unsigned>(fix_.satellites);
        const std::size_t r = FormatGprmcSentence(rmc, sizeof rmc, &fix_.latitude, &fix_.longitude, &fix_.time,
                                                  velocity ? &fix_.course : nullptr,
                                                  velocity ? &fix_.speed : nullptr);
        const std::size_t g = FormatGpggaSentence(gga, sizeof gga, &fix_.latitude, &fix_.longitude, &fix_.time,
                                                  fix_.satellites < 0 ? nullptr : &satellites, &error,
                                                  std::isfinite(altitude) ? &fix_.altitude : nullptr,
                                                  &separation);
        log_.Write(std::string_view(rmc, std::min(r, sizeof rmc - 1)));
        log_.Write(std::string_view(gga, std::min(g, sizeof gga - 1)));
    }
}
