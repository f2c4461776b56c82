/*
 * Holds a picture read by the decoder process and serves it as a zoomed preview, as rows for the
 * map writer and as the source of a turn. The pixels lie in the decoder's rows until the first
 * successful turn, and from then on in a FreeImage bitmap owned here; size, depth and palette
 * describe whichever is current. Rows count from the bottom in both. A width of zero marks the
 * image as invalid, which drawing, row access and turning check first. A failed turn leaves the
 * current picture in place.
 */
#include "dialogs/raster/RasterMapImportImage.h"

#include "geo/base/TextConvert.h"
#include "platform/core/FreeImageLibrary.h"
#include "platform/decoderclient/PictureFailureCause.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/files/PathBytes.h"
#include "platform/memory/MemoryInfo.h"
#include "raster/creator/Top50MapCreator.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

namespace {

// The file name without folder and extension.
std::wstring BaseName(const std::wstring& path)
{
    std::wstring name = path.substr(path.find_last_of(L'/') == std::wstring::npos ? 0 : path.find_last_of(L'/') + 1);
    // Only the last extension goes, so "a/b.tar.gz" gives "b.tar"; a name that starts with its
    // only dot, such as ".tif", is kept whole.
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

// The most pixels of a turned picture: as many as of any picture read.
constexpr double MaxTurnedPixels = double(decoder::MaxPixels);

} // namespace

RasterMapImportImage::Read RasterMapImportImage::ReadFile(const std::wstring& path, const DecodeCancel* cancel)
{
    Read read;
    read.result = PictureChild::ReadPicture(WideToPath(path), read.header, read.pixels, &read.detail, cancel);
    return read;
}

RasterMapImportImage::RasterMapImportImage(const std::wstring& path, bool& notThisKind, std::wstring& error)
    : RasterMapImportImage(path, ReadFile(path), notThisKind, error)
{
}

// The title starts as a copy of the name, which relies on name_ being declared, and so
// initialised, before title_.
RasterMapImportImage::RasterMapImportImage(const std::wstring& path, Read read, bool& notThisKind,
                                           std::wstring& error)
    : path_(path), name_(BaseName(path)), title_(name_)
{
    notThisKind = false;
    error.clear();
    if (read.result == DecodeResult::Ok && !read.pixels.Empty()) {
        pixels_ = std::move(read.pixels);
        width_ = pixels_.Width();
        height_ = pixels_.Height();
        bpp_ = pixels_.Bpp();
        palette_ = pixels_.Palette();
        return;
    }
    cause_ = PictureFailureCause(read.result, read.detail, read.header);
    // Here notThisKind stays false: the file was recognised as a picture, so trying another kind
    // is not called for.
    if (read.result == DecodeResult::TooManyColours) {
        error = L"The image contains to many colors.";
        return;
    }
    error = L"Unable to open image.";
    notThisKind = true;
}

RasterMapImportImage::~RasterMapImportImage()
{
    Unload();
}

void RasterMapImportImage::Unload()
{
    // A turned picture exists only after Rotate has found the library, so the pointer is used
    // without a check.
    if (turned_)
        FreeImageLibrary::Get()->unload(turned_);
    turned_ = nullptr;
    pixels_ = DecodedPicture();
    width_ = height_ = bpp_ = 0;
    palette_.clear();
}

bool RasterMapImportImage::Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom)
{
    if (!IsValid() || zoom <= 0)
        return false;
    // The whole zoomed picture in the painter's coordinates, moved by the scroll position; its
    // overlap with the rectangle is all that gets sampled.
    const QRect target(-scroll.x(), -scroll.y(), static_cast<int>(width_ * zoom), static_cast<int>(height_ * zoom));
    const QRect visible = target.intersected(rect);
    if (visible.isEmpty())
        return true;
    // Only what is shown is made, each pixel from the picture pixel under
    // its centre; the picture itself stays in its rows and depth.
    QImage shown(visible.size(), QImage::Format_RGB32);
    if (shown.isNull())
        return false;
    std::vector<unsigned> columns(static_cast<std::size_t>(visible.width()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The half addresses the centre of the screen pixel: at zoom 2, screen columns 0 to 3 give
        // 0.25, 0.75, 1.25 and 1.75, so picture columns 0, 0, 1 and 1. The cap keeps the index
        // inside the row.
        const double x = (visible.left() - target.left() + static_cast<double>(i) + 0.5) / zoom;
        columns[i] = std::min(width_ - 1, static_cast<unsigned>(x));
    }
    // Entries beyond the palette stay zero, so an index that has no palette colour still reads a
    // defined value.
    QRgb colours[256] = {};
    for (std::size_t i = 0; i < palette_.size() && i < 256; ++i)
        colours[i] = qRgb(palette_[i][2], palette_[i][1], palette_[i][0]);
    // The height is no valid row, so the first line is never taken for a repeat and line j - 1 is
    // read only when it exists.
    unsigned last = height_;
    for (int j = 0; j < visible.height(); ++j) {
        auto* out = reinterpret_cast<QRgb*>(shown.scanLine(j));
        const double y = (visible.top() - target.top() + j + 0.5) / zoom;
        const unsigned row = std::min(height_ - 1, static_cast<unsigned>(y));
        // When enlarged, neighbouring screen lines fall on the same picture row; the finished line
        // is copied instead of being sampled again.
        if (row == last) {
            std::memcpy(out, shown.constScanLine(j - 1), static_cast<std::size_t>(visible.width()) * sizeof(QRgb));
            continue;
        }
        last = row;
        // Rows are kept bottom first.
        const std::uint8_t* bits = GetScanLine(static_cast<int>(height_ - 1 - row));
        switch (bpp_) {
        case 24:
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const std::uint8_t* p = bits + 3 * std::size_t{columns[i]};
                out[i] = qRgb(p[2], p[1], p[0]);
            }
            break;
        case 8:
            for (std::size_t i = 0; i < columns.size(); ++i)
                out[i] = colours[bits[columns[i]]];
            break;
        case 4:
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const unsigned c = columns[i];
                // The left pixel of a pair sits in the high four bits: column 5 is the low half of
                // byte 2.
                out[i] = colours[(bits[c >> 1] >> ((c & 1) != 0 ? 0 : 4)) & 0x0F];
            }
            break;
        case 1:
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const unsigned c = columns[i];
                // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by
                // 5.
                out[i] = colours[(bits[c >> 3] >> (7 - (c & 7))) & 1];
            }
            break;
        default:
            return false;
        }
    }
    painter.drawImage(visible.topLeft(), shown);
    return true;
}

