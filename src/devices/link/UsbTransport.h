#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The pipes of a Garmin USB device as GarminUsbLayer uses them: an
// interrupt pipe and a bulk pipe in, a bulk pipe out. LibusbTransport is
// the real one; tests put a scripted device in its place.
class UsbTransport {
public:
    virtual ~UsbTransport() = default;

    // Opens the first Garmin device and claims its interface.
    virtual bool Open() = 0;
    // Why the last Open failed, in the USB library's words (UTF-8); empty
    // when there was no Garmin device to open.
    virtual std::string GetOpenError() const { return {}; }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The packet size of the bulk pipe out; 0 while closed.
    virtual std::uint32_t GetPacketSize() const = 0;

    // Each read waits at most timeoutMs (a negative value: without limit).
    // The number of bytes read, 0 when the time passed without data, -1 on
    // a failure.
    virtual long ReadInterrupt(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    virtual long ReadBulk(std::uint8_t* buffer, std::size_t size, int timeoutMs) = 0;
    // Writes all bytes on the bulk pipe out (size 0: a zero-length packet);
    // false when not all of them went out.
    virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

// The USB transport of libusb-1.0.
std::unique_ptr<UsbTransport> MakeLibusbTransport();
