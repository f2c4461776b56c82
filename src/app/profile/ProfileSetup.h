#pragma once

#include "app/profile/IniFile.h"
#include "app/profile/Profile.h"
#include "app/profile/RegistryStore.h"

#include <string>
#include <string_view>
#include <sys/types.h>

// Where the profile may live. Paths are UTF-8; an empty path means unknown.
struct ProfileLocations {
    std::string programFolder; // the folder of the program file
    std::string configFolder;  // the user's configuration folder
    std::string registryPath;  // the file of the registry stand-in; empty: memory only

    // The program's folder from /proc/self/exe; $XDG_CONFIG_HOME (when it is
    // an absolute path) or else ~/.config; the registry stand-in as
    // "Korvalinde/registry.ini" below $XDG_DATA_HOME or else ~/.local/share.
    static ProfileLocations FromEnvironment();
};

// The name of the INI file and of its folder below the configuration folder.
inline constexpr std::string_view ProfileIniName = "Korvalinde.ini";
inline constexpr std::string_view ProfileFolderName = "Korvalinde";

// Chooses the INI file; the first step that yields a path wins:
// 1. iniPath with a "/": used when its folder exists as a directory, else
//    dropped (the search goes on with step 3).
// 2. iniPath without a "/": joined to the program folder, when that is known.
// 3. Korvalinde.ini in the program folder, when it exists and is no directory.
// 4. Korvalinde.ini in the folder Korvalinde of the configuration folder,
//    which is created (mode 0700, with missing parents) when needed.
// False when none works (the registry stand-in is to be used).
bool LocateIniFile(const std::string& iniPath, const ProfileLocations& where, std::string& path);

// Makes the chosen INI file ready for use:
// - missing: created (mode 0600) as FF FE, holding a copy of the registry
//   stand-in's application key when that exists;
// - shorter than 2 bytes: FF FE written in its place;
// - below 1 MiB and without a UTF-16 signature: unless it is UTF-16 already
//   (an "=" next to a zero byte), rewritten as FF FE plus UTF-16LE, converted
//   from UTF-8 when it has a UTF-8 signature or is valid UTF-8 with non-ASCII
//   text, else from Windows-1252;
// - otherwise left alone.
// Failures leave the file as it was and are not reported.
void PrepareIniFile(const std::string& path, const std::string& registryPath);

// Copies a registry key with its values and subkeys into the INI content:
// the values of the key into section (none when empty: such values are
// skipped), those of each subkey into "section\\subkey" (the subkey name
// alone when there is no section). Strings as they are, DWORDs as signed
// decimal text, binary values in chunks "name.n" like ProfileWriteBinary.
// False only when the key does not exist.
bool CopyRegistryToIni(const RegistryStore& registry, std::wstring_view key, std::wstring_view section,
                       IniFile& ini);

// Chooses the store once at start-up and hands it to the profile: the INI
// file of LocateIniFile, prepared, or else the registry stand-in.
void SetupProfile(Profile& profile, const std::string& iniPath, const ProfileLocations& where);