std::size_t RasterMapImportImage::GetTitle(char* buffer, std::size_t size) const
{
    if (!IsValid())
        return 0;
    return CopyTitle(WideToAnsiString(title_), buffer, size);
}

unsigned RasterMapImportImage::GetPalette(std::uint8_t (*palette)[4], unsigned max) const
{
    if (!IsValid() || !palette)
        return 0;
    // The caller's array must hold max entries; fewer are filled when the palette is smaller.
    const unsigned n = std::min(max, GetPaletteSize());
    for (unsigned i = 0; i < n; ++i) {
        palette[i][0] = palette_[i][0];
        palette[i][1] = palette_[i][1];
        palette[i][2] = palette_[i][2];
        palette[i][3] = 0;
    }
    return n;
}

const std::uint8_t* RasterMapImportImage::GetScanLine(int row) const
{
    if (!IsValid() || row < 0 || row >= GetHeight())
        return nullptr;
    if (turned_)
        return FreeImageLibrary::Get()->getScanLine(turned_, row);
    // Widening to size_t before multiplying keeps the offset of a high row in a large picture from
    // overflowing 32 bits.
    return pixels_.Bits() + std::size_t{pixels_.Pitch()} * static_cast<unsigned>(row);
}

// Estimates the peak memory of a turn without doing it. The largest 64-bit value means that the
// result would exceed the pixel limit, which Rotate takes as a refusal.
std::uint64_t RasterMapImportImage::TurnBytes(unsigned width, unsigned height, unsigned bpp, double angle)
{
    // At most: the library pads its rows to whole 32-bit words.
    const auto bytes = [bpp](double across, double down) { return (across * bpp / 8 + 4) * down; };
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    double degrees = std::fmod(angle, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    // A right angle turns the picture into one of its own size.
    if (std::fmod(degrees, 90.0) == 0) {
        if (double(width) * height > MaxTurnedPixels)
            return std::numeric_limits<std::uint64_t>::max();
        return static_cast<std::uint64_t>(bytes(width, height));
    }
    // Any other angle: a turn by a right angle first (a picture of its own,
    // kept until the end), then by the rest, of at most 45°, in three
    // shears: each a picture of its own, the second alongside the first and
    // then the third, which is the turned picture.
    const int quarters = degrees > 45 && degrees <= 315 ? static_cast<int>(std::ceil((degrees - 45) / 90)) : 0;
    const double rest = degrees - 90.0 * quarters;
    double w = width;
    double h = height;
    // An odd number of quarters lays the picture on its side, so the shears start from swapped
    // sides.
    if (quarters % 2 == 1)
        std::swap(w, h);
    const double radians = rest * std::numbers::pi / 180;
    const double sine = std::abs(std::sin(radians));
    const double cosine = std::cos(radians);
    // For 100 x 100 at 30°, the first shear is 127 wide, and the final picture is 138 x 138.
    const double width1 = w + std::floor(h * std::abs(std::tan(radians / 2)) + 0.5);
    const double height2 = std::floor(w * sine + h * cosine + 0.5) + 1;
    const double width3 = std::floor(h * sine + w * cosine + 0.5) + 1;
    if (width3 * height2 > MaxTurnedPixels)
        return std::numeric_limits<std::uint64_t>::max();
    const double turn = quarters != 0 ? bytes(w, h) : 0;
    // The second shear exists alongside the first and later the third, so it is added to the
    // larger of those two. In the 30° example at 24 bits that is 53130 + 57684 = 110814 bytes.
    return static_cast<std::uint64_t>(turn + bytes(width1, height2) + std::max(bytes(width1, h), bytes(width3, height2)));
}

bool RasterMapImportImage::Rotate(double angle)
{
    const FreeImageLibrary* fi = FreeImageLibrary::Get();
    if (!IsValid() || !fi)
        return false;
    const std::uint64_t needed = TurnBytes(width_, height_, bpp_, angle);
    const std::uint64_t available = MemoryInfo::Read().available;
    // An available amount of 0 switches the memory comparison off; the pixel limit still holds.
    if (needed == std::numeric_limits<std::uint64_t>::max() || (available != 0 && needed > available))
        return false;
    // The decoder's rows are turned where they lie: the library gets a
    // bitmap header over them.
    FIBITMAP* source = turned_;
    if (!source) {
        source = fi->convertFromRawBitsEx(FALSE, pixels_.Bits(), FIT_BITMAP, static_cast<int>(width_),
                                          static_cast<int>(height_), static_cast<int>(pixels_.Pitch()), bpp_,
                                          FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
        if (!source)
            return false;
        // The new header does not carry the picture's colours, so they are copied in for the turn
        // to work with, up to the smaller of the two counts.
        if (RGBQUAD* palette = fi->getPalette(source))
            for (std::size_t i = 0; i < palette_.size() && i < fi->getColorsUsed(source); ++i)
                std::memcpy(&palette[i], palette_[i].data(), sizeof palette[i]);
    }
    // The library turns counter-clockwise for positive angles.
    FIBITMAP* turned = fi->rotate(source, -angle, nullptr);
    // Only the header made above is released here; an earlier turned picture remains owned until
    // Unload.
    if (source != turned_)
        fi->unload(source);
    if (!turned)
        return false;
    // Must follow the turn, which reads the old rows, and precede the assignments, which it would
    // reset.
    Unload();
    turned_ = turned;
    width_ = fi->getWidth(turned);
    height_ = fi->getHeight(turned);
    bpp_ = fi->getBPP(turned);
    // Unload has emptied the palette, so a turned picture without one, as at 24 bits, leaves it
    // empty.
    if (const RGBQUAD* colours = fi->getPalette(turned)) {
        palette_.resize(fi->getColorsUsed(turned));
        for (std::size_t i = 0; i < palette_.size(); ++i)
            palette_[i] = {colours[i].rgbBlue, colours[i].rgbGreen, colours[i].rgbRed, 0};
    }
    return true;
}

bool RasterMapImportImage::CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly,
                                     std::wstring& error, MapProgressCallback callback, void* context)
{
    Top50MapCreator creator;
    const bool ok = creator.Create(path, this, geoRef, headerOnly, callback, context);
    const wchar_t* text = GetMapCreatorErrorText(creator.GetError());
    // A missing text becomes an empty string, since a wstring cannot be assigned from null; this
    // also clears what an earlier call left.
    error = text ? text : L"";
    return ok;
}
