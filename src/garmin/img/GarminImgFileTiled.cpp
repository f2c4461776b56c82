/*
 * Keeps a descriptor and the directory of the image, and maps file windows one tile at a time.
 * Open reads the header and the entries through the descriptor and collects the subfile extents of
 * each tile in tiles_. A Factory walks that map, and its CreateSubImage opens a separate window by
 * path for each usable extent and offers it to the tile. The file must therefore stay reachable
 * under filePath_ after Open.
 */
#include "garmin/img/GarminImgFileTiled.h"

#include "garmin/img/AddressSpaceBudget.h"
#include "garmin/img/ImgDirectory.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"
#include "platform/memory/MemMapFile.h"

#include <cstring>
#include <unistd.h>

namespace {

// Free address space below which no further tile is mapped.
constexpr std::uint64_t TileAddressSpace = 262144000;

} // namespace

class GarminImgFileTiled::Factory : public GarminImgFile::SubImageFactory {
public:
    explicit Factory(const GarminImgFileTiled& image) : image_(image), it_(image.tiles_.begin()) {}

    void Next() override
    {
        if (it_ != image_.tiles_.end())
            ++it_;
    }
    bool IsValid() const override { return it_ != image_.tiles_.end(); }
    std::uint64_t GetTileName() const override
    {
        if (!IsValid())
            return 0;
        const std::uint8_t* cursor = it_->first.data();
        // The key sorts by its first byte, while this number takes the last byte as the highest,
        // so it matches the names of the complete reader but not the order here: 10000002 precedes
        // 20000001 in this map and follows it as a number.
        return ReadUIntLE(cursor, 8);
    }
    std::unique_ptr<GarminSubImage> CreateSubImage() override;

private:
    const GarminImgFileTiled& image_;
    std::map<TileKey, ImgTileSubfiles>::const_iterator it_;
};

bool GarminImgFileTiled::Open(const std::wstring& path)
{
    Close();
    filePath_ = WideToPath(path);
    std::uint64_t size = 0;
    int error = 0;
    fd_ = OpenRegularFile(filePath_, AnyFileSize, size, error);
    if (fd_ < 0) {
        Close();
        return false;
    }
    path_ = path;
    fileSize_ = size;
    if (fileSize_ < ImgLayout::HeaderSize || !ReadFileExactlyAt(fd_, 0, header_.data(), header_.size()) ||
        !CheckImgHeader(header_.data(), blockSize_)) {
        Close();
        return false;
    }
    GetImgDescription(description_, header_.data());
    const int fd = fd_;
    const std::uint64_t fileSize = fileSize_;
    WalkImgDirectory(
        [fd, fileSize](std::uint64_t pos, std::uint8_t* entry) {
            // Testing pos first keeps the subtraction from wrapping; an entry cut by the end of
            // the file is not read.
            return pos <= fileSize && fileSize - pos >= ImgLayout::EntrySize &&
                ReadFileExactlyAt(fd, pos, entry, ImgLayout::EntrySize);
        },
        fileSize_, blockSize_,
        [this](std::uint64_t, const std::uint8_t* entry) {
            TileKey key{};
            // The name takes bytes 1 to 8 of the entry; the type letters follow at byte 9.
            std::memcpy(key.data(), entry + 1, key.size());
            RecordImgEntry(tiles_, key, entry, blockSize_);
        });
    return true;
}

void GarminImgFileTiled::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    path_.clear();
    filePath_.clear();
    description_.clear();
    header_.fill(0);
    fileSize_ = 0;
    blockSize_ = 0;
    tiles_.clear();
}

std::unique_ptr<GarminImgFile::SubImageFactory> GarminImgFileTiled::CreateFactory() const
{
    return std::make_unique<Factory>(*this);
}

std::unique_ptr<GarminSubImage> GarminImgFileTiled::Factory::CreateSubImage()
{
    if (!image_.IsOpen() || !IsValid())
        return nullptr;
    // Null here leaves the position valid, so it does not mean the end of the tiles; a later call
    // may succeed when space is free again.
    if (GetAvailableAddressSpace() < TileAddressSpace)
        return nullptr;
    auto tile = std::make_unique<GarminSubImage>(GetTileName());
    for (unsigned type = 0; type < GarminSubfileTypeCount; ++type) {
        const ImgSubfileExtent& extent = it_->second[type];
        if (!IsImgSubfileInFile(extent, image_.fileSize_))
            continue;
        auto window = std::make_unique<CMemMapFile>();
        if (!window->Open(image_.filePath_, extent.first, extent.second, CMemMapFile::Access::Random))
            continue;
        // The tile keeps the window only when it takes the subfile.
        tile->AttachMapped(static_cast<GarminSubfileType>(type), std::move(window));
    }
    return tile;
}
