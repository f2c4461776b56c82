#pragma once

#include "devices/link/GarminPacket.h"

#include <cstdint>
#include <functional>
#include <utility>

// A link that moves single packets between us and a Garmin device: a serial
// port (GarminComLayer) or USB (GarminUsbLayer). Reads and writes block the
// calling thread, but every wait is bounded unless a layer says otherwise;
// both answer false on any failure and leave the layer open. A layer is
// used by one thread at a time.
class GarminPhysicalLayer {
public:
    // Why an open link is of no use: nothing came back from the device.
    static constexpr const wchar_t* NoAnswerText = L"the device does not answer.";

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

    // Bounds every wait of a read at timeoutMs where the layer's own limit
    // is longer (0: the layer's own limits again), and makes a read give up
    // before each wait once stop answers true (empty: never).
    void SetReadLimits(int timeoutMs, std::function<bool()> stop)
    {
        readLimitMs_ = timeoutMs;
        stop_ = std::move(stop);
    }

protected:
    // How long one wait of a read may take: the layer's own limit (negative:
    // none), or the shorter one set.
    int BoundedWait(int ownMs) const
    {
        if (readLimitMs_ > 0 && (ownMs < 0 || readLimitMs_ < ownMs))
            return readLimitMs_;
        return ownMs;
    }
    bool StopRequested() const { return stop_ && stop_(); }

private:
    int readLimitMs_ = 0;
    std::function<bool()> stop_;
};
