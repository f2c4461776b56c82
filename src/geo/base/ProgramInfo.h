#pragma once

#include <cstdint>
#include <string>

// The program's name, version and identity towards web services.

// "Korvalinde".
std::wstring GetApplicationName();

// "major.minor.build" of a packed version: bits 24-31, 16-23 and 0-15.
void FormatVersion(std::wstring& out, std::uint32_t version);

// The strings of a version block, as the build records them for the program.
struct VersionBlock {
    std::wstring internalName;
    std::wstring productVersion; // "major.minor.build, year-month-day"
    std::wstring legalCopyright;
    std::wstring originalFilename;
};

// The program's own version block (compiled-in constants of the build).
const VersionBlock& GetProgramVersionBlock();

// Reads the program's version block. text: the internal name, a blank and
// the product version (the application name when the block names nothing).
// Each requested output that the block cannot supply is 0 or empty; version
// is packed as major << 24 | minor << 16 | build and the build date as
// year << 16 | month << 8 | day, both only when the product version carries
// all six numbers.
void ReadVersionInfo(std::wstring& text, std::uint32_t* version, std::uint32_t* buildDate,
                     std::wstring* legalNotice, std::wstring* fileName);
// The same for a given block; null means a program file without one.
void ReadVersionInfo(const VersionBlock* block, std::wstring& text, std::uint32_t* version,
                     std::uint32_t* buildDate, std::wstring* legalNotice, std::wstring* fileName);

// The application name, then "/" and the version when that is not 0, e.g.
// "Korvalinde/1.2.3". Computed once; web clients send it as their identity.
void GetClientIdentifier(std::wstring& out);

// Whether the program runs in a Windows compatibility layer; never here.
bool IsRunningOnWine();
