#pragma once

#include "devices/link/GarminPacket.h"

#include <cstdint>

// A link that moves single packets between us and a Garmin device: a serial
// port (GarminComLayer) or USB (GarminUsbLayer). Reads and writes block the
// calling thread, but every wait is bounded unless a layer says otherwise;
// both answer false on any failure and leave the layer open. A layer is
// used by one thread at a time.
class GarminPhysicalLayer {
public:
    virtual ~GarminPhysicalLayer() = default;

    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    virtual bool WritePacket(const GarminPacket& packet) = 0;
    virtual bool ReadPacket(GarminPacket& packet) = 0;
    // Whether more packets may be read without waiting for the device to
    // be asked (the serial layer cannot tell and always says true).
    virtual bool HasPendingData() const = 0;
    // The largest data size one packet may carry.
    virtual std::uint32_t GetMaxDataSize() const = 0;
};
