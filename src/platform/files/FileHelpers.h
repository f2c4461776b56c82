#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// Writes all bytes at the file position; false on any failure.
bool WriteAllBytes(int fd, const void* data, std::size_t length);
// Writes all bytes at the offset; false on any failure.
bool WriteAllBytesAt(int fd, const void* data, std::size_t length, off_t offset);

// The folder of the running program's file; "" when it cannot be told.
std::string RunningProgramFolder();

// True when the path names a directory (links followed).
bool IsDirectory(const std::string& path);

// Creates the folder and any missing parents with the mode. True when the
// folder exists as a directory afterwards.
bool CreateFolderPath(const std::string& path, mode_t mode);
