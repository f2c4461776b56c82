#pragma once

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/ImgDirectory.h"
#include "platform/memory/MemMapFile.h"

#include <map>

// The image read from one mapping of the whole file. Its tiles' views point
// into that mapping, so the image must stay open while they are used. The
// header and the directory are read from the file, not through the mapping,
// so opening maps no page of it. Tiles
// come in the order of their names read as little-endian numbers: the last
// character weighs most.
class GarminImgFileComplete : public GarminImgFile {
public:
    GarminImgFileComplete() = default;
    ~GarminImgFileComplete() override { Close(); }

    bool Open(const std::wstring& path) override;
    void Close() override;
    bool IsOpen() const override { return view_ != nullptr; }
    const std::wstring& GetPath() const override { return path_; }
    const std::wstring& GetDescription() const override { return description_; }
    std::unique_ptr<SubImageFactory> CreateFactory() const override;
    bool HasSeveralTiles() const override { return tiles_.size() > 1; }
    std::size_t GetTileCount() const override { return tiles_.size(); }

private:
    class Factory;

    std::wstring path_;
    std::wstring description_;
    CMemMapFile file_;
    const std::uint8_t* view_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t blockSize_ = 0;
    std::map<std::uint64_t, ImgTileSubfiles> tiles_;
};
