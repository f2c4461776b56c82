#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Filter;
class ProjectContent;

// What the readers share to tell a user why a file was not read: the faults
// a file can have before any reader looks at its content, the words that say
// where reading stopped, and the name a project takes after its file.

// A fault as a filter reports it: a FilterError code with the words that
// say more (see Filter::GetLastErrorDetail).
struct FileFault {
    int code = 0;
    std::wstring detail;

    explicit operator bool() const { return code != 0; }
};

// Why the file cannot be read at all: it cannot be opened for reading (code
// 2 with the system's reason, "Permission denied." for instance), it is no
// regular file (2) or it holds no byte (3, "The file is empty."). No fault
// (code 0) otherwise. Never waits: a pipe is opened without blocking.
FileFault FindFileFault(const std::wstring& path);

// The fault of a file that no reader recognised although its extension
// names the formats (their names, for instance "GPS Exchange Format"): code
// 4 with "The file is not in the format its name says (...)."; formats
// are joined by ", " and " or ".
FileFault WrongFormatFault(const std::vector<std::wstring>& formats);

// The name of a filter's format: its file-dialog line up to the pattern
// ("GPS Exchange Format" of "GPS Exchange Format(*.gpx)|*.gpx|").
std::wstring FormatName(const std::wstring& fileFilter);

// Why none of the modules recognised the file (none's Filter::Probe took
// it): FindFileFault's fault when it has one; else, when the file's
// extension is one that modules' file-dialog patterns name, the
// WrongFormatFault of those modules' formats; else no fault (the file is of a
// type no module supports).
FileFault FindRefusalCause(const std::wstring& path, const std::vector<std::unique_ptr<Filter>>& modules);

// "Reading stopped at line N." for a position in a text that begins at
// begin (lines counted from 1).
std::wstring StoppedAtLine(const char* begin, const char* position);

// "Reading stopped at byte N." for a byte offset from the start of a file.
std::wstring StoppedAtByte(std::uint64_t offset);

// The file's base name without folder and extension, at most 255 characters.
std::wstring FileBaseName(std::wstring_view path);

// Names an unnamed project after its file (FileBaseName).
void NameAfterFile(ProjectContent& content, std::wstring_view path);
