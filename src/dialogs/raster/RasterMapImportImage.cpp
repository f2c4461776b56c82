#include "dialogs/raster/RasterMapImportImage.h"

#include "geo/base/TextConvert.h"
#include "platform/core/FreeImageLibrary.h"
#include "platform/core/PathBytes.h"
#include "platform/core/PictureChild.h"
#include "raster/creator/Top50MapCreator.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The file name without folder and extension.
std::wstring BaseName(const std::wstring& path)
{
    std::wstring name = path.substr(path.find_last_of(L'/') == std::wstring::npos ? 0 : path.find_last_of(L'/') + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    return name;
}

} // namespace

RasterMapImportImage::RasterMapImportImage(const std::wstring& path, bool& notThisKind, std::wstring& error)
    : path_(path), name_(BaseName(path)), title_(name_)
{
    notThisKind = false;
    error.clear();
    // The picture decoder reads the file; here the library only wraps the
    // pixels it gives back, for the conversions, the turn and the drawing.
    const FreeImageLibrary* fi = FreeImageLibrary::Get();
    PictureHeader header;
    const DecodeResult result =
        fi ? PictureChild::ReadPicture(WideToPath(path), header, pixels_) : DecodeResult::NoDecoder;
    if (result == DecodeResult::TooManyColours) {
        error = L"The image contains to many colors.";
        return;
    }
    if (result == DecodeResult::Ok)
        bitmap_ = fi->convertFromRawBitsEx(FALSE, pixels_.Bits(), FIT_BITMAP, static_cast<int>(pixels_.Width()),
                                           static_cast<int>(pixels_.Height()), static_cast<int>(pixels_.Pitch()),
                                           pixels_.Bpp(), FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK,
                                           FALSE);
    if (!bitmap_) {
        pixels_ = DecodedPicture();
        error = L"Unable to open image.";
        notThisKind = true;
        return;
    }
    if (RGBQUAD* palette = fi->getPalette(bitmap_)) {
        const auto& colours = pixels_.Palette();
        for (std::size_t i = 0; i < colours.size() && i < fi->getColorsUsed(bitmap_); ++i)
            std::memcpy(&palette[i], colours[i].data(), sizeof palette[i]);
    }
}

RasterMapImportImage::~RasterMapImportImage()
{
    Unload();
}

void RasterMapImportImage::Unload()
{
    if (bitmap_)
        FreeImageLibrary::Get()->unload(bitmap_);
    bitmap_ = nullptr;
    // After the bitmap, which may lie over these pixels.
    pixels_ = DecodedPicture();
    shown_ = QImage();
}

int RasterMapImportImage::GetHeight() const
{
    return bitmap_ ? static_cast<int>(FreeImageLibrary::Get()->getHeight(bitmap_)) : 0;
}

int RasterMapImportImage::GetWidth() const
{
    return bitmap_ ? static_cast<int>(FreeImageLibrary::Get()->getWidth(bitmap_)) : 0;
}

bool RasterMapImportImage::Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom)
{
    if (!bitmap_ || zoom <= 0)
        return false;
    if (shown_.isNull()) {
        // Rows are kept bottom first; 32 bits are blue, green, red, alpha.
        const FreeImageLibrary* fi = FreeImageLibrary::Get();
        FIBITMAP* rgba = fi->convertTo32Bits(bitmap_);
        if (!rgba)
            return false;
        const int width = GetWidth();
        const int height = GetHeight();
        shown_ = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height && !shown_.isNull(); ++y)
            std::memcpy(shown_.scanLine(y), fi->getScanLine(rgba, height - 1 - y), static_cast<std::size_t>(width) * 4);
        fi->unload(rgba);
        if (shown_.isNull())
            return false;
    }
    const QRect target(-scroll.x(), -scroll.y(), static_cast<int>(GetWidth() * zoom), static_cast<int>(GetHeight() * zoom));
    const QRect visible = target.intersected(rect);
    if (visible.isEmpty())
        return true;
    // The part of the picture behind the visible rectangle.
    const QRectF source((visible.left() - target.left()) / zoom, (visible.top() - target.top()) / zoom,
                        visible.width() / zoom, visible.height() / zoom);
    painter.drawImage(QRectF(visible), shown_, source);
    return true;
}

std::size_t RasterMapImportImage::GetTitle(char* buffer, std::size_t size) const
{
    if (!IsValid())
        return 0;
    return CopyTitle(WideToAnsiString(title_), buffer, size);
}

int RasterMapImportImage::GetBitsPerPixel() const
{
    return bitmap_ ? static_cast<int>(FreeImageLibrary::Get()->getBPP(bitmap_)) : 0;
}

unsigned RasterMapImportImage::GetPaletteSize() const
{
    return bitmap_ ? FreeImageLibrary::Get()->getColorsUsed(bitmap_) : 0;
}

unsigned RasterMapImportImage::GetPalette(std::uint8_t (*palette)[4], unsigned max) const
{
    if (!bitmap_ || !palette)
        return 0;
    const RGBQUAD* colours = FreeImageLibrary::Get()->getPalette(bitmap_);
    if (!colours)
        return 0;
    const unsigned n = std::min(max, GetPaletteSize());
    for (unsigned i = 0; i < n; ++i) {
        palette[i][0] = colours[i].rgbBlue;
        palette[i][1] = colours[i].rgbGreen;
        palette[i][2] = colours[i].rgbRed;
        palette[i][3] = 0;
    }
    return n;
}

const std::uint8_t* RasterMapImportImage::GetScanLine(int row) const
{
    if (!bitmap_ || row < 0 || row >= GetHeight())
        return nullptr;
    return FreeImageLibrary::Get()->getScanLine(bitmap_, row);
}

bool RasterMapImportImage::Rotate(double angle)
{
    if (!bitmap_)
        return false;
    // The library turns counter-clockwise for positive angles.
    const FreeImageLibrary* fi = FreeImageLibrary::Get();
    FIBITMAP* turned = fi->rotate(bitmap_, -angle, nullptr);
    if (!turned)
        return false;
    Unload();
    bitmap_ = turned;
    return true;
}

bool RasterMapImportImage::CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly,
                                     std::wstring& error, MapProgressCallback callback, void* context)
{
    Top50MapCreator creator;
    const bool ok = creator.Create(path, this, geoRef, headerOnly, callback, context);
    const wchar_t* text = GetMapCreatorErrorText(creator.GetError());
    error = text ? text : L"";
    return ok;
}
