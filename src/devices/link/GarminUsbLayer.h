#pragma once

#include "devices/link/GarminPhysicalLayer.h"
#include "devices/link/UsbTransport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The Garmin protocol on USB: packets with a 12-byte header (type, id, data
// size) on the bulk pipes; the device announces data on the interrupt pipe,
// where small packets also arrive whole. Up to two packets are read ahead.
//
// Every read waits at most ReadTimeoutMs, in strict mode too: a device that
// falls silent fails the read instead of holding its caller for ever.
class GarminUsbLayer : public GarminPhysicalLayer {
public:
    static constexpr int ReadTimeoutMs = 1500;
    static constexpr std::size_t HeaderSize = 12;
    static constexpr std::size_t BufferSize = 4096;
    static constexpr std::size_t InterruptPiece = 64;
    static constexpr std::uint8_t TransportType = 0;
    static constexpr std::uint8_t ApplicationType = 20;
    static constexpr std::uint16_t StartSession = 5;
    static constexpr std::uint16_t SessionStarted = 6;
    static constexpr std::uint16_t DataAvailable = 2;

    // Without a transport, libusb's.
    explicit GarminUsbLayer(std::unique_ptr<UsbTransport> transport = nullptr);
    ~GarminUsbLayer() override;

    // Opens the first Garmin device and starts its session.
    bool Open(bool strict);
    // Why the last Open failed, for the user; empty after a success.
    const std::wstring& GetOpenError() const { return openError_; }

    bool IsOpen() const override { return transport_->IsOpen(); }
    void Close() override;
    // False, nothing written, for id 0.
    bool WritePacket(const GarminPacket& packet) override;
    bool ReadPacket(GarminPacket& packet) override;
    bool HasPendingData() const override { return !queue_.empty(); }
    std::uint32_t GetMaxDataSize() const override { return 0xFFFFFFFFu; }

private:
    struct QueuedPacket {
        std::uint8_t type = 0;
        GarminPacket packet;
    };

    bool SendPacket(const GarminPacket& packet, bool application);
    bool ReceivePacket(GarminPacket& packet, bool& application);
    int ReadWait() const { return BoundedWait(ReadTimeoutMs); }
    // Cuts the first whole packet off the accumulated bytes; false when
    // they hold less than its header announces.
    bool CutPacket(QueuedPacket& out);

    std::unique_ptr<UsbTransport> transport_;
    std::uint32_t packetSize_ = 0;
    std::array<std::uint8_t, BufferSize> buffer_{};
    std::vector<std::uint8_t> accumulated_;
    std::deque<QueuedPacket> queue_;
    bool bulkDrained_ = false;
    bool strict_ = false;
    std::wstring openError_;
};
