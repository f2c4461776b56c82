// PNG tiles through libpng. Its errors leave by longjmp: the function that
// sets the jump point holds no object with a destructor and changes no local
// after it; the decode's state lives in one plain record.
#include "platform/decoder/TileDecoders.h"

#include "platform/picturebytes/PictureBytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <type_traits>
#include <vector>

#include <png.h>

namespace {

struct PngSession {
    png_structp png;
    png_infop info;
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    TileWork* work;
    // Rows of indices or 16-bit samples before they become pixels; owned
    // by the caller, so that no object with a destructor lives where the
    // jump lands.
    std::vector<std::uint8_t>* rows;
};

PngSession& SessionOf(png_structp png)
{
    return *static_cast<PngSession*>(png_get_error_ptr(png));
}

void ReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    PngSession& session = SessionOf(png);
    if (length > session.size - session.at) {
        session.work->Refuse(TileProblem::Cut);
        png_error(png, "read past the end");
    }
    std::memcpy(out, session.data + session.at, length);
    session.at += length;
}

// The message libpng ends with when the picture's data ends before its
// last row, in its chunks or in its compressed stream.
constexpr char NotEnoughData[] = "Not enough image data";
// The message of its allocations that fail (within the worker's address
// space).
constexpr char OutOfMemory[] = "Out of memory";

[[noreturn]] void LeaveOnError(png_structp png, png_const_charp message)
{
    if (message != nullptr && std::strcmp(message, NotEnoughData) == 0)
        SessionOf(png).work->Refuse(TileProblem::Cut);
    if (message != nullptr && std::strcmp(message, OutOfMemory) == 0)
        SessionOf(png).work->Refuse(TileProblem::TooMuchMemory);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The most an ancillary chunk may inflate to.
constexpr png_alloc_size_t ChunkMemory = 64 * 1024;

// The screen gamma the tiles were always decoded for, applied where the
// file names its own gamma.
constexpr double ScreenGamma = 2.2;

// A finished row of indices (channels null) or of 16-bit samples as pixels.
void ToPixels(const std::uint8_t* p, png_uint_32 width, const unsigned* channels,
              const std::array<std::uint32_t, 256>& table, std::uint32_t* pixels)
{
    if (channels == nullptr) {
        for (png_uint_32 x = 0; x < width; ++x)
            pixels[x] = table[p[x]];
        return;
    }
    for (png_uint_32 x = 0; x < width; ++x, p += *channels * 2) {
        const std::uint32_t alpha = *channels == 4 ? p[6] : 0xFF;
        pixels[x] = (alpha << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[2]} << 8) | p[4];
    }
}

bool Decode(PngSession& session, TileCanvas& image)
{
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, LeaveOnError, IgnoreWarning);
    if (session.png == nullptr)
        return false;
    session.info = png_create_info_struct(session.png);
    if (session.info == nullptr) {
        png_destroy_read_struct(&session.png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(session.png)) != 0) {
        png_destroy_read_struct(&session.png, &session.info, nullptr);
        return false;
    }
    png_set_read_fn(session.png, &session, ReadBytes);
    png_set_user_limits(session.png, PictureBytes::MaxTileSide, PictureBytes::MaxTileSide);
    // Text, colour profiles and private chunks were dropped before (see
    // PictureBytes::WithoutMetadata); should one come all the same, it is
    // skipped, not kept, and inflated to no more than a little.
    png_set_chunk_cache_max(session.png, 1);
    png_set_chunk_malloc_max(session.png, ChunkMemory);
    // Every byte of the compressed rows is under the CRC of its chunk, which
    // is checked: zlib's own checksum of what it inflates is not computed a
    // second time.
