// JPEG tiles through libjpeg-turbo. Its errors leave by longjmp: the
// function that sets the jump point holds no object with a destructor and
// changes no local after it, and every state the decode needs lives in one
// plain record.
#include "platform/decoder/TileDecoders.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <type_traits>

#include <jpeglib.h>
#include <jerror.h>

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
    // What each pixel and byte of coded data weighs (ArithmeticWork or 1).
    std::uint64_t weight;
};

// The work of a JPEG is counted in pixels of one component: a scan is a pass
// over each of its components, the rows written out one over each. Its coded
// data costs a decoder about as much as sixteen pixels a byte (a Huffman
// decoder takes some 50 ns a byte of noise, a pass some 3 ns a pixel).
constexpr std::uint64_t ByteWork = 16;
// An arithmetic decoder decides every coefficient of a scan's band bit by
// bit, whatever its bytes: its passes and its bytes weigh four times as much.
constexpr std::uint64_t ArithmeticWork = 4;

// The most rows read at once: an iMCU row of the largest sampling factor.
constexpr JDIMENSION MaxRowsAtOnce = 16;

JpegSession& SessionOf(j_common_ptr common)
{
    return *static_cast<JpegSession*>(common->client_data);
}

[[noreturn]] void LeaveOnError(j_common_ptr common)
{
    // The library's own memory ran out (its pools, within the worker's
    // address space, or its limit below).
    if (common->err->msg_code == JERR_OUT_OF_MEMORY)
        SessionOf(common).work->Refuse(TileProblem::TooMuchMemory);
    std::longjmp(SessionOf(common).jump, 1);
}

[[noreturn]] void Refuse(j_common_ptr common, TileProblem problem)
{
    SessionOf(common).work->Refuse(problem);
    LeaveOnError(common);
}

// Data that ends before the picture does (the memory source ran dry, or a
// marker came where coded data was due) would be decoded as grey to the
// end: such a tile is cut and refused, so that it is fetched again. Other
// warnings (a damaged stretch of data) leave the picture decoded as far as
// it goes, as before; none is printed.
void WatchMessage(j_common_ptr common, int level)
{
    if (level < 0 && (common->err->msg_code == JWRN_JPEG_EOF || common->err->msg_code == JWRN_HIT_MARKER))
        Refuse(common, TileProblem::Cut);
}
void IgnoreOutput(j_common_ptr) {}

// The blocks of one row of blocks of the scan being read (an iMCU row: of
// each of its components as many rows as its vertical sampling factor), as
// pixels: a scan is a pass over each of its components.
std::uint64_t ScanRowPixels(j_decompress_ptr info)
{
    std::uint64_t blocks = 0;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* component = info->cur_comp_info[i];
        blocks += std::uint64_t{component->width_in_blocks} * static_cast<std::uint64_t>(component->v_samp_factor);
    }
    return blocks * DCTSIZE2;
}

// Called once for each row of blocks of each scan as the scans are read, and
// on each scan's start: a scan past the limit, or work past the budget,
// ends the decode.
void WatchProgress(j_common_ptr common)
{
    JpegSession& session = SessionOf(common);
    const j_decompress_ptr info = &session.info;
    if (!session.work->AllowsScan(info->input_scan_number))
        Refuse(common, TileProblem::TooMuchWork);
    if (session.readingScans && !session.work->Take(ScanRowPixels(info) * session.weight))
        LeaveOnError(common);
}

