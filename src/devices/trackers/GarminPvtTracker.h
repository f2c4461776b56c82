#pragma once

#include "devices/garmin/GarminDevice.h"
#include "devices/link/UsbTransport.h"
#include "devices/trackers/TrackerCore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Follows a Garmin receiver through its position stream (PVT), on a serial
// port or USB. The stream is started again whenever it breaks off, until
// the tracker stops.
class GarminPvtTracker : public TrackerCore {
public:
    struct UsbLink {
        bool strict = false;
    };

    // Serial port n (ResolveSerialPort).
    explicit GarminPvtTracker(unsigned port);
    // A serial device path.
    explicit GarminPvtTracker(const std::string& devicePath);
    // The first Garmin on USB (through the transport given, or libusb).
    explicit GarminPvtTracker(UsbLink link, std::unique_ptr<UsbTransport> transport = nullptr);
    ~GarminPvtTracker() override;

    // Takes one packet of the stream: the PVT data, the satellite data, or
    // neither. False once the tracker stops.
    static bool OnPvtPacket(const std::vector<std::uint8_t>* pvt, const std::vector<std::uint8_t>* satellites,
                            void* tracker);

    // Size of a PVT record and of a satellite entry as read here.
    static constexpr std::size_t PvtSize = 58;
    static constexpr std::size_t SatelliteEntry = 7;

private:
    void Start();
    void Stop();
    void ThreadMain();
    void TakePvt(const std::vector<std::uint8_t>& pvt);
    void TakeSatellites(const std::vector<std::uint8_t>& satellites);

    GarminDevice device_;
};
