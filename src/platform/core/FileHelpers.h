#pragma once

#include <string>
#include <sys/types.h>

// The folder of the running program's file; "" when it cannot be told.
std::string RunningProgramFolder();

// True when the path names a directory (links followed).
bool IsDirectory(const std::string& path);

// Creates the folder and any missing parents with the mode. True when the
// folder exists as a directory afterwards.
bool CreateFolderPath(const std::string& path, mode_t mode);
