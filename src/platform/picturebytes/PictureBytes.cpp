#include "platform/picturebytes/PictureBytes.h"

#include "platform/picturebytes/JpegSegments.h"
#include "platform/picturebytes/PngChunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool StartsWith(const std::uint8_t* data, std::size_t size, std::size_t at, const char* text)
{
    const std::size_t length = std::strlen(text);
    return size >= at + length && std::memcmp(data + at, text, length) == 0;
}

std::uint32_t Little16(const std::uint8_t* p)
{
    return p[0] | (std::uint32_t{p[1]} << 8);
}

std::uint32_t Little24(const std::uint8_t* p)
{
    return Little16(p) | (std::uint32_t{p[2]} << 16);
}

std::uint32_t Little32(const std::uint8_t* p)
{
    return Little24(p) | (std::uint32_t{p[3]} << 24);
}

std::uint32_t Big32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void PutLittle32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The segments of a JPEG in memory.
bool ScanJpeg(const std::uint8_t* data, std::size_t size, JpegSegments& segments)
{
    const auto read = [data, size](std::uint64_t offset, void* out, std::size_t length) -> std::size_t {
        if (offset >= size)
            return 0;
        const std::size_t n = std::min<std::size_t>(length, size - static_cast<std::size_t>(offset));
        std::memcpy(out, data + offset, n);
        return n;
    };
    return segments.Scan(size, read);
}

// The screen of a GIF, and its first picture, which is what the library
// decodes (it has no header-only mode for GIFs).
bool GifSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    if (size < 13)
        return false;
    std::size_t at = 13;
    if (data[10] & 0x80)
        at += 3u * (2u << (data[10] & 7));
    while (at < size) {
        if (data[at] == 0x2C) {
            if (size - at < 9)
                return false;
            // The screen may be given as 0 × 0; the picture's own size may not.
            width = std::max(Little16(data + 6), Little16(data + at + 5));
            height = std::max(Little16(data + 8), Little16(data + at + 7));
            return Little16(data + at + 5) > 0 && Little16(data + at + 7) > 0;
        }
        if (data[at] != 0x21)
            return false;
        // An extension: its label, then blocks up to one of length 0.
        at += 2;
        while (at < size && data[at] != 0)
            at += 1u + data[at];
        ++at;
    }
    return false;
}

// The canvas of a WebP: from its extended header, or from the bitstream of
// a simple one, lossy or lossless.
bool WebpSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    constexpr std::size_t Body = 20; // of the first chunk
    if (StartsWith(data, size, 12, "VP8X") && size >= Body + 10) {
        width = Little24(data + Body + 4) + 1;
        height = Little24(data + Body + 7) + 1;
        return true;
    }
    if (StartsWith(data, size, 12, "VP8 ") && size >= Body + 10 && data[Body + 3] == 0x9D &&
        data[Body + 4] == 0x01 && data[Body + 5] == 0x2A) {
        width = Little16(data + Body + 6) & 0x3FFF;
        height = Little16(data + Body + 8) & 0x3FFF;
        return true;
    }
    if (StartsWith(data, size, 12, "VP8L") && size >= Body + 5 && data[Body] == 0x2F) {
        const std::uint32_t bits = Little32(data + Body + 1);
        width = (bits & 0x3FFF) + 1;
        height = ((bits >> 14) & 0x3FFF) + 1;
        return true;
    }
    return false;
}

bool BmpSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    if (size < 18)
        return false;
    // The old header of 12 bytes has 16-bit sides; the later ones signed
    // 32-bit sides, the height negative for rows from the top.
    if (Little32(data + 14) == 12) {
        if (size < 22)
            return false;
        width = Little16(data + 18);
        height = Little16(data + 20);
        return true;
    }
    if (size < 26)
        return false;
    const auto signedWidth = static_cast<std::int32_t>(Little32(data + 18));
    const auto signedHeight = static_cast<std::int64_t>(static_cast<std::int32_t>(Little32(data + 22)));
    if (signedWidth <= 0)
        return false;
    width = static_cast<std::uint32_t>(signedWidth);
    height = static_cast<std::uint32_t>(signedHeight < 0 ? -signedHeight : signedHeight);
    return true;
}