#ifdef PNG_IGNORE_ADLER32
    png_set_option(session.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(session.png, session.info);
    const png_uint_32 width = png_get_image_width(session.png, session.info);
    const png_uint_32 height = png_get_image_height(session.png, session.info);
    // Every row is written whole in the last pass below, or the decode
    // fails: the pixels need no clearing first.
    if (!session.work->Allocate(image, width, height, TileCanvas::Start::Overwritten))
        png_error(session.png, "too large");
    const int colourType = png_get_color_type(session.png, session.info);
    const int depth = png_get_bit_depth(session.png, session.info);
    // Three kinds of rows. A palette, and grey of fewer than 8 bits, come as
    // one index a pixel, looked up in a table of 256 colours whose entries
    // past the file's are the grey ramp of a fresh picture (grey below 8
    // bits is the ramp of its depth, without its transparent value).
    // Sixteen-bit samples are kept whole through the gamma correction and
    // the transparent colour, then cut to their high byte. The rest comes
    // as 8-bit BGRA straight into the picture. The file's gamma is applied
    // to all but the palette.
    const bool indexed = colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && depth < 8);
    const bool wide = depth == 16;
    double fileGamma = 0;
    if (colourType != PNG_COLOR_TYPE_PALETTE && png_get_gAMA(session.png, session.info, &fileGamma) != 0)
        png_set_gamma(session.png, ScreenGamma, fileGamma);
    if (indexed) {
        png_set_packing(session.png);
    } else {
        if (png_get_valid(session.png, session.info, PNG_INFO_tRNS) != 0)
            png_set_tRNS_to_alpha(session.png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(session.png);
    }
    if (!indexed && !wide) {
        if constexpr (std::endian::native == std::endian::little) {
            png_set_bgr(session.png);
            png_set_filler(session.png, 0xFF, PNG_FILLER_AFTER);
        } else {
            png_set_filler(session.png, 0xFF, PNG_FILLER_BEFORE);
            png_set_swap_alpha(session.png);
        }
    }
    const int passes = png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    const unsigned channels = png_get_channels(session.png, session.info);
    const std::size_t rowBytes = indexed ? width : wide ? std::size_t{width} * channels * 2 : std::size_t{width} * 4;
    if (png_get_rowbytes(session.png, session.info) != rowBytes || (wide && channels != 3 && channels != 4))
        png_error(session.png, "unexpected row");
    std::array<std::uint32_t, 256> table{};
    if (indexed) {
        for (std::uint32_t i = 0; i < table.size(); ++i)
            table[i] = 0xFF000000u | i * 0x010101u;
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            const std::uint32_t top = (1u << depth) - 1;
            for (std::uint32_t i = 0; i <= top; ++i)
                table[i] = 0xFF000000u | (i * 255 / top) * 0x010101u;
        } else {
            png_colorp colours = nullptr;
            int colourCount = 0;
            if (png_get_PLTE(session.png, session.info, &colours, &colourCount) != 0) {
                for (int i = 0; i < std::min(colourCount, 256); ++i)
                    table[static_cast<std::size_t>(i)] = 0xFF000000u | (std::uint32_t{colours[i].red} << 16) |
                                                         (std::uint32_t{colours[i].green} << 8) | colours[i].blue;
            }
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if (png_get_tRNS(session.png, session.info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr) {
                for (int i = 0; i < std::min(alphaCount, 256); ++i)
                    table[static_cast<std::size_t>(i)] =
                        (table[static_cast<std::size_t>(i)] & 0x00FFFFFFu) | (std::uint32_t{alphas[i]} << 24);
            }
        }
    }
    // Rows that are not the picture's own become pixels as each is
    // finished; an interlaced picture keeps them whole, as it fills them
    // pass by pass, in memory of the budget.
    const bool direct = !indexed && !wide;
    const bool staged = !direct && passes > 1;
    if (staged && !session.work->Hold(std::uint64_t{rowBytes} * height))
        png_error(session.png, "too large");
    if (!direct)
        session.rows->assign(rowBytes * (staged ? height : 1), 0);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint32_t* pixels = &image.pixels[std::size_t{y} * width];
            png_bytep row = direct   ? reinterpret_cast<png_bytep>(pixels)
                            : staged ? session.rows->data() + rowBytes * y
                                     : session.rows->data();
            png_read_row(session.png, row, nullptr);
            if (!session.work->Take(width))
                png_error(session.png, "too much work");
            if (!direct && pass == passes - 1)
                ToPixels(row, width, indexed ? nullptr : &channels, table, pixels);
        }
    }
    // The chunks after the picture are not read.
    png_destroy_read_struct(&session.png, &session.info, nullptr);
    return true;
}

} // namespace

bool DecodePngTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    static_assert(std::is_trivially_destructible_v<PngSession>);
    std::vector<std::uint8_t> rows;
    PngSession session{};
    session.rows = &rows;
    session.data = data;
    session.size = size;
    session.work = &work;
    return Decode(session, image);
}