// The coefficients of the whole picture, which a progressive JPEG (or one
// whose components come in scans of their own) is gathered into before any
// row comes out: 64 of two bytes for each block of each component, its rows
// and columns of blocks made whole multiples of its sampling factors.
std::uint64_t CoefficientBytes(j_decompress_ptr info)
{
    std::uint64_t bytes = 0;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        const auto roundUp = [](std::uint64_t blocks, int factor) {
            const auto f = static_cast<std::uint64_t>(factor);
            return (blocks + f - 1) / f * f;
        };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// The decode proper; false on any error of the library, the session then
// torn down.
bool Decode(JpegSession& session, const std::uint8_t* data, std::size_t size, TileCanvas& image)
{
    jpeg_decompress_struct* const info = &session.info;
    if (setjmp(session.jump) != 0) {
        jpeg_destroy_decompress(info);
        return false;
    }
    info->err = jpeg_std_error(&session.errors);
    info->client_data = &session;
    session.errors.error_exit = LeaveOnError;
    session.errors.emit_message = WatchMessage;
    session.errors.output_message = IgnoreOutput;
    jpeg_create_decompress(info);
    session.progress.progress_monitor = WatchProgress;
    info->progress = &session.progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK ||
        !session.work->Allocate(image, info->image_width, info->image_height, TileCanvas::Start::Overwritten))
        LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    // Every row is written whole below, or the decode fails: the pixels
    // need no clearing first. The fast integer transform and plain
    // upsampling the tiles were always decoded with. Four components are
    // CMYK (or YCCK), turned to RGB by the black channel below; everything
    // else comes out as BGRA, which is
    // 0xAARRGGBB in a little-endian word.
    info->dct_method = JDCT_IFAST;
    info->do_fancy_upsampling = FALSE;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    session.weight = info->arith_code ? ArithmeticWork : 1;
    if (!session.work->Take(std::uint64_t{size} * ByteWork * session.weight))
        LeaveOnError(reinterpret_cast<j_common_ptr>(info));
    info->out_color_space = cmyk ? JCS_CMYK : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    // No backing store: what the library would hold beyond what is left of
    // the budget (and a little for its own tables) fails cleanly.
    info->mem->max_memory_to_use = static_cast<long>(session.work->Available()) + (long{1} << 20);
    // The scans are gathered whole before any row comes out (the buffer for
    // them is memory of the budget, and a pass of its own), or decoded as the
    // rows are read, which then bear their work.
    const bool gathered = info->progressive_mode || info->num_components != info->comps_in_scan;
    if (gathered) {
        if (!session.work->Hold(CoefficientBytes(info)) ||
            !session.work->Take(std::uint64_t{info->image_width} * info->image_height))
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
    const std::uint64_t rowWork =
        std::uint64_t{width} * static_cast<std::uint64_t>(info->num_components) * (gathered ? 1 : session.weight);
    // The rows are read as many at a time as the library makes at once (two
    // for merged upsampling), straight into the picture: one at a time would
    // have it make them into a row of its own and copy them out.
    JSAMPROW rows[MaxRowsAtOnce];
    while (info->output_scanline < height) {
        const JDIMENSION first = info->output_scanline;
        const JDIMENSION wanted = std::min<JDIMENSION>(MaxRowsAtOnce, height - first);
        for (JDIMENSION i = 0; i < wanted; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(&image.pixels[std::size_t{first + i} * width]);
        const JDIMENSION got = jpeg_read_scanlines(info, rows, wanted);
        if (got == 0 || !session.work->Take(rowWork * got))
            LeaveOnError(reinterpret_cast<j_common_ptr>(info));
        if (cmyk) {
            // Inverted CMYK as Adobe writes it: each colour times the black.
            for (JDIMENSION i = 0; i < got; ++i) {
                auto* const target = reinterpret_cast<std::uint32_t*>(rows[i]);
                for (JDIMENSION x = 0; x < width; ++x) {
                    const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(target + x);
                    const unsigned k = p[3];
                    target[x] = 0xFF000000u | ((k * p[0] / 255) << 16) | ((k * p[1] / 255) << 8) | (k * p[2] / 255);
                }
            }
        }
    }
    // What follows the picture is not read: the decode ends here.
    jpeg_destroy_decompress(info);
    return true;
}

} // namespace

bool DecodeJpegTile(const std::uint8_t* data, std::size_t size, TileWork& work, TileCanvas& image)
{
    static_assert(std::is_trivially_destructible_v<JpegSession>);
    JpegSession session{};
    session.work = &work;
    return Decode(session, data, size, image);
}
