#pragma once

#include <string>

// The header and tile file names of a sheet path: a trailing ".mph" or ".mpr"
// (any case) is replaced, any other path gets both extensions appended.
// False for an empty path.
bool SplitTop50MapPath(const std::wstring& path, std::wstring& headerPath, std::wstring& tilePath);

// Whether the header file, or failing that the tile file, exists.
bool Top50MapFilesExist(const std::wstring& path);

// Deletes the header file and, only when that worked, the tile file; returns
// whether the tile file was deleted.
bool DeleteTop50MapFiles(const std::wstring& path);

// Whether two paths name the same file (device and inode); false when either
// cannot be reached.
bool IsSameFile(const std::wstring& a, const std::wstring& b);
