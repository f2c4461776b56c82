#pragma once

#include <cstdint>
#include <functional>

// The walk over the directory of an IMG container that both readers share,
// so that they see the same entries. read(position, entry) copies the 512
// bytes at a file position and fails when they do not all lie in the file.
// Entries are read from offset 1024: unused entries are skipped, then the
// entries of the reserved area (the header and the directory itself) set the
// directory's end, then every entry up to that end that is in use and has a
// known subfile type goes to onEntry.
using ImgEntryReader = std::function<bool(std::uint64_t position, std::uint8_t* entry)>;
using ImgEntryVisitor = std::function<void(std::uint64_t position, const std::uint8_t* entry)>;

void WalkImgDirectory(const ImgEntryReader& read, std::uint64_t fileSize, std::uint64_t blockSize,
    const ImgEntryVisitor& onEntry);

// The part number and the first block of an entry.
unsigned GetEntryPart(const std::uint8_t* entry);
std::uint32_t GetEntryFirstBlock(const std::uint8_t* entry);
std::uint32_t GetEntrySize(const std::uint8_t* entry);
std::uint64_t GetEntryName(const std::uint8_t* entry);
