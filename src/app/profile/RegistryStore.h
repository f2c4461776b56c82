#pragma once

#include "app/profile/IniFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small file-backed stand-in for the per-user registry: a tree of keys named
// by backslash paths ("Software\\Quarbel\\Korvalinde\\Korvalinde\\Settings"),
// each holding named values of three types. Key paths and value names compare
// without regard to ASCII case; enumeration follows the order of creation.
//
// The file is an INI file of our own format: one section per key (its full
// path), one entry per value, the value typed by a prefix: "sz:" text (with
// "\\", "\r", "\n" escaped by a backslash), "dword:" unsigned decimal, "hex:"
// two hex digits per byte. An empty path keeps the store in memory only.
class RegistryStore {
public:
    enum class Type { String, Dword, Binary };

    struct Value {
        std::wstring name;
        Type type = Type::String;
        std::wstring text;            // String
        std::uint32_t dword = 0;      // Dword
        std::vector<std::uint8_t> bytes; // Binary
    };

    explicit RegistryStore(std::string path = std::string());

    // Reads the file. A missing file gives an empty store and true; a file
    // that exists but cannot be read gives false, and Save then never
    // replaces it.
    bool Load();
    // Writes the file when something changed since the last Load or Save,
    // creating its folder (mode 0700) and the file (mode 0600) when needed.
    // True when nothing needed writing or the write succeeded.
    bool Save();
    const std::string& GetPath() const { return m_path; }

    // True when the key exists (it was created, holds values or has subkeys).
    bool KeyExists(std::wstring_view key) const;
    // Creates the key (and its parents) when missing.
    bool CreateKey(std::wstring_view key);

    bool GetValue(std::wstring_view key, std::wstring_view name, Value& value) const;
    // Each setter creates the key when missing. False for names the file
    // cannot hold (see IniFile::Set).
    bool SetString(std::wstring_view key, std::wstring_view name, std::wstring_view text);
    bool SetDword(std::wstring_view key, std::wstring_view name, std::uint32_t value);
    bool SetBinary(std::wstring_view key, std::wstring_view name, const void* data, std::size_t length);
    // Deletes the named value of the key; true when there was one.
    bool DeleteValue(std::wstring_view key, std::wstring_view name);

    // The values of the key, in order of creation. Entries of the file that
    // cannot be decoded are left out.
    std::vector<Value> GetValues(std::wstring_view key) const;
    // The names of the key's direct subkeys, in order of creation.
    std::vector<std::wstring> GetSubkeys(std::wstring_view key) const;

private:
    bool SetRaw(std::wstring_view key, std::wstring_view name, const std::wstring& raw);

    std::string m_path;
    IniFile m_file;
    bool m_unreadable = false;
};
