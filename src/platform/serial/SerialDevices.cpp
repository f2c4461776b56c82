/*
 * Turns port numbers into device paths and tells which ports are present. A folder scan sorts the
 * devices by kind and then by number, and a port's number is its place in that list. A
 * process-wide map of user-chosen paths, guarded by one mutex, is laid over the list both when a
 * port is resolved and when ports are probed. The scan runs anew on each call, so numbers can
 * shift when devices come or go.
 */
#include "platform/serial/SerialDevices.h"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <map>
#include <mutex>
#include <string_view>

namespace {

// The order here is the port order, and the index of a prefix is also the index of its group in
// ListSerialDevices; the 4 in KindOf and the 4 groups there must match the length of this array.
constexpr std::string_view kKinds[] = {"ttyS", "ttyUSB", "ttyACM", "rfcomm"};

// Something must follow the prefix: "ttyUSB0" gives 1, a bare "ttyUSB" gives -1.
int KindOf(std::string_view name)
{
    for (int k = 0; k < 4; ++k) {
        const std::string_view prefix = kKinds[k];
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
            return k;
    }
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Name order with runs of digits compared by their value.
bool NaturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            std::string_view da = a.substr(i, ei - i);
            std::string_view db = b.substr(j, ej - j);
            while (da.size() > 1 && da.front() == '0')
                da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0')
                db.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, so no conversion is
            // needed that could overflow: for ttyS2 and ttyS10 the runs are "2" and "10", and 1
            // digit sorts before 2.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Keeps ttyS01 and ttyS1 distinct, in that order; as equals, their order after the sort would
    // be unspecified.
    return a < b; // equal up to leading zeros
}

} // namespace

std::vector<std::string> ListSerialDevices(const std::string& deviceFolder)
{
    std::vector<std::string> names[4];
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR* dir = opendir(deviceFolder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const int kind = KindOf(entry->d_name);
            if (kind >= 0)
                names[kind].emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::string folder = deviceFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::vector<std::string> devices;
    for (auto& kind : names) {
        std::sort(kind.begin(), kind.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
        for (const std::string& name : kind)
            devices.push_back(folder + name);
    }
    return devices;
}

namespace {

// Guards PortMap; each access to the map below takes it first.
std::mutex& MapLock()
{
    static std::mutex lock;
    return lock;
}

std::map<unsigned, std::string>& PortMap()
{
    static std::map<unsigned, std::string> map;
    return map;
}

} // namespace

std::string ResolveSerialPort(unsigned port)
{
    if (port == 0)
        return {};
    {
        // The inner block releases the lock before the folder is scanned. A mapped path is
        // returned without checking that it exists.
        const std::lock_guard<std::mutex> hold(MapLock());
        const auto found = PortMap().find(port);
        if (found != PortMap().end())
            return found->second;
    }
    const std::vector<std::string> devices = ListSerialDevices();
    if (port > devices.size())
        return {};
    // With ttyS0, ttyS1 and ttyUSB0 present, port 3 is devices[2], which is ttyUSB0.
    return devices[port - 1];
}

void SetSerialPortPath(unsigned port, const std::string& path)
{
    const std::lock_guard<std::mutex> hold(MapLock());
    if (path.empty())
        PortMap().erase(port);
    else
        PortMap()[port] = path;
}

void ClearSerialPortPaths()
{
    const std::lock_guard<std::mutex> hold(MapLock());
    PortMap().clear();
}

namespace probe {

constexpr int kMaxPorts = 256;

bool IsPresent(const std::string& path)
{
    if (path.empty())
        return false;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    // The device exists but someone else holds it, or we may not use it.
    return errno == EACCES || errno == EPERM || errno == EBUSY || errno == ETIMEDOUT;
}

} // namespace probe

int ProbeComPorts(unsigned char* flags, int count)
{
    // The profile's mapped paths win over the enumeration, as when a port is opened.
    std::vector<std::string> devices = ListSerialDevices();
    // Makes room for mapped ports beyond the enumerated ones: with 2 devices and port 7 mapped,
    // devices[6] gets the path and the empty entries between are probed as absent.
    if (devices.size() < static_cast<std::size_t>(probe::kMaxPorts))
        devices.resize(static_cast<std::size_t>(probe::kMaxPorts));
    {
        const std::lock_guard<std::mutex> hold(MapLock());
        for (const auto& [port, path] : PortMap()) {
            if (port >= 1 && port <= devices.size())
                devices[port - 1] = path;
        }
    }
    return ProbeComPorts(flags, count, devices);
}

// Writes only the first min(count, 256) flags, so the array needs that much room. Port 0 is never
// present, hence a count of 10 probes ports 1 to 9.
int ProbeComPorts(unsigned char* flags, int count, const std::vector<std::string>& devices)
{
    const int ports = std::min(count, probe::kMaxPorts);
    int present = 0;
    for (int i = 0; i < ports; ++i) {
        const bool found = i >= 1 && static_cast<std::size_t>(i) <= devices.size() && probe::IsPresent(devices[i - 1]);
        flags[i] = found ? 1 : 0;
        present += found ? 1 : 0;
    }
    return present;
}
