#pragma once

#include "platform/files/PathTitle.h" // GetPathFileTitle, which the file filters share

#include <string>

// Paths of files and of the program. "/" is the only separator.

// The folder part of a path: the text before the last "/", and "/" itself
// for a file in the root; empty for a bare file name.
void GetPathFolder(std::wstring& out, const std::wstring& path);

// The absolute form of a file name, taken relative to the working folder,
// with "." and ".." steps resolved (the file need not exist; links are not
// followed). The name unchanged when that fails or the result would be
// longer than 4095 characters.
void GetFullPath(std::wstring& out, const std::wstring& fileName);

// The full path of the running program file; false (out unchanged) only
// when the system cannot tell it.
bool GetModulePath(std::wstring& out);
