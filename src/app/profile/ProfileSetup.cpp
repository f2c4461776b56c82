/*
 * Picks the store that holds a profile's settings and gets it ready. SetupProfile asks
 * LocateIniFile for a path; when there is one, PrepareIniFile creates or converts the file before
 * the path goes to the profile, and otherwise a registry store is loaded and handed over. A newly
 * created INI file is first filled by CopyRegistryToIni, which walks the registry keys
 * recursively. PrepareIniFile returns no result, so the profile is given the path whatever came of
 * the preparation.
 */
#include "app/profile/ProfileSetup.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"
#include "platform/files/FileHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Files from this size on are left as they are.
constexpr off_t LargeIniFile = 0x100000;

std::string Join(const std::string& folder, std::string_view name)
{
    // An empty folder gives the bare name, and a folder that ends in a slash gets no second one:
    // "/" and "a.ini" give "/a.ini".
    if (folder.empty() || folder.back() == '/')
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    // Unset, empty and relative values all come back as an empty string, so callers need only one
    // test.
    if (value == nullptr || value[0] != '/')
        return std::string();
    return value;
}

std::string HomeFolder()
{
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fallback size. The strings that
    // entry points to live in this buffer, so pw_dir must be copied before it goes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only the null result tells that case
    // apart.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/')
        return result->pw_dir;
    return std::string();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    AtomicFile file;
    if (!file.Open(path, 0600))
        return false;
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    return ReadRegularFile(path, static_cast<std::size_t>(LargeIniFile), bytes) == RegularFileRead::Ok;
}

} // namespace

ProfileLocations ProfileLocations::FromEnvironment()
{
    ProfileLocations where;
    where.programFolder = RunningProgramFolder();
    const std::string home = HomeFolder();
    where.configFolder = AbsoluteEnv("XDG_CONFIG_HOME");
    if (where.configFolder.empty() && !home.empty())
        where.configFolder = home + "/.config";
    std::string dataFolder = AbsoluteEnv("XDG_DATA_HOME");
    if (dataFolder.empty() && !home.empty())
        dataFolder = home + "/.local/share";
    if (!dataFolder.empty())
        where.registryPath = Join(Join(dataFolder, ProfileFolderName), "registry.ini");
    return where;
}

bool LocateIniFile(const std::string& iniPath, const ProfileLocations& where, std::string& path)
{
    const std::size_t slash = iniPath.rfind('/');
    if (!iniPath.empty() && slash != std::string::npos) {
        // For "/a.ini" the slash is at 0 and the part before it would be empty, so the root is
        // named outright; "/etc/a.ini" gives "/etc".
        const std::string folder = slash == 0 ? std::string("/") : iniPath.substr(0, slash);
        if (IsDirectory(folder)) {
            path = iniPath;
            return true;
        }
    } else if (!iniPath.empty() && !where.programFolder.empty()) {
        // A bare name wins here without a look at the disk; a file that does not exist yet is
        // created later by PrepareIniFile.
        path = Join(where.programFolder, iniPath);
        return true;
    }

    if (!where.programFolder.empty()) {
        const std::string beside = Join(where.programFolder, ProfileIniName);
        struct stat info {};
        // stat follows links, so a link to a file counts and a dangling one does not.
        if (::stat(beside.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            path = beside;
            return true;
        }
    }

    if (!where.configFolder.empty()) {
        const std::string folder = Join(where.configFolder, ProfileFolderName);
        if (IsDirectory(folder) || CreateFolderPath(folder, 0700)) {
            path = Join(folder, ProfileIniName);
            return true;
        }
    }
    return false;
}

bool CopyRegistryToIni(const RegistryStore& registry, std::wstring_view key, std::wstring_view section,
                       IniFile& ini)
{
    if (!registry.KeyExists(key))
        return false;
    if (!section.empty()) {
        for (const RegistryStore::Value& value : registry.GetValues(key)) {
            switch (value.type) {
            case RegistryStore::Type::String:
                ini.Set(section, value.name, value.text);
                break;
            case RegistryStore::Type::Dword:
                // The cast makes the text signed: 0xFFFFFFFF is written as "-1".
                ini.Set(section, value.name, std::to_wstring(static_cast<int>(value.dword)));
                break;
            case RegistryStore::Type::Binary: {
                std::size_t offset = 0;
                // The loop stops only after it has written a chunk of no bytes, which marks the
                // end. 1500 bytes give name.0 with 1024, name.1 with 476 and name.2 with none; an
                // empty value gives name.0 alone.
                for (std::size_t index = 0;; ++index) {
                    const std::size_t count = std::min<std::size_t>(1024, value.bytes.size() - offset);
                    ini.Set(section, value.name + L"." + std::to_wstring(index),
                            EncodeProfileLetters(value.bytes.data() + offset, count));
                    if (count == 0)
                        break;
                    offset += count;
                }
                break;
            }
            }
        }
    }
    for (const std::wstring& subkey : registry.GetSubkeys(key)) {
        const std::wstring childKey = std::wstring(key) + L"\\" + subkey;
        // The starting key's own path never enters the section names: from key "A" with no
        // section, "A\B\C" ends up in section "B\C".
        const std::wstring childSection = section.empty() ? subkey : std::wstring(section) + L"\\" + subkey;
        CopyRegistryToIni(registry, childKey, childSection, ini);
    }
    return true;
}

void PrepareIniFile(const std::string& path, const std::string& registryPath)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Only a missing file is created. Another stat failure, such as a folder that may not be
        // searched, does not show that the file is absent, so nothing is written.
        if (errno != ENOENT)
            return;
        IniFile ini;
        if (!registryPath.empty()) {
            RegistryStore registry(registryPath);
            if (registry.Load())
                CopyRegistryToIni(registry, Profile::RegistryAppKey, std::wstring_view(), ini);
        }
        // Saved even when there was nothing to copy, so that the file exists afterwards if the
        // write succeeds.
        ini.Save(path, 0600);
        return;
    }
    // Only a regular file is prepared: a pipe or device is left alone (and
    // then refused when it is loaded).
    if (!S_ISREG(info.st_mode))
        return;
    // With 0 or 1 bytes there is no room for a two-byte signature, so the file is replaced by the
    // encoding of an empty text.
    if (info.st_size < 2) {
        WriteWholeFile(path, IniFile::Encode(std::wstring_view()));
        return;
    }
    if (info.st_size >= LargeIniFile)
        return;

    std::string bytes;
    // The size is tested again because the file can change between the stat and the read.
    if (!ReadWholeFile(path, bytes) || bytes.size() < 2)
        return;
    std::size_t signature = 0;
    const IniFile::Encoding encoding = IniFile::DetectEncoding(bytes, signature);
    // Text already in UTF-16 of either byte order is kept byte for byte, so a file converted at
    // one start is not rewritten at the next.
    if (encoding == IniFile::Encoding::Utf16LE || encoding == IniFile::Encoding::Utf16BE)
        return;
    std::wstring text;
    if (!IniFile::Decode(bytes, text))
        return;
    WriteWholeFile(path, IniFile::Encode(text));
}

void SetupProfile(Profile& profile, const std::string& iniPath, const ProfileLocations& where)
{
    std::string path;
    if (LocateIniFile(iniPath, where, path)) {
        PrepareIniFile(path, where.registryPath);
        profile.UseIniFile(path);
        return;
    }
    auto registry = std::make_unique<RegistryStore>(where.registryPath);
    // The result is not needed here: after a failed load the store is still handed over, and its
    // Save refuses to replace the unread file once something has changed.
    registry->Load();
    profile.UseRegistry(std::move(registry));
}
