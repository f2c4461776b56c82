#pragma once

#include "garmin/img/GarminSubfile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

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

// Where the subfiles of a tile lie, per type: (offset, size) in the file,
// (0, 0) when missing.
using ImgSubfileExtent = std::pair<std::uint64_t, std::uint64_t>;
using ImgTileSubfiles = std::array<ImgSubfileExtent, GarminSubfileTypeCount>;

// Records the subfile of a directory entry in the table of its tile (found
// or made under key in tiles). Later parts only continue the block list: the
// subfile is read as one run from the first block of part 0, so only first
// parts count, and a tile made of later parts alone is not made. A later
// entry of the same tile and type replaces an earlier one.
ImgSubfileExtent GetImgEntryExtent(const std::uint8_t* entry, std::uint64_t blockSize);
template <class TileMap, class Key>
void RecordImgEntry(TileMap& tiles, const Key& key, const std::uint8_t* entry, std::uint64_t blockSize)
{
    const GarminSubfileType type = GetSubfileType(entry);
    if (GetEntryPart(entry) == 0 && type < GarminSubfileTypeCount)
        tiles[key][type] = GetImgEntryExtent(entry, blockSize);
}
// The subfile is present and lies wholly inside a file of fileSize bytes.
bool IsImgSubfileInFile(const ImgSubfileExtent& extent, std::uint64_t fileSize);
