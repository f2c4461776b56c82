#pragma once

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/GarminSubfile.h"

#include <cstdint>
#include <memory>
#include <string>

// A Garmin map image: a 1024-byte header, a directory of 512-byte entries
// and the subfiles of one or more tiles, stored in blocks. Two readers: the
// complete one maps the whole file once, the tiled one reads the directory
// and maps each subfile on demand. Both refuse a file that is not a plain
// container and hand out the same tiles with the same subfiles, in their
// own order (see their factories).
class GarminImgFile {
public:
    // Walks the tiles of an open image.
    class SubImageFactory {
    public:
        virtual ~SubImageFactory() = default;
        virtual void Next() = 0;
        // The position is not past the last tile.
        virtual bool IsValid() const = 0;
        // The current tile name (8 bytes, little-endian), 0 past the end.
        virtual std::uint64_t GetTileName() const = 0;
        // A new tile for the current position, or null.
        virtual std::unique_ptr<GarminSubImage> CreateSubImage() = 0;
    };

    virtual ~GarminImgFile() = default;

    virtual bool Open(const std::wstring& path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual const std::wstring& GetPath() const = 0;
    virtual const std::wstring& GetDescription() const = 0;
    // A factory on the first tile; it must not outlive the image.
    virtual std::unique_ptr<SubImageFactory> CreateFactory() const = 0;
    virtual bool HasSeveralTiles() const = 0;
    // Number of tiles in the directory.
    virtual std::size_t GetTileCount() const = 0;
};

// Header offsets and limits shared by both readers.
namespace ImgLayout {
inline constexpr std::size_t HeaderSize = 0x400;
inline constexpr std::size_t EntrySize = 512;
inline constexpr std::size_t SignatureOffset = 0x10;
// Blocks of more than 2^30 bytes are refused.
inline constexpr unsigned MaxBlockExponent = 30;
} // namespace ImgLayout

// The map description of a header (1024 bytes): the two description fields,
// Windows-1252, up to the first zero byte, trailing blanks cut.
void GetImgDescription(std::wstring& text, const std::uint8_t* header);
// True when the 1024 header bytes have the signature "DSKIMG\0" and a block
// size that is accepted; sets the block size.
bool CheckImgHeader(const std::uint8_t* header, std::uint64_t& blockSize);
// The extension of the path's file name is ".img" in any case.
bool HasImgExtension(const std::wstring& path);
// The path is an IMG container (tested by opening it with the tiled reader).
bool IsGarminImgFile(const std::wstring& path, bool requireExtension);

// Opens the image with the complete reader when the whole file fits into the
// free address space with 500,000,000 bytes to spare, else with the tiled
// one; null when it does not open.
std::unique_ptr<GarminImgFile> OpenGarminImgFile(const std::wstring& path);
