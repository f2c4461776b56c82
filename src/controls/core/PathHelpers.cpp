/*
 * Splits off the folder of a path, makes a file name absolute and finds the running program's own
 * file. The first is plain text work; the others ask the system, for the working folder and for
 * the target of the /proc/self/exe link.
 */
#include "controls/core/PathHelpers.h"

#include "platform/files/PathBytes.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

void GetPathFolder(std::wstring& out, const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        out.clear();
    else if (slash == 0)
        out = L"/";
    else
        out = path.substr(0, slash);
}

void GetFullPath(std::wstring& out, const std::wstring& fileName)
{
    constexpr std::size_t kCapacity = 4096;
    // Set first, so that every early return below leaves the name as it was given.
    out = fileName;
    if (fileName.empty())
        return;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(WideToPath(fileName), error);
    if (error)
        return;
    const std::wstring result = PathToWide(full.lexically_normal().string());
    if (result.size() >= kCapacity)
        return;
    out = result;
}

bool GetModulePath(std::wstring& out)
{
    std::string buffer(260, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return false; // without /proc the program cannot name its own file
        // readlink cuts a long target short without an error, so a result that fills the buffer
        // may be incomplete. Only a shorter one is taken; otherwise the size doubles, 260 to 520
        // and so on, and the link is read again.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    out = PathToWide(buffer);
    return true;
}
