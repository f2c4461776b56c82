// Follows a live receiver on a serial device path for some seconds.
//
//   live_track PATH nmea|garmin SECONDS [LOGBASE]
//
// Once it has a fix, prints every 200 ms "lat lon speed course sats"
// (degrees, m/s, degrees true, count); nothing before the first fix. With
// LOGBASE the tracker logs to LOGBASE.nmea.txt. NMEA receivers are read at
// 4800 baud. Exits 1 when the receiver does not answer.
#include "devices/trackers/GarminPvtTracker.h"
#include "devices/trackers/NmeaTracker.h"
#include "geo/base/TextConvert.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

int main(int argc, char** argv)
{
    const bool nmea = argc >= 4 && std::strcmp(argv[2], "nmea") == 0;
    if (argc < 4 || argc > 5 || (!nmea && std::strcmp(argv[2], "garmin") != 0)) {
        std::fputs("usage: live_track PATH nmea|garmin SECONDS [LOGBASE]\n", stderr);
        return 2;
    }
    std::unique_ptr<IGpsTracker> tracker;
    if (nmea)
        tracker = std::make_unique<NmeaTracker>(std::string(argv[1]), 4800u);
    else
        tracker = std::make_unique<GarminPvtTracker>(std::string(argv[1]));
    if (!tracker->IsConnected()) {
        std::fputs("Unable to open live tracking device.\n", stderr);
        return 1;
    }
    if (argc == 5 && !tracker->SetLogFile(Utf8ToWide(argv[4])))
        std::fprintf(stderr, "cannot create %s.nmea.txt\n", argv[4]);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[3]));
    auto next = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        GpsFix fix;
        if (tracker->GetFix(fix)) {
            std::printf("%.7f %.7f %.2f %.1f %lld\n", fix.latitude, fix.longitude,
                        fix.speed == GpsFix::NoValue ? 0.0 : fix.speed,
                        fix.course == GpsFix::NoPosition ? 0.0 : fix.course, static_cast<long long>(fix.satellites));
            std::fflush(stdout);
        }
        next += std::chrono::milliseconds(200);
        std::this_thread::sleep_until(next);
    }
    return 0;
}
