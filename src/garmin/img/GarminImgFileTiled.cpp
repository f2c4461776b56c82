#include "garmin/img/GarminImgFileTiled.h"

#include "garmin/img/AddressSpaceBudget.h"
#include "garmin/img/ImgDirectory.h"
#include "platform/core/MemMapFile.h"
#include "platform/core/PathBytes.h"
#include "platform/core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Free address space below which no further tile is mapped.
constexpr std::uint64_t TileAddressSpace = 262144000;

// Reads exactly length bytes at the offset; false on a short read or error.
bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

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
        return ReadUIntLE(cursor, 8);
    }
    std::unique_ptr<GarminSubImage> CreateSubImage() override;

private:
    const GarminImgFileTiled& image_;
    std::map<TileKey, TileSubfiles>::const_iterator it_;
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
    if (fileSize_ < ImgLayout::HeaderSize || !ReadAt(fd_, 0, header_.data(), header_.size()) ||
        !CheckImgHeader(header_.data(), blockSize_)) {
        Close();
        return false;
    }
    GetImgDescription(description_, header_.data());
    const int fd = fd_;
    const std::uint64_t fileSize = fileSize_;
    WalkImgDirectory(
        [fd, fileSize](std::uint64_t pos, std::uint8_t* entry) {
            return pos <= fileSize && fileSize - pos >= ImgLayout::EntrySize &&
                ReadAt(fd, pos, entry, ImgLayout::EntrySize);
        },
        fileSize_, blockSize_,
        [this](std::uint64_t, const std::uint8_t* entry) {
            // Later parts continue the block list; the subfile is read as
            // one run from the first block of part 0.
            if (GetEntryPart(entry) != 0)
                return;
            TileKey key{};
            std::memcpy(key.data(), entry + 1, key.size());
            TileSubfiles& subfiles = tiles_[key];
            subfiles[GetSubfileType(entry)] = {GetEntryFirstBlock(entry) * blockSize_, GetEntrySize(entry)};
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
    if (GetAvailableAddressSpace() < TileAddressSpace)
        return nullptr;
    auto tile = std::make_unique<GarminSubImage>(GetTileName());
    static constexpr GarminSubfileType Order[] = {
        GarminTre, GarminLbl, GarminRgn, GarminNet, GarminNod, GarminMdr, GarminTypSubfile, GarminMps};
    for (GarminSubfileType type : Order) {
        const auto [offset, size] = it_->second[type];
        if (size == 0 || offset > image_.fileSize_ || size > image_.fileSize_ - offset)
            continue;
        auto mapping = std::make_unique<CMemMapFile>();
        if (!mapping->Open(image_.filePath_, offset, size, CMemMapFile::Access::Random))
            continue;
        const auto* data = reinterpret_cast<const std::uint8_t*>(mapping->Lock());
        if (!data)
            continue;
        // Attach keeps the mapping only when it takes the subfile.
        tile->Attach(type, data, static_cast<std::size_t>(size), std::move(mapping));
    }
    return tile;
}
