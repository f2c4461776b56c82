/*
 * Reads and resets a process's memory figures through its proc files. Both calls build the path
 * with one helper and keep no state between them, and a file that does not open gives 0 or false.
 */
#include "platform/memory/ProcessStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// /proc/self/NAME or /proc/PID/NAME.
std::string ProcPath(pid_t process, const char* name)
{
    return (process == 0 ? std::string("/proc/self/") : "/proc/" + std::to_string(process) + "/") + name;
}

} // namespace

std::uint64_t ProcessStatusBytes(pid_t process, std::string_view name)
{
    std::FILE* status = std::fopen(ProcPath(process, "status").c_str(), "re");
    if (status == nullptr)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The colon must follow the name directly, so a name that is only the start of a longer
        // one does not match. The length test comes first and keeps both reads inside the line.
        if (std::strlen(line) > name.size() && name.compare(0, name.size(), line, name.size()) == 0 &&
            line[name.size()] == ':') {
            kib = std::strtoull(line + name.size() + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib * 1024;
}

bool ResetResidentPeak(pid_t process)
{
    const int clear = ::open(ProcPath(process, "clear_refs").c_str(), O_WRONLY | O_CLOEXEC);
    const bool reset = clear >= 0 && ::write(clear, "5", 1) == 1;
    if (clear >= 0)
        ::close(clear);
    return reset;
}
