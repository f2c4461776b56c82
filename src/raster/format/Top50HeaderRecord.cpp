/*
 * Computes a header's derived sizes, checks them and fingerprints the record. DeriveTop50Sizes
 * never fails: results too large for 32 bits are cut down. ValidTop50Geometry repeats the products
 * in 64 bits and compares them with the stored fields, so a cut or stale size is rejected there.
 */
#include "raster/format/Top50HeaderRecord.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

void DeriveTop50Sizes(Top50HeaderRecord& record)
{
    const std::int64_t tileWidth = record.tileWidth;
    const std::int64_t tileHeight = record.tileHeight;
    record.width = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.tilesAcross * tileWidth));
    record.height = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.tilesDown * tileHeight));
    // Rounds up to whole bytes: a 3 by 3 tile at 4 bits has 36 bits and takes 5 bytes.
    const std::uint64_t bits = static_cast<std::uint64_t>(tileWidth * tileHeight) * record.bitsPerPixel;
    record.tileBytes = static_cast<std::uint32_t>((bits + 7) / 8);
}

bool ValidTop50Geometry(const Top50HeaderRecord& record)
{
    if (record.tileWidth < 1 || record.tileHeight < 1)
        return false;
    const std::uint32_t bpp = record.bitsPerPixel;
    if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24)
        return false;
    const std::uint64_t tileBits = static_cast<std::uint64_t>(record.tileWidth) * static_cast<std::uint64_t>(record.tileHeight) * bpp;
    if ((tileBits + 7) / 8 > MaxTop50TileBytes || (tileBits + 7) / 8 != record.tileBytes)
        return false;
    constexpr std::uint64_t maxSide = std::numeric_limits<std::int32_t>::max();
    if (static_cast<std::uint64_t>(record.tilesAcross) * static_cast<std::uint64_t>(record.tileWidth) > maxSide
        || static_cast<std::uint64_t>(record.tilesDown) * static_cast<std::uint64_t>(record.tileHeight) > maxSide)
        return false;
    return static_cast<std::int64_t>(record.tilesAcross) * record.tileWidth == record.width
        && static_cast<std::int64_t>(record.tilesDown) * record.tileHeight == record.height;
}

std::uint32_t Top50RecordCrc(const Top50HeaderRecord& record)
{
    // Covers the record as it lies in memory, padding included, so changing the struct's layout
    // changes the sum for the same sheet.
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(&record), static_cast<uInt>(sizeof(record))));
}
