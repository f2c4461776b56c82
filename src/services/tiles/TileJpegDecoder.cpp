// JPEG tiles through libjpeg-turbo. Its errors leave by longjmp: the
// function that sets the jump point holds no object with a destructor and
// changes no local after it, and every state the decode needs lives in one
// plain record.
#include "services/tiles/TileDecoders.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <type_traits>

#include <jpeglib.h>

namespace {

struct JpegSession {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    TileWork* work;
    // Whether the progress calls come from reading the scans into the
    // coefficient buffer, a pass over the picture each; the rows written
    // out are taken where they are read.
    bool readingScans;
};

JpegSession& SessionOf(j_common_ptr common)
{
    return *static_cast<JpegSession*>(common->client_data);
}

[[noreturn]] void LeaveOnError(j_common_ptr common)
{
    std::longjmp(SessionOf(common).jump, 1);
}

// Warnings (a damaged stretch of data, a picture cut short) leave the
// picture decoded as far as it goes, as before; they are not printed.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

// Called once for each row of blocks of each scan as the scans are read, and
// on each scan's start: a scan past the limit, or work past the budget,
// ends the decode.
void WatchProgress(j_common_ptr common)
{
    JpegSession& session = SessionOf(common);
    const j_decompress_ptr info = &session.info;
    if (!session.work->AllowsScan(info->input_scan_number))
        LeaveOnError(common);
    if (session.readingScans &&
        !session.work->Take(std::uint64_t{info->image_width} * info->max_v_samp_factor * DCTSIZE))
        LeaveOnError(common);
}

// The decode proper; false on any error of the library, the session then
// torn down.
bool Decode(JpegSession& session, const std::uint8_t* data, std::size_t size, TileImage& image)
{
    jpeg_decompress_struct* const info = &session.info;
    if (setjmp(session.jump) != 0) {
        jpeg_destroy_decompress(info);
        return false;
    }
    info->err = jpeg_std_error(&session.errors);
    info->client_data = &session;
    session.errors.error_exit = LeaveOnError;
    session.errors.emit_message = IgnoreMessage;
    session.errors.output_message = IgnoreOutput;
    jpeg_create_decompress(info);
    // No backing store: a coefficient buffer beyond this fails cleanly.
    info->mem->max_memory_to_use = 1L << 30;
    session.progress.progress_monitor = WatchProgress;
    info->progress = &session.progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || !session.work->Fits(info->image_width, info->image_height))
        LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    // The fast integer transform and plain upsampling the tiles were always
    // decoded with. Four components are CMYK (or YCCK), turned to RGB by the
    // black channel below; everything else comes out as BGRA, which is
    // 0xAARRGGBB in a little-endian word.
    info->dct_method = JDCT_IFAST;
    info->do_fancy_upsampling = FALSE;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    if (info->progressive_mode || info->num_components != info->comps_in_scan) {
        // The scans are gathered whole before any row comes out: the buffer
        // for them is a pass of its own.
        if (!session.work->Take(std::uint64_t{info->image_width} * info->image_height))
            LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    }
    session.readingScans = true;
    if (!jpeg_start_decompress(info))
        LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    session.readingScans = false;
    const JDIMENSION width = info->output_width;
    const JDIMENSION height = info->output_height;
    if (width != info->image_width || height != info->image_height || info->output_components != 4)
        LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(std::size_t{width} * height);
    while (info->output_scanline < height) {
        std::uint32_t* const target = &image.pixels[std::size_t{info->output_scanline} * width];
        JSAMPROW row = reinterpret_cast<JSAMPROW>(target);
        if (jpeg_read_scanlines(info, &row, 1) != 1 || !session.work->Take(width))
            LeaveOnError(reinterpret_cast<j_common_ptr>(info));
        if (cmyk) {
            // Inverted CMYK as Adobe writes it: each colour times the black.
            for (JDIMENSION x = 0; x < width; ++x) {
                const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(target + x);
                const unsigned k = p[3];
                target[x] = 0xFF000000u | ((k * p[0] / 255) << 16) | ((k * p[1] / 255) << 8) | (k * p[2] / 255);
            }
        }
    }
    // What follows the picture is not read: the decode ends here.
    jpeg_destroy_decompress(info);
    return true;
}

} // namespace

bool DecodeJpegTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileImage& image)
{
    static_assert(std::is_trivially_destructible_v<JpegSession>);
    JpegSession session{};
    session.work = &work;
    return Decode(session, data, size, image);
}
