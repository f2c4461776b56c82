#pragma once

#include "app/profile/IniFile.h"
#include "app/profile/ProfileSaver.h"
#include "app/profile/RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Raw bytes of a binary profile value (gesture and shortcut sets and the like).
using ByteString = std::vector<std::uint8_t>;
// An ordered set of 64-bit identities kept in the profile.
using ProfileIdSet = std::set<std::uint64_t>;

// The store of all persistent settings: named sections of named values, kept
// in an INI file or, when none can be placed, in the registry stand-in. The
// application owns one; SetupProfile (ProfileSetup.h) chooses the store.
//
// The Get/Write functions of the class are the basic profile functions; the
// typed accessors below build on them. Every write goes to the file at once,
// unless a Batch is open: then the file is written when the last Batch ends.
// An INI file is written by a ProfileSaver on a thread of its own: a write
// hands the whole text over and returns, and the text reaches the disk
// promptly, in order, never torn. Flush waits until it is there.
// Reads never fail: a missing or unreadable value gives the caller's default.
class Profile {
public:
    // The registry key of the application, below which each section is a subkey.
    static constexpr std::wstring_view RegistryAppKey = L"Software\\Quarbel\\Korvalinde\\Korvalinde";

    // A profile without a store: reads give the defaults, writes fail.
    Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    // Writes what a Batch may have left unwritten and waits until it is on disk.
    ~Profile();

    // Uses the INI file at the path (UTF-8) and reads it; a missing file is
    // created by the first write. False when the file exists but could not be
    // read: then writes reach only this object and report failure, so the
    // file is never replaced by a profile that lacks its content.
    bool UseIniFile(const std::string& path);
    // Uses the registry stand-in; each section is a subkey of RegistryAppKey.
    void UseRegistry(std::unique_ptr<RegistryStore> registry);

    bool IsIniFile() const { return !m_iniPath.empty(); }
    bool IsRegistry() const { return m_registry != nullptr; }
    // The INI path, empty when the profile is not an INI file.
    const std::string& GetIniPath() const { return m_iniPath; }

    // The integer written as decimal text (INI) or a DWORD (registry). In an
    // INI file a missing or empty value gives the default, and other text is
    // read as far as it forms a decimal number (none: 0).
    int GetProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue) const;
    std::wstring GetProfileString(std::wstring_view section, std::wstring_view key,
                                  std::wstring_view defaultValue) const;
    // INI: the value decoded from letter pairs (low nibble first, 'A' + nibble);
    // false for a missing or empty value or one that is not such pairs.
    // Registry: the binary value. bytes is emptied first.
    bool GetProfileBinary(std::wstring_view section, std::wstring_view key, ByteString& bytes) const;

    // INI: the values of "stem.0", "stem.1", ... up to the first missing
    // number (IniFile::GetNumbered); empty for the registry.
    std::vector<std::wstring> GetIniNumbered(std::wstring_view section, std::wstring_view stem) const;

    bool WriteProfileInt(std::wstring_view section, std::wstring_view key, int value);
    bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // INI: the bytes as letter pairs in one value; registry: one binary value.
    bool WriteProfileBinary(std::wstring_view section, std::wstring_view key, const void* data,
                            std::size_t length);

    // Deletes the key from the section, whatever its type, so that reads give
    // their default again. True when the key is gone: it was deleted and the
    // change written, or there was none. False without a store, or when the
    // deletion could not be written.
    bool DeleteProfileValue(std::wstring_view section, std::wstring_view key);

    // INI: sets many string entries of one section at once
    // (IniFile::SetMany); false for the registry.
    bool WriteIniEntries(std::wstring_view section, const std::vector<std::pair<std::wstring, std::wstring>>& entries);

    // Writes pending changes and waits until every text handed over is on
    // disk. True when nothing was pending or the last write succeeded; after a
    // failure the next write or Flush writes the whole file again.
    bool Flush();

    // Holds writes back until the last open Batch ends (then Flush).
    class Batch {
    public:
        explicit Batch(Profile& profile);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        ~Batch();

    private:
        Profile& m_profile;
    };

