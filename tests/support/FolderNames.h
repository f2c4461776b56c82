#pragma once

#include <dirent.h>
#include <set>
#include <string>

namespace kvtest {

// The names in a folder, without those starting with a dot; none when it
// cannot be read.
inline std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        ::closedir(dir);
    }
    return names;
}

} // namespace kvtest
