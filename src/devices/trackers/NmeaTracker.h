#pragma once

#include "devices/nmea/NmeaReader.h"
#include "devices/trackers/TrackerCore.h"

#include <string>

// Follows an NMEA 0183 receiver on a serial port: every RMC or GGA
// sentence read rebuilds the fix from what the reader holds.
class NmeaTracker : public TrackerCore {
public:
    // How long one read waits for the receiver.
    static constexpr int ReadTimeoutMs = 1500;

    // Serial port n (ResolveSerialPort) at the rate.
    NmeaTracker(int port, unsigned baud);
    // A serial device path at the rate.
    NmeaTracker(const std::string& devicePath, unsigned baud);
    ~NmeaTracker() override;

private:
    // Opens the port and reads one sentence as a check.
    void Start(bool opened);
    void ThreadMain();
    void Take(const std::string& text);

    NmeaReader reader_;
};
