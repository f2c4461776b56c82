/*
 * Maps the whole file once and hands out tiles whose subfiles are views into that mapping. Open
 * fills tiles_ from the directory, keyed by tile name, and a Factory then steps an iterator
 * through that map and builds a GarminSubImage for the current entry. A Factory refers to the
 * image and its map, so closing or reopening the image ends its use.
 */
#include "garmin/img/GarminImgFileComplete.h"

#include "platform/files/PathBytes.h"

class GarminImgFileComplete::Factory : public GarminImgFile::SubImageFactory {
public:
    explicit Factory(const GarminImgFileComplete& image) : image_(image), it_(image.tiles_.begin()) {}

    void Next() override
    {
        if (it_ != image_.tiles_.end())
            ++it_;
    }
    bool IsValid() const override { return it_ != image_.tiles_.end(); }
    std::uint64_t GetTileName() const override { return IsValid() ? it_->first : 0; }
    std::unique_ptr<GarminSubImage> CreateSubImage() override;

private:
    const GarminImgFileComplete& image_;
    std::map<std::uint64_t, ImgTileSubfiles>::const_iterator it_;
};

bool GarminImgFileComplete::Open(const std::wstring& path)
{
    // Open starts from the closed state, and a failure below returns to it, so no tile of an
    // earlier image remains.
    Close();
    if (!file_.Open(WideToPath(path), CMemMapFile::Access::Random))
        return false;
    view_ = reinterpret_cast<const std::uint8_t*>(file_.Lock());
    size_ = file_.GetSize();
    std::uint8_t header[ImgLayout::HeaderSize];
    if (!view_ || size_ < ImgLayout::HeaderSize || !file_.Read(0, header, sizeof header) ||
        !CheckImgHeader(header, blockSize_)) {
        Close();
        return false;
    }
    path_ = path;
    GetImgDescription(description_, header);
    WalkImgDirectory(
        [this](std::uint64_t pos, std::uint8_t* entry) {
            // The 64-bit position is compared with the file size before it is narrowed to size_t.
            return pos <= size_ && file_.Read(static_cast<std::size_t>(pos), entry, ImgLayout::EntrySize);
        },
        size_, blockSize_,
        [this](std::uint64_t, const std::uint8_t* entry) {
            RecordImgEntry(tiles_, GetEntryName(entry), entry, blockSize_);
        });
    return true;
}

void GarminImgFileComplete::Close()
{
    file_.Close();
    view_ = nullptr;
    size_ = 0;
    blockSize_ = 0;
    tiles_.clear();
    path_.clear();
    description_.clear();
}

std::unique_ptr<GarminImgFile::SubImageFactory> GarminImgFileComplete::CreateFactory() const
{
    return std::make_unique<Factory>(*this);
}

std::unique_ptr<GarminSubImage> GarminImgFileComplete::Factory::CreateSubImage()
{
    if (!image_.IsOpen() || !IsValid())
        return nullptr;
    auto tile = std::make_unique<GarminSubImage>(it_->first);
    for (unsigned type = 0; type < GarminSubfileTypeCount; ++type) {
        const ImgSubfileExtent& extent = it_->second[type];
        // A type whose extent fails this test is left out, so the tile may come back with fewer
        // subfiles, or none.
        if (IsImgSubfileInFile(extent, image_.size_))
            tile->AttachMapped(static_cast<GarminSubfileType>(type), image_.file_,
                static_cast<std::size_t>(extent.first), static_cast<std::size_t>(extent.second));
    }
    return tile;
}
