/*
 * Loads a picture through PictureChild and keeps the outcome, the details and the pixels together,
 * so that Report can later write either the converted texts or the reason for the failure. A file
 * is read in two steps, header and then pixels, while bytes are read in a single call. In both
 * cases a picture beyond MaxSize ends as Ok with its sides and no pixels, and the converter then
 * words the size error.
 */
#include "garmintools/maptools/TypPictureFile.h"

#include "platform/decoderclient/PictureFailureCause.h"

namespace {

// The pixels the decoder gave as the converter takes them: indices into the
// palette up to 8 bits a pixel, else 32-bit values of an opaque colour, or
// of a colour and its alpha (32 bits a pixel, from an image request).
void TakePixels(const DecodedPicture& decoded, TypPicture& picture)
{
    const unsigned width = decoded.Width();
    const unsigned height = decoded.Height();
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // The converter reads this flag to tell indices from colour values, so it has to agree with
    // what Pixel returns at this depth.
    picture.indexed = decoded.Bpp() <= 8;
    picture.palette.clear();
    // The mask clears the top byte, as palette entries are kept as 0x00RRGGBB.
    for (std::size_t i = 0; i < decoded.Palette().size(); ++i)
        picture.palette.push_back(decoded.PaletteColour(i) & 0xFFFFFFu);
    picture.pixels.clear();
    picture.pixels.reserve(std::size_t{width} * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            picture.pixels.push_back(decoded.Pixel(x, y));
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
    // The result is still Ok here and the pixels stay empty. A 64x16 picture returns at this
    // point, and Convert refuses it by its sides before it looks at the pixel count.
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
    // One side is enough: a claim of 40x20 is beyond the limit. TooLarge with both claimed sides
    // within MaxSize remains a failure.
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
    // Cause may be empty for a content of unknown format, and the general sentence then takes its
    // place, so the error line is always followed by a reason.
    if (result != DecodeResult::Ok) {
        const std::wstring cause = Cause();
        return LoadError(path) + L"\n" + (cause.empty() ? L"Unable to open image type." : cause);
    }
    std::wstring report = L"Import image from \"" + path + L"\".\n";
    // The return value isn't needed, since Convert has already put its error into the report.
    TypImageConverter::Convert(picture, report);
    return report;
}

std::wstring TypPictureFile::LoadError(const std::wstring& path)
{
    return L"Error: Unable to load image from \"" + path + L"\".";
}
