#pragma once

#include "devices/link/UsbTransport.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace kvtest {

// A USB Garmin in memory: what its pipes will deliver, read by read, and
// what was written to it. An exhausted pipe answers like a time-out (0); a
// read without time-out on it is counted, as a real silent device would
// never answer it.
class FakeUsbTransport : public UsbTransport {
public:
    struct Log {
        std::vector<std::string> writes;
        int interruptReads = 0;
        int bulkReads = 0;
        std::vector<int> timeouts;  // of every read
        int waitsWithoutLimit = 0;  // reads that would never have returned
    };

    FakeUsbTransport(std::uint32_t packetSize, Log* log) : packetSize_(packetSize), log_(log) {}

    std::deque<std::string> interrupt;
    std::deque<std::string> bulk;
    bool failOpen = false;
    std::string openError;  // what the library says when the open fails

    bool Open() override { return open_ = !failOpen; }
    std::string GetOpenError() const override { return failOpen ? openError : std::string(); }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::uint32_t GetPacketSize() const override { return open_ ? packetSize_ : 0; }
    long ReadInterrupt(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        ++log_->interruptReads;
        return Take(interrupt, buffer, size, timeoutMs);
    }
    long ReadBulk(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        ++log_->bulkReads;
        return Take(bulk, buffer, size, timeoutMs);
    }
    bool Write(const std::uint8_t* data, std::size_t size) override
    {
        log_->writes.emplace_back(reinterpret_cast<const char*>(data), size);
        return open_;
    }

private:
    long Take(std::deque<std::string>& pipe, std::uint8_t* buffer, std::size_t size, int timeoutMs)
    {
        log_->timeouts.push_back(timeoutMs);
        if (pipe.empty()) {
            if (timeoutMs < 0)
                ++log_->waitsWithoutLimit;
            return 0;
        }
        std::string piece = pipe.front();
        pipe.pop_front();
        if (piece.size() > size)
            return -1;
        std::memcpy(buffer, piece.data(), piece.size());
        return static_cast<long>(piece.size());
    }

    std::uint32_t packetSize_;
    Log* log_;
    bool open_ = false;
};

// A USB packet: 12-byte header (type, id, size) and data.
inline std::string UsbPacket(std::uint8_t type, std::uint16_t id, const std::string& data)
{
    std::string p(12, '\0');
    p[0] = static_cast<char>(type);
    p[4] = static_cast<char>(id & 0xFF);
    p[5] = static_cast<char>(id >> 8);
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        p[8 + static_cast<std::size_t>(i)] = static_cast<char>(n >> (8 * i));
    return p + data;
}

} // namespace kvtest
