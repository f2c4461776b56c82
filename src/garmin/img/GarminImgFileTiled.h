#pragma once

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/ImgDirectory.h"

#include <array>
#include <map>

// The image read through its directory alone: each tile maps the windows of
// its own subfiles when it is created, so maps larger than the free address
// space can be used tile by tile. A tile is refused while less than 250 MiB
// of address space are free. Tiles come in the plain order of their names.
class GarminImgFileTiled : public GarminImgFile {
public:
    GarminImgFileTiled() = default;
    ~GarminImgFileTiled() override { Close(); }

    bool Open(const std::wstring& path) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    const std::wstring& GetPath() const override { return path_; }
    const std::wstring& GetDescription() const override { return description_; }
    std::unique_ptr<SubImageFactory> CreateFactory() const override;
    bool HasSeveralTiles() const override { return tiles_.size() > 1; }
    std::size_t GetTileCount() const override { return tiles_.size(); }

private:
    class Factory;
    using TileKey = std::array<std::uint8_t, 8>;

    int fd_ = -1;
    std::wstring path_;
    std::string filePath_;
    std::wstring description_;
    std::array<std::uint8_t, ImgLayout::HeaderSize> header_{};
    std::uint64_t fileSize_ = 0;
    std::uint64_t blockSize_ = 0;
    std::map<TileKey, ImgTileSubfiles> tiles_;
};
