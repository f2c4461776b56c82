#pragma once

#include "app/profile/IniFile.h"
#include "app/profile/ProfileSaver.h"
#include "support/FileBytes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace profiletest {

// A fresh folder below the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }

    const std::string& Path() const { return m_path; }
    std::string File(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

// The bytes of a file, once every profile of the process has written what it
// was handed (profiles write their files on threads of their own).
inline std::string ReadBytes(const std::string& path)
{
    ProfileSaver::WaitForAll();
    return kvtest::ReadFileBytes(path);
}

inline void WriteBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text of a file that must begin with FF FE, decoded; empty otherwise.
inline std::wstring ReadUtf16File(const std::string& path)
{
    const std::string bytes = ReadBytes(path);
    if (bytes.size() < 2 || bytes.substr(0, 2) != "\xFF\xFE")
        return std::wstring();
    std::wstring text;
    IniFile::Decode(bytes, text);
    return text;
}

inline bool StartsWithSignature(const std::string& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// The value of key in section of the INI text, as the reader sees it.
inline std::wstring IniValue(const std::wstring& text, std::wstring_view section, std::wstring_view key)
{
    IniFile ini;
    ini.Parse(text);
    std::wstring value;
    if (!ini.Get(section, key, value))
        return L"<missing>";
    return value;
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_hadValue = true;
            m_oldValue = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        if (m_hadValue)
            ::setenv(m_name, m_oldValue.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_hadValue = false;
    std::string m_oldValue;
};

// A program run's own home: a fresh folder with a profile/ folder for the
// INI file, and the XDG config and data folders inside it while it lives.
class ProgramHome {
public:
    ProgramHome()
        : m_config("XDG_CONFIG_HOME", m_folder.File("config")), m_data("XDG_DATA_HOME", m_folder.File("data"))
    {
        std::error_code error;
        if (!m_folder.Path().empty())
            std::filesystem::create_directories(m_folder.File("profile"), error);
    }

    const std::string& Path() const { return m_folder.Path(); }
    std::string File(std::string_view name) const { return m_folder.File(name); }

private:
    TempFolder m_folder;
    ScopedEnv m_config;
    ScopedEnv m_data;
};

} // namespace profiletest