private:
    bool GetRaw(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
    bool Written(bool changed);
    // Hands the INI text to the saver (registry: saves it) without waiting.
    // False when it cannot be written, or an earlier write is known to have
    // failed.
    bool HandOver();
    std::wstring RegistryKey(std::wstring_view section) const;

    std::string m_iniPath;
    IniFile m_ini;
    bool m_iniUnreadable = false;
    std::unique_ptr<RegistryStore> m_registry;
    int m_batchDepth = 0;
    // Started at the first write of an INI file.
    std::unique_ptr<ProfileSaver> m_saver;
};

// Typed accessors over the basic profile functions. Section and key are
// names; each reader takes the value to return when the key is missing.

int ProfileGetInt(const Profile& profile, std::wstring_view section, std::wstring_view key, int defaultValue);
// The stored integer when it lies within [minimum, maximum], else the default.
int ProfileGetIntInRange(const Profile& profile, std::wstring_view section, std::wstring_view key,
                         int defaultValue, int minimum, int maximum);
// ProfileGetIntInRange in section "Settings".
int SettingsGetIntInRange(const Profile& profile, std::wstring_view key, int defaultValue, int minimum,
                          int maximum);
std::wstring ProfileGetString(const Profile& profile, std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue);
// The number at the start of the text (after blanks), with a decimal point in
// every locale; the default when the text does not begin with a number.
double ProfileGetDouble(const Profile& profile, std::wstring_view section, std::wstring_view key,
                        double defaultValue);
// Binary values of any size. In an INI file the value of key K is split into
// chunks K.0, K.1, ... of at most 1024 bytes, closed by an empty chunk; the
// reader concatenates chunks up to the first missing or empty one. True when
// at least one chunk (INI) or the value (registry) was read.
bool ProfileGetBinary(const Profile& profile, std::wstring_view section, std::wstring_view key,
                      ByteString& bytes);
// The binary value, empty when missing.
void ProfileGetBlob(const Profile& profile, std::wstring_view section, std::wstring_view key, ByteString& blob);
// A binary value holding UTF-8 text (embedded NULs kept); empty when missing.
std::wstring ProfileGetText(const Profile& profile, std::wstring_view section, std::wstring_view key);
// A binary value of consecutive little-endian 8-byte ids; bytes past the last
// complete id are ignored. The set is emptied first.
void ProfileGetIdSet(const Profile& profile, std::wstring_view section, std::wstring_view key, ProfileIdSet& ids);

void ProfileWriteInt(Profile& profile, std::wstring_view section, std::wstring_view key, int value);
void ProfileWriteString(Profile& profile, std::wstring_view section, std::wstring_view key, std::wstring_view text);
// The value with six decimals and a decimal point.
void ProfileWriteDouble(Profile& profile, std::wstring_view section, std::wstring_view key, double value);
void ProfileWriteBinary(Profile& profile, std::wstring_view section, std::wstring_view key, const void* data,
                        std::size_t length);
void ProfileWriteBlob(Profile& profile, std::wstring_view section, std::wstring_view key, const ByteString& blob);
void ProfileWriteText(Profile& profile, std::wstring_view section, std::wstring_view key, std::wstring_view text);
void ProfileWriteIdSet(Profile& profile, std::wstring_view section, std::wstring_view key, const ProfileIdSet& ids);
// ProfileWriteIdSet in section "Settings".
void SettingsWriteIdSet(Profile& profile, std::wstring_view key, const ProfileIdSet& ids);

// The letter-pair form of binary profile values: each byte as 'A' plus its
// low nibble, then 'A' plus its high nibble.
std::wstring EncodeProfileLetters(const void* data, std::size_t length);
// False for text of odd length or with characters outside 'A'..'P'.
bool DecodeProfileLetters(std::wstring_view text, ByteString& bytes);
