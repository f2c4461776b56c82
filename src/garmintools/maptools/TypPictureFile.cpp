#include "garmintools/maptools/TypPictureFile.h"

#include "platform/decoderclient/PictureFailureCause.h"

namespace {

// The pixels the decoder gave (rows bottom first, palette entries blue,
// green, red, reserved) as the converter takes them: indices into the
// palette up to 8 bits a pixel, else 32-bit values of an opaque colour, or
// of a colour and its alpha (32 bits a pixel, from an image request).
void TakePixels(const DecodedPicture& decoded, TypPicture& picture)
{
    const unsigned width = decoded.Width();
    const unsigned height = decoded.Height();
    const unsigned bpp = decoded.Bpp();
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.indexed = bpp <= 8;
    picture.palette.clear();
    for (const auto& colour : decoded.Palette())
        picture.palette.push_back(std::uint32_t{colour[2]} << 16 | std::uint32_t{colour[1]} << 8 | colour[0]);
    picture.pixels.clear();
    picture.pixels.reserve(std::size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
        const std::uint8_t* row = decoded.Bits() + std::size_t{decoded.Pitch()} * (height - 1 - y);
        for (unsigned x = 0; x < width; ++x) {
            switch (bpp) {
            case 1: picture.pixels.push_back((row[x >> 3] >> (7 - (x & 7))) & 1u); break;
            case 4: picture.pixels.push_back((row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0x0Fu); break;
            case 8: picture.pixels.push_back(row[x]); break;
            case 32: {
                const std::uint8_t* p = row + 4 * std::size_t{x};
                picture.pixels.push_back(std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                         std::uint32_t{p[1]} << 8 | p[0]);
                break;
            }
            default: {
                const std::uint8_t* p = row + 3 * std::size_t{x};
                picture.pixels.push_back(0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
            }
            }
        }
    }
}

} // namespace

TypPictureFile TypPictureFile::Read(const std::string& path, const DecodeCancel* cancel)
{
    TypPictureFile file;
    file.result = PictureChild::ReadHeader(path, file.header, &file.detail, cancel);
    if (file.result != DecodeResult::Ok)
        return file;
    file.picture.width = static_cast<int>(file.header.width);
    file.picture.height = static_cast<int>(file.header.height);
    if (file.picture.width > TypImageConverter::MaxSize || file.picture.height > TypImageConverter::MaxSize)
        return file;
    DecodedPicture decoded;
    file.result = PictureChild::ReadPicture(path, file.header, decoded, &file.detail, cancel);
    if (file.result == DecodeResult::Ok)
        TakePixels(decoded, file.picture);
    return file;
}

TypPictureFile TypPictureFile::ReadBytes(const std::string& bytes, const std::string& name,
                                         const DecodeCancel* cancel)
{
    TypPictureFile file;
    ImageBounds bounds;
    bounds.maxSide = TypImageConverter::MaxSize;
    DecodedPicture decoded;
    file.result = PictureChild::ReadImageBytes(bytes, name, bounds, file.header, decoded, &file.detail, cancel);
    const bool beyond = file.detail.claimedWidth > TypImageConverter::MaxSize ||
                        file.detail.claimedHeight > TypImageConverter::MaxSize;
    if (file.result == DecodeResult::TooLarge && beyond) {
        // Too large for the texts, whether for the importer or for its
        // bytes: its sides are all the converter needs.
        file.result = DecodeResult::Ok;
        file.picture.width = static_cast<int>(file.detail.claimedWidth);
        file.picture.height = static_cast<int>(file.detail.claimedHeight);
    } else if (file.result == DecodeResult::Ok) {
        TakePixels(decoded, file.picture);
    }
    return file;
}

std::wstring TypPictureFile::Cause() const
{
    return PictureFailureCause(result, detail, header);
}

std::wstring TypPictureFile::Report(const std::wstring& path) const
{
    if (result == DecodeResult::Cancelled)
        return {};
    if (result != DecodeResult::Ok) {
        const std::wstring cause = Cause();
        return LoadError(path) + L"\n" + (cause.empty() ? L"Unable to open image type." : cause);
    }
    std::wstring report = L"Import image from \"" + path + L"\".\n";
    TypImageConverter::Convert(picture, report);
    return report;
}

std::wstring TypPictureFile::LoadError(const std::wstring& path)
{
    return L"Error: Unable to load image from \"" + path + L"\".";
}
