/*
 * Derives the header and tile file names of a sheet and checks, deletes or compares files.
 * Checking and deleting go through SplitTop50MapPath, so either extension or none leads to the
 * same pair, while IsSameFile takes its paths as they stand.
 */
#include "raster/format/Top50MapPath.h"

#include "platform/files/PathBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>

bool SplitTop50MapPath(const std::wstring& path, std::wstring& headerPath, std::wstring& tilePath)
{
    if (path.empty())
        return false;
    std::wstring base = path;
    if (base.size() >= 4) {
        std::wstring ext = base.substr(base.size() - 4);
        for (wchar_t& c : ext)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        // The extensions added below are lower case whatever was cut off: "a/MAP.MPR" gives
        // "a/MAP.mph" and "a/MAP.mpr".
        if (ext == L".mph" || ext == L".mpr")
            base.resize(base.size() - 4);
    }
    headerPath = base + L".mph";
    tilePath = base + L".mpr";
    return true;
}

bool Top50MapFilesExist(const std::wstring& path)
{
    std::wstring header, tiles;
    if (!SplitTop50MapPath(path, header, tiles))
        return false;
    struct stat st;
    return ::stat(WideToPath(header).c_str(), &st) == 0 || ::stat(WideToPath(tiles).c_str(), &st) == 0;
}

bool DeleteTop50MapFiles(const std::wstring& path)
{
    std::wstring header, tiles;
    if (!SplitTop50MapPath(path, header, tiles))
        return false;
    if (::unlink(WideToPath(header).c_str()) != 0)
        return false;
    return ::unlink(WideToPath(tiles).c_str()) == 0;
}

bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    struct stat sa, sb;
    if (::stat(WideToPath(a).c_str(), &sa) != 0 || ::stat(WideToPath(b).c_str(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both are compared.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
