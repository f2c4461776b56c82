#pragma once

// The descriptors of this process that a program it starts would get
// without being given them: those open without close-on-exec, past the
// standard three.

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kvtest {

inline std::vector<int> DescriptorsHandedOn()
{
    std::vector<int> handedOn;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return handedOn;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == ::dirfd(folder))
            continue;
        const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0)
            handedOn.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    std::sort(handedOn.begin(), handedOn.end());
    return handedOn;
}

} // namespace kvtest