// A WebP without its EXIF and XMP chunks, and without the flags of its
// extended header that announce them, in place; answers the bytes kept. Its
// size says what is left; a chunk that is kept and cut by the end of the
// bytes stays as it is, and the size still claims what it lacks, so that its
// decoder knows the data ends early.
std::size_t DropWebpMetadata(std::uint8_t* data, std::size_t size)
{
    std::size_t out = std::min<std::size_t>(size, 12);
    std::uint64_t missing = 0;
    std::size_t at = 12;
    // Each chunk kept moves down to the end of those before it.
    const auto keep = [data, &out](std::size_t from, std::size_t to) {
        std::memmove(data + out, data + from, to - from);
        out += to - from;
    };
    while (at < size) {
        if (size - at < 8) {
            keep(at, size);
            missing = 8 - (size - at);
            break;
        }
        const std::uint64_t length = Little32(data + at + 4);
        // Chunks are padded to an even length.
        const std::uint64_t end = at + 8 + length + (length & 1);
        const bool metadata = StartsWith(data, size, at, "EXIF") || StartsWith(data, size, at, "XMP ");
        if (end > size) {
            // The last chunk runs past the end: the decoder fails on it as
            // it would on the body, unless it is metadata, which is dropped.
            if (!metadata) {
                keep(at, size);
                missing = end - size;
            }
            break;
        }
        if (!metadata) {
            const std::size_t start = out;
            const bool extended = StartsWith(data, size, at, "VP8X") && length >= 1;
            keep(at, static_cast<std::size_t>(end));
            if (extended)
                data[start + 8] &= static_cast<std::uint8_t>(~0x0Cu); // the EXIF and XMP flags
        }
        at = static_cast<std::size_t>(end);
    }
    if (out >= 12)
        PutLittle32(data + 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(out - 8 + missing, UINT32_MAX)));
    return out;
}

// The ancillary chunks of a PNG's colours: those its pixels depend on, its
// chromaticities and its background.
bool ColoursDependOn(const std::uint8_t* type)
{
    return PngChunks::PixelsDependOn(type) || std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "bKGD", 4) == 0;
}

std::uint32_t Big16(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 8) | p[1];
}

void PutBig32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A PSD without the resources the library walks on its own, in place:
// IPTC (1028), the thumbnails (1033, 1036), EXIF (1058, 1059) and XMP
// (1060). A resource that runs past its section ends the section. Answers
// the bytes kept.
std::size_t DropPsdMetadata(std::uint8_t* data, std::size_t size)
{
    // The header, then the colour mode data and the resources, each after
    // its length.
    constexpr std::size_t Header = 26;
    if (size < Header + 4 || size - Header - 4 < Big32(data + Header) ||
        size - Header - 4 - Big32(data + Header) < 4)
        return size;
    const std::size_t lengthAt = Header + 4 + Big32(data + Header);
    const std::size_t start = lengthAt + 4;
    const std::size_t end = start + std::min<std::size_t>(Big32(data + lengthAt), size - start);
    std::size_t out = start;
    std::size_t at = start;
    // Each resource: a signature, its id, a name of a length byte and its
    // characters padded to an even length, the data's length, the data
    // padded to an even length.
    while (end - at >= 8) {
        const std::size_t name = (1u + data[at + 6] + 1u) & ~std::size_t{1};
        if (end - at - 6 < name + 4)
            break;
        const std::uint64_t length = Big32(data + at + 6 + name);
        const std::uint64_t next = at + 6 + name + 4 + length + (length & 1);
        if (next > end)
            break;
        const std::uint32_t id = Big16(data + at + 4);
        if (id != 1028 && id != 1033 && id != 1036 && id != 1058 && id != 1059 && id != 1060) {
            std::memmove(data + out, data + at, static_cast<std::size_t>(next) - at);
            out += static_cast<std::size_t>(next) - at;
        }
        at = static_cast<std::size_t>(next);
    }
    PutBig32(data + lengthAt, static_cast<std::uint32_t>(out - start));
    std::memmove(data + out, data + end, size - end);
    return out + (size - end);
}

} // namespace

