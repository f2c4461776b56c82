#pragma once

// What the file prompt decides without asking the toolkit: its filter text,
// the extension a typed name gets, and whether a chosen file may be taken.

#include <cstdint>
#include <string>
#include <vector>

// Flags of the file prompt, in the stored code space of the callers.
constexpr std::uint32_t OFN_READONLY = 0x1;
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x2;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x4;
constexpr std::uint32_t OFN_ALLOWMULTISELECT = 0x200;
constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x800;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;
constexpr std::uint32_t OFN_EXPLORER = 0x80000;
constexpr std::uint32_t OFN_ENABLESIZING = 0x800000;

// One filter of the prompt: the description the user sees and the name
// patterns it lists.
struct FileFilter {
    std::wstring description;
    std::vector<std::wstring> patterns;
};

// Splits "description|patterns|description|patterns||" (patterns separated
// by ";") into filters. "*.*" becomes "*", which also lists names without an
// extension; a filter without a pattern lists every file. The list ends at
// the first empty description.
std::vector<FileFilter> ParseFileFilter(const std::wstring& filter);

// The extension (without the dot) that a name typed without one gets: that of
// the chosen filter when its first pattern is "*.ext" with a concrete ext,
// else the caller's default extension (a leading dot dropped). Empty when the
// caller has no default extension, or when the result is a wildcard.
std::wstring DefaultExtensionFor(const wchar_t* defaultExt, const FileFilter* chosen);

// What the file system says about the chosen path.
struct ChosenPathFacts {
    bool isFolder = false;     // the path is a folder (the prompt opens it)
    bool folderExists = false; // the folder the path lies in exists
    bool exists = false;       // something exists at the path
};

// What accepting a chosen path leads to.
enum class FileAcceptStep {
    Accept,         // the prompt closes with the path
    FolderNotFound, // the prompt tells so and stays open
    FileNotFound,   // the prompt tells so and stays open
    AskReplace,     // the prompt asks; it closes only on Yes
};

struct FileAcceptCheck {
    FileAcceptStep step = FileAcceptStep::Accept;
    // The text to show the user; empty for Accept.
    std::wstring message;
};

// The rules of accepting a full path in an open (open = true) or save prompt
// with the given flags: the folder must exist with OFN_PATHMUSTEXIST, the file
// with OFN_FILEMUSTEXIST when opening, and saving over a file asks first with
// OFN_OVERWRITEPROMPT. A folder is always accepted (the prompt opens it).
FileAcceptCheck CheckFileToAccept(const std::wstring& path, bool open, std::uint32_t flags,
                                  const ChosenPathFacts& facts);
