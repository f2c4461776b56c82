#include "garmin/img/GarminImgFileComplete.h"

#include "garmin/img/ImgDirectory.h"
#include "platform/core/PathBytes.h"

#include <cstring>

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
    std::map<std::uint64_t, TileEntries>::const_iterator it_;
};

bool GarminImgFileComplete::Open(const std::wstring& path)
{
    Close();
    if (!file_.Open(WideToPath(path), CMemMapFile::Access::Random))
        return false;
    view_ = reinterpret_cast<const std::uint8_t*>(file_.Lock());
    size_ = file_.GetSize();
    if (!view_ || size_ < ImgLayout::HeaderSize || !CheckImgHeader(view_, blockSize_)) {
        Close();
        return false;
    }
    path_ = path;
    GetImgDescription(description_, view_);
    const std::uint8_t* view = view_;
    const std::uint64_t size = size_;
    WalkImgDirectory(
        [view, size](std::uint64_t pos, std::uint8_t* entry) {
            if (pos > size || size - pos < ImgLayout::EntrySize)
                return false;
            std::memcpy(entry, view + pos, ImgLayout::EntrySize);
            return true;
        },
        size_, blockSize_,
        [this](std::uint64_t pos, const std::uint8_t* entry) {
            // Later parts only continue the block list: the subfile is read
            // as one run from the first block of part 0. A later entry of the
            // same tile and type replaces an earlier one.
            if (GetEntryPart(entry) == 0)
                tiles_[GetEntryName(entry)][GetSubfileType(entry)] = view_ + pos;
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
    static constexpr GarminSubfileType Order[] = {
        GarminTre, GarminLbl, GarminRgn, GarminNet, GarminNod, GarminMdr, GarminTypSubfile, GarminMps};
    for (GarminSubfileType type : Order) {
        const std::uint8_t* entry = it_->second[type];
        if (!entry)
            continue;
        const std::uint64_t size = GetEntrySize(entry);
        const std::uint64_t offset = GetEntryFirstBlock(entry) * image_.blockSize_;
        if (size == 0 || offset > image_.size_ || size > image_.size_ - offset)
            continue;
        tile->Attach(type, image_.view_ + offset, static_cast<std::size_t>(size));
    }
    return tile;
}
