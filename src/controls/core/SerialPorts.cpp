/*
 * Marks which serial port numbers are present by trying to open the listed devices. Number i
 * stands for entry i - 1 of the list, so flag 0 is always 0, as are numbers beyond the list.
 */
#include "controls/core/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kMaxPorts = 256;

bool IsPresent(const std::string& path)
{
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // The device exists but someone else holds it, or we may not use it.
    return errno == EACCES || errno == EPERM || errno == EBUSY || errno == ETIMEDOUT;
}

} // namespace

int ProbeComPorts(unsigned char* flags, int count)
{
    return ProbeComPorts(flags, count, ListSerialDevices());
}

int ProbeComPorts(unsigned char* flags, int count, const std::vector<std::string>& devices)
{
    // At most 256 flags are written; with a larger count the rest of the array stays untouched.
    const int ports = std::min(count, kMaxPorts);
    int present = 0;
    for (int i = 0; i < ports; ++i) {
        const bool found = i >= 1 && static_cast<std::size_t>(i) <= devices.size() && IsPresent(devices[i - 1]);
        flags[i] = found ? 1 : 0;
        present += found ? 1 : 0;
    }
    return present;
}
