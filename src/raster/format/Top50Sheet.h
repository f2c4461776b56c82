#pragma once

#include "raster/format/Top50Header.h"
#include "raster/format/Top50Lzw.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One open sheet: the loaded header, the tile file and its tile index.
class Top50Sheet {
public:
    Top50Sheet();
    Top50Sheet(const Top50Sheet&) = delete;
    Top50Sheet& operator=(const Top50Sheet&) = delete;
    ~Top50Sheet();

    // Opens a "*.mph" or "*.mpr" path: the header from the path with its last
    // character replaced by "h", the tiles with it replaced by "r". Refuses
    // tile geometry a reader cannot trust and an index larger than the file.
    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Reads one tile into out; returns the number of bytes written (at most
    // capacity), or with capacity 0 the tile byte size. 0 for an absent or
    // unreadable tile. A tile is whole when the result reaches the tile byte
    // size.
    std::size_t ReadTile(std::uint8_t* out, std::size_t capacity, int column, int row);
    // Whether the tile's stored size is over 30 bytes.
    bool IsTilePresent(int column, int row) const;
    bool IsTilePresentAtPixel(int x, int y) const;

    const Top50Header& GetHeader() const { return header_; }
    const Top50HeaderRecord& GetRecord() const { return header_.record; }
    const std::wstring& GetPath() const { return path_; }
    std::uint32_t GetIdentity() const { return identity_; }
    std::uint64_t GetFileSize() const { return fileSize_; }

private:
    struct IndexEntry {
        std::uint32_t offset;
        std::uint32_t size;
    };

    int fd_ = -1;
    Top50Header header_;
    std::wstring path_;
    std::vector<IndexEntry> index_;
    std::vector<std::uint8_t> readBuffer_;
    std::unique_ptr<Top50LzwDecoderState> decoder_;
    std::uint32_t identity_ = 0;
    std::uint64_t fileSize_ = 0;
};
