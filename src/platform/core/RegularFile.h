#pragma once

#include <cstddef>
#include <string>

// Reads whole files that come from outside (profiles, settings files) without
// letting the file decide how long the program waits or how much it keeps:
// only a regular file is read (a pipe would block, a device may never end),
// and only up to a size the caller's format can sensibly have.
enum class RegularFileRead {
    Ok,
    Missing,    // no file at the path (or a folder on the way is missing)
    NotRegular, // a folder, pipe, socket or device (links followed)
    TooLarge,   // more bytes than the limit
    Failed,     // any other error (errno kept)
};

// The bytes of the file at the path (UTF-8). bytes is emptied unless Ok.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);
