#include "controls/html/HtmlPictureCache.h"

#include "platform/decoderclient/PictureChild.h"

#include <sys/stat.h>

namespace {

// What a refused picture is weighed at: its path and the entry's keeping.
constexpr std::size_t RefusalBytes = 256;

} // namespace

QImage ImageOfDecodedPicture(const DecodedPicture& decoded)
{
    const unsigned width = decoded.Width();
    const unsigned height = decoded.Height();
    const unsigned bpp = decoded.Bpp();
    if (decoded.Empty() || width == 0 || height == 0)
        return {};
    QImage image;
    switch (bpp) {
    case 1:
    case 4:
    case 8: {
        image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_Indexed8);
        QList<QRgb> colours;
        for (std::size_t i = 0; i < decoded.Palette().size(); ++i)
            colours.push_back(decoded.PaletteColour(i));
        image.setColorTable(colours);
        break;
    }
    case 24: image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32); break;
    case 32: image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32); break;
    default: return {};
    }
    if (image.isNull())
        return {};
    // QRgb is 0xAARRGGBB, as the decoded picture gives a colour.
    for (unsigned y = 0; y < height; ++y) {
        std::uint8_t* out = image.scanLine(static_cast<int>(y));
        if (bpp <= 8) {
            for (unsigned x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>(decoded.Pixel(x, y));
        } else {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (unsigned x = 0; x < width; ++x)
                pixels[x] = decoded.Pixel(x, y);
        }
    }
    return image;
}

HtmlPictureCache& HtmlPictureCache::Instance()
{
    static HtmlPictureCache cache;
    return cache;
}

QImage HtmlPictureCache::Picture(const std::string& path)
{
    if (path.empty())
        return {};
    struct stat info {};
    // A file that is not there, or no regular file (a pipe would block the
    // drawing until a writer came), or too large, is no picture: nothing
    // is decoded, nothing kept.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) > MaxFileBytes)
        return {};
    Identity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;

    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto found = byPath_.find(path); found != byPath_.end()) {
        if (found->second->identity == identity) {
            entries_.splice(entries_.begin(), entries_, found->second);
            return found->second->picture;
        }
        // The file changed: what was kept of it is no longer it.
        bytes_ -= found->second->bytes;
        entries_.erase(found->second);
        byPath_.erase(found);
    }

    ++decodes_;
    ImageBounds bounds;
    bounds.maxSide = MaxSide;
    bounds.maxBytes = MaxFileBytes;
    PictureHeader header;
    DecodedPicture decoded;
    Entry entry;
    entry.path = path;
    entry.identity = identity;
    // A refusal draws nothing, as a picture that cannot be read; its cause
    // is the decoder's (DecodeFailureText) and a tip has no place for it.
    if (PictureChild::ReadImage(path, bounds, header, decoded, nullptr) == DecodeResult::Ok)
        entry.picture = ImageOfDecodedPicture(decoded);
    entry.bytes = RefusalBytes + path.size() + static_cast<std::size_t>(entry.picture.sizeInBytes());
    QImage picture = entry.picture;
    Keep(std::move(entry));
    return picture;
}

void HtmlPictureCache::Keep(Entry entry)
{
    if (entry.bytes > maxBytes_)
        return;
    bytes_ += entry.bytes;
    entries_.push_front(std::move(entry));
    byPath_[entries_.front().path] = entries_.begin();
    Trim();
}

void HtmlPictureCache::Trim()
{
    while (bytes_ > maxBytes_ && !entries_.empty()) {
        bytes_ -= entries_.back().bytes;
        byPath_.erase(entries_.back().path);
        entries_.pop_back();
    }
}

std::uint64_t HtmlPictureCache::Decodes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return decodes_;
}

std::size_t HtmlPictureCache::Bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

void HtmlPictureCache::SetMaxBytes(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    maxBytes_ = bytes != 0 ? bytes : MaxBytes;
    entries_.clear();
    byPath_.clear();
    bytes_ = 0;
}
