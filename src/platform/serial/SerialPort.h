#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// A serial device opened for raw 8N1 exchange (no echo, no line editing, no
// translation of CR or LF, no flow control). Any rate the driver takes can be
// asked for: rates without a POSIX constant are set as arbitrary rates.
// Every wait for input is bounded by a time-out given with the call.
class SerialPort {
public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Opens the device (UTF-8 path), not as controlling terminal, and sets
    // it to raw 8N1 at the rate. False (closed again, GetLastErrno telling
    // why) when it does not open, is no terminal or refuses the settings.
    bool Open(const std::string& path, unsigned baud);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int GetFd() const { return fd_; }

    // Waits at most timeoutMs for input and reads what is there, up to size
    // bytes. The number of bytes read; 0 when the time-out passed without
    // input; -1 on an error (a hang-up included).
    ssize_t Read(char* buffer, std::size_t size, int timeoutMs);

    // Writes all bytes; false on an error.
    bool Write(const char* data, std::size_t size);

    int GetLastErrno() const { return lastErrno_; }

    // The rate as the driver holds it for output; 0 when it cannot be read.
    static unsigned GetRate(int fd);

private:
    int fd_ = -1;
    int lastErrno_ = 0;
};
