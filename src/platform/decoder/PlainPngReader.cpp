// The plain PNG reader (see PlainReaders.h): non-interlaced pictures of
// 8-bit colour or grey, or of 1, 4 or 8-bit palettes, with no transparency
// and no gamma the library would apply, decoded by libpng with the library's
// settings into blue, green, red rows. The zlib check of the image data is
// not summed: each chunk's checksum covers the same bytes and is checked.
#include "platform/decoder/PlainReaders.h"

#include "platform/picturebytes/PngChunks.h"

#include <cmath>
#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "truncated");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Warnings (and errors made benign) pass, as the library lets them pass.
void Warn(png_structp, png_const_charp) {}

// The ancillary chunks libpng reads, of which it is let read only those
// the pixels depend on (PngChunks): a text or ICC chunk is skipped, never
// inflated, also where the decoder did not drop it first.
void IgnoreAncillaryChunks(png_structp png)
{
    static const png_byte Known[][5] = {"bKGD", "cHRM", "eXIf", "gAMA", "hIST", "iCCP", "iTXt", "oFFs", "pCAL",
                                        "pHYs", "sBIT", "sCAL", "sPLT", "sRGB", "tEXt", "tIME", "tRNS", "zTXt"};
    png_byte ignored[sizeof Known];
    int count = 0;
    for (const png_byte* type : Known)
        if (!PngChunks::PixelsDependOn(type))
            std::memcpy(ignored + 5 * count++, type, 5);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored, count);
}

// The gamma the library corrects for when a file names its own: a screen's
// 2.2. A file gamma within this of its inverse is corrected by nothing.
constexpr double ScreenGamma = 2.2;
constexpr double NoCorrection = 0.01;

// The header, and with a picture given its pixels too.
bool Read(const std::vector<std::uint8_t>& bytes, PlainHeader& header, PlainPicture* picture)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Source source{bytes.data(), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadBytes);
    png_set_benign_errors(png, 1);
    IgnoreAncillaryChunks(png);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    double gamma = 0;
    const bool plain = interlace == PNG_INTERLACE_NONE &&
                       png_get_valid(png, info, PNG_INFO_tRNS | PNG_INFO_sBIT) == 0 &&
                       (png_get_gAMA(png, info, &gamma) == 0 || std::fabs(gamma * ScreenGamma - 1) < NoCorrection);
    std::uint32_t bpp = 0;
    if (plain && colour == PNG_COLOR_TYPE_RGB && depth == 8)
        bpp = 24;
    else if (plain && colour == PNG_COLOR_TYPE_GRAY && depth == 8)
        bpp = 8;
    else if (plain && colour == PNG_COLOR_TYPE_PALETTE && (depth == 1 || depth == 4 || depth == 8))
        bpp = static_cast<std::uint32_t>(depth);
    png_colorp entries = nullptr;
    int count = 0;
    if (colour == PNG_COLOR_TYPE_PALETTE &&
        (png_get_PLTE(png, info, &entries, &count) == 0 || count < 1 || count > (1 << depth)))
        bpp = 0;
    if (bpp == 0 || picture == nullptr) {
        header = {width, height, bpp};
        png_destroy_read_struct(&png, &info, nullptr);
        return bpp != 0;
    }
    if (bpp == 24)
        png_set_bgr(png);
    png_read_update_info(png, info);
    const std::size_t used = (std::size_t{width} * bpp + 7) / 8;
    if (png_get_rowbytes(png, info) != used || !picture->Allocate(width, height, bpp)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (bpp <= 8) {
        // The library's palettes of 8 bits start as a grey ramp, smaller
        // ones as black, and a PNG's entries replace their first ones.
        const std::size_t size = std::size_t{1} << bpp;
        picture->palette.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            const auto level = static_cast<std::uint8_t>(bpp == 8 ? i : 0);
            picture->palette[i] = {level, level, level, 0};
            if (colour == PNG_COLOR_TYPE_PALETTE && i < static_cast<std::size_t>(count))
                picture->palette[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
        }
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        // Bits past the row's end in its last byte are kept by libpng, and
        // are zero in the library's rows.
        std::uint8_t* row = picture->Row(y);
        const std::size_t whole = bpp < 8 ? used - 1 : used;
        std::memset(row + whole, 0, picture->pitch - whole);
        png_read_row(png, row, nullptr);
    }
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool ReadPlainPngHeader(const std::vector<std::uint8_t>& bytes, PlainHeader& header)
{
    return Read(bytes, header, nullptr);
}

bool ReadPlainPng(const std::vector<std::uint8_t>& bytes, PlainPicture& picture)
{
    PlainHeader header;
    return Read(bytes, header, &picture);
}
