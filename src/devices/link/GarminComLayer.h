#pragma once

#include "devices/link/GarminPhysicalLayer.h"
#include "platform/serial/SerialPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The Garmin serial protocol on a serial port at 9600 baud, 8N1: frames
// DLE id size data checksum DLE ETX with every DLE (0x10) in size, data and
// checksum doubled; each packet received is answered with an
// acknowledgement (id 6), each packet sent waits for one.
//
// No wait is without limit: a read fails after ReadTimeoutMs without a
// byte, a write after WriteTimeoutMs of a port that takes nothing.
class GarminComLayer : public GarminPhysicalLayer {
public:
    static constexpr int ReadTimeoutMs = 1000;
    static constexpr int WriteTimeoutMs = 3000;
    static constexpr unsigned Baud = 9600;
    static constexpr std::uint16_t AckId = 6;
    static constexpr std::uint16_t NakId = 21;
    static constexpr std::uint32_t MaxData = 255;
    // The longest frame: DLE, id, size and its stuffing, 255 data bytes
    // each doubled, checksum doubled, DLE, ETX.
    static constexpr std::size_t MaxFrame = 518;

    GarminComLayer() = default;
    ~GarminComLayer() override;

    // Port n as ResolveSerialPort names it.
    bool Open(unsigned port);
    // A device path (UTF-8).
    bool OpenPath(const std::string& path);
    // The errno of the last failed open.
    int GetLastErrno() const { return port_.GetLastErrno(); }

    bool IsOpen() const override { return port_.IsOpen(); }
    void Close() override;
    // False, nothing written, for more than MaxData data bytes.
    bool WritePacket(const GarminPacket& packet) override;
    bool ReadPacket(GarminPacket& packet) override;
    bool HasPendingData() const override { return true; }
    std::uint32_t GetMaxDataSize() const override { return MaxData; }

private:
    bool WriteFrame(const GarminPacket& packet);
    bool ReadFrame(GarminPacket& packet);
    bool SendAck(std::uint16_t id);
    bool WaitForAck(std::uint16_t id);
    bool NextByte(std::uint8_t& byte);

    SerialPort port_;
    std::array<char, 520> frame_{};
    // Input read ahead of the state machine; emptied with the port's input.
    std::array<char, 64> input_{};
    std::size_t inputPos_ = 0;
    std::size_t inputEnd_ = 0;
};
