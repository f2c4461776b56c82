/*
 * Decodes single directory entries and walks the directory with one position through three stages:
 * leading unused entries, reserved entries that fix the end, and subfile entries for the visitor.
 * Extents are computed unchecked, so IsImgSubfileInFile must pass before one is read.
 */
#include "garmin/img/ImgDirectory.h"

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/ImgBytes.h"

#include <algorithm>

namespace {

// The list of 240 two-byte block numbers fills the entry exactly: 0x20 + 480 = 512.
constexpr unsigned BlockListOffset = 0x20;
constexpr unsigned BlockListLength = 240;
constexpr std::uint32_t EndOfList = 0xFFFF;

} // namespace

unsigned GetEntryPart(const std::uint8_t* entry)
{
    return entry[0x11];
}

std::uint32_t GetEntryFirstBlock(const std::uint8_t* entry)
{
    return ReadU16(entry + BlockListOffset);
}

std::uint32_t GetEntrySize(const std::uint8_t* entry)
{
    return ReadU32(entry + 0x0C);
}

std::uint64_t GetEntryName(const std::uint8_t* entry)
{
    // The eight name bytes become one number, first character lowest: fit for equality, not for
    // alphabetical order.
    const std::uint8_t* cursor = entry + 1;
    return ReadUIntLE(cursor, 8);
}

ImgSubfileExtent GetImgEntryExtent(const std::uint8_t* entry, std::uint64_t blockSize)
{
    return {GetEntryFirstBlock(entry) * blockSize, GetEntrySize(entry)};
}

bool IsImgSubfileInFile(const ImgSubfileExtent& extent, std::uint64_t fileSize)
{
    const auto [offset, size] = extent;
    // Testing the offset first keeps fileSize - offset from wrapping.
    return size != 0 && offset <= fileSize && size <= fileSize - offset;
}

void WalkImgDirectory(const ImgEntryReader& read, std::uint64_t fileSize, std::uint64_t blockSize,
    const ImgEntryVisitor& onEntry)
{
    std::uint8_t entry[ImgLayout::EntrySize];
    std::uint64_t pos = ImgLayout::HeaderSize;
    std::uint64_t end = fileSize;
    // Unused entries before the reserved area.
    bool have = read(pos, entry);
    while (have && entry[0] == 0) {
        pos += ImgLayout::EntrySize;
        have = read(pos, entry);
    }
    // The reserved area: its blocks and its size give the directory's end.
    std::uint32_t maxBlock = 0;
    while (have && pos < end && entry[0x10] != 0) {
        for (unsigned i = 0; i < BlockListLength; ++i) {
            const std::uint32_t block = ReadU16(entry + BlockListOffset + 2 * i);
            if (block == EndOfList)
                break;
            maxBlock = std::max(maxBlock, block);
        }
        if (GetEntryPart(entry) == 0 && GetEntrySize(entry) != 0)
            end = std::min<std::uint64_t>(fileSize, GetEntrySize(entry));
        pos += ImgLayout::EntrySize;
        have = pos < end && read(pos, entry);
    }
    // The smaller bound wins: a highest block of 3 with 512-byte blocks ends the directory at 2048
    // at the latest, even if the size field says more.
    end = std::min(end, (static_cast<std::uint64_t>(maxBlock) + 1) * blockSize);
    // The subfile entries.
    while (have && pos + ImgLayout::EntrySize <= end) {
        if (entry[0] == 1 && GetSubfileType(entry) != GarminUnknown)
            onEntry(pos, entry);
        pos += ImgLayout::EntrySize;
        have = read(pos, entry);
    }
}
