// The plain JPEG reader (see PlainReaders.h): 8-bit grey or colour pictures
// of three components, decoded by libjpeg as the image library sets it (the
// fast integer DCT, no smoothing of subsampled colours) but straight into
// blue, green, red rows.
#include "platform/decoder/PlainReaders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1);
}

// Warnings (corrupt or missing data) pass, as the library lets them pass.
void Message(j_common_ptr, int) {}
void Output(j_common_ptr) {}

// The header, and with a picture given its pixels too.
bool Read(const std::vector<std::uint8_t>& bytes, PlainHeader& header, PlainPicture* picture)
{
    if (bytes.empty())
        return false;
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    Failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Fail;
    failure.manager.emit_message = Message;
    failure.manager.output_message = Output;
    if (setjmp(failure.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.data_precision != 8) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
    const bool colour =
        info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
    if (!grey && !colour) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    header = {info.image_width, info.image_height, grey ? 8u : 24u};
    if (picture == nullptr) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    if (info.output_components != (grey ? 1 : 3) ||
        !picture->Allocate(info.output_width, info.output_height, header.bpp)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t used = std::size_t{info.output_width} * info.output_components;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->Row(info.output_scanline);
        std::memset(row + used, 0, picture->pitch - used);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (grey) {
        picture->palette.resize(256);
        for (unsigned i = 0; i < 256; ++i)
            picture->palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                   static_cast<std::uint8_t>(i), 0};
    }
    return true;
}

} // namespace

bool ReadPlainJpegHeader(const std::vector<std::uint8_t>& bytes, PlainHeader& header)
{
    return Read(bytes, header, nullptr);
}

bool ReadPlainJpeg(const std::vector<std::uint8_t>& bytes, PlainPicture& picture)
{
    PlainHeader header;
    return Read(bytes, header, &picture);
}