FREE_IMAGE_FORMAT PictureBytes::WebFormat(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr)
        return FIF_UNKNOWN;
    if (StartsWith(data, size, 0, "\x89PNG\r\n\x1A\n"))
        return FIF_PNG;
    if (StartsWith(data, size, 0, "\xFF\xD8\xFF"))
        return FIF_JPEG;
    if (StartsWith(data, size, 0, "GIF87a") || StartsWith(data, size, 0, "GIF89a"))
        return FIF_GIF;
    if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP"))
        return FIF_WEBP;
    if (StartsWith(data, size, 0, "BM"))
        return FIF_BMP;
    return FIF_UNKNOWN;
}

bool PictureBytes::ClaimedSize(FREE_IMAGE_FORMAT format, const std::uint8_t* data, std::size_t size,
                               std::uint32_t& width, std::uint32_t& height)
{
    width = 0;
    height = 0;
    if (data == nullptr)
        return false;
    switch (format) {
    case FIF_PNG:
        // The header chunk comes first.
        if (!StartsWith(data, size, 12, "IHDR") || size < 24)
            return false;
        width = Big32(data + 16);
        height = Big32(data + 20);
        return true;
    case FIF_JPEG: {
        JpegSegments segments;
        if (!ScanJpeg(data, size, segments) || (segments.FrameWidth() == 0 && segments.FrameHeight() == 0))
            return false;
        width = segments.FrameWidth();
        height = segments.FrameHeight();
        return true;
    }
    case FIF_GIF:
        return GifSize(data, size, width, height);
    case FIF_WEBP:
        return WebpSize(data, size, width, height);
    case FIF_BMP:
        return BmpSize(data, size, width, height);
    default:
        return false;
    }
}

std::vector<std::uint8_t> PictureBytes::WithoutMetadata(FREE_IMAGE_FORMAT format, const std::uint8_t* data,
                                                        std::size_t size)
{
    if (data == nullptr)
        return {};
    std::vector<std::uint8_t> out(data, data + size);
    out.resize(DropMetadata(format, out.data(), out.size()));
    return out;
}

std::size_t PictureBytes::DropMetadata(FREE_IMAGE_FORMAT format, std::uint8_t* data, std::size_t size)
{
    if (data == nullptr)
        return 0;
    if (format == FIF_WEBP && StartsWith(data, size, 0, "RIFF"))
        return DropWebpMetadata(data, size);
    if (format == FIF_PSD && StartsWith(data, size, 0, "8BPS"))
        return DropPsdMetadata(data, size);
    if (format == FIF_PNG && StartsWith(data, size, 0, "\x89PNG\r\n\x1A\n"))
        return PngChunks::DropAncillary(data, size, ColoursDependOn);
    JpegSegments segments;
    if (format != FIF_JPEG || !ScanJpeg(data, size, segments))
        return size;
    // The segments kept, in the order they come, each moved down to the
    // end of those before it.
    std::size_t out = 0;
    for (const JpegSegments::Range& range : segments.Kept()) {
        std::memmove(data + out, data + range.offset, static_cast<std::size_t>(range.length));
        out += static_cast<std::size_t>(range.length);
    }
    return out;
}

bool PictureBytes::DropsMetadataOf(FREE_IMAGE_FORMAT format)
{
    return format == FIF_JPEG || format == FIF_PNG || format == FIF_WEBP || format == FIF_PSD;
}
