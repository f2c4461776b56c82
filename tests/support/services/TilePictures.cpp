/*
 * Makes JPEG, PNG, GIF, WebP and BMP pictures as strings of bytes: sound ones, and ones that are
 * cut, padded, claim other sides than they hold or cost a decoder much memory or work. The format
 * libraries encode the ordinary pictures, while BitWriter lays down by hand the streams an encoder
 * would not choose, such as empty deflate blocks or thousands of prefix code groups. Since the
 * builders return plain strings, the result of one can be fed to the next, and HostileKinds
 * combines them into a table of cases with the expected outcome. Noise comes from fixed seeds, so
 * a failing case can be repeated.
 */
#include "support/services/TilePictures.h"

#include "support/services/PictureChunks.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

namespace tilepictures {

namespace {

using kvtest::BigEndian32;
using kvtest::Little16;
using kvtest::Little24;
using kvtest::Little32;
using kvtest::PngChunk;
using kvtest::Riff;
using kvtest::RiffChunk;

// The samples of a picture, rows from the top, so many channels a pixel.
std::vector<std::uint8_t> Samples(int width, int height, int channels, Content content, unsigned seed = 7)
{
    // Flat content is 0x80 in every byte. The width is widened before the product, so that large
    // sides do not overflow int.
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * channels, 0x80);
    if (content == Content::Noise) {
        std::mt19937 random(seed);
        for (std::uint8_t& sample : samples)
            sample = static_cast<std::uint8_t>(random());
    }
    return samples;
}

// libjpeg's errors end the writing with an exception: the pictures are
// written by the tests, never from outside.
[[noreturn]] void JpegFails(j_common_ptr common)
{
    char message[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, message);
    // libjpeg requires that error_exit does not return. The exception carries its formatted
    // message to the caller, and the destructor of a finished JpegWriter frees the memory on the
    // way.
    throw std::runtime_error(message);
}

// Owns the compressor and the buffer that jpeg_mem_dest allocates. libjpeg keeps pointers to the
// members errors, out and size, so an object must stay where it was built and must not be copied.
// Bytes() is complete after jpeg_finish_compress, which sets the final buffer and size.
struct JpegWriter {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;

    explicit JpegWriter(const JpegSpec& spec)
    {
        // The error handler goes in before the compressor is created, because creating it can
        // already report an error.
        info.err = jpeg_std_error(&errors);
        errors.error_exit = JpegFails;
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = static_cast<JDIMENSION>(spec.width);
        info.image_height = static_cast<JDIMENSION>(spec.height);
        info.input_components = spec.components;
        info.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : spec.components == 4 ? JCS_CMYK : JCS_RGB;
        // The defaults depend on the input colour space, so that is set first; the settings below
        // change these defaults and would be lost if made earlier.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        if (spec.components == 4)
            jpeg_set_colorspace(&info, JCS_CMYK);
        info.arith_code = spec.arithmetic ? TRUE : FALSE;
        // The scan script is built from the components and colour space chosen above, so it comes
        // after them.
        if (spec.progressive)
            jpeg_simple_progression(&info);
    }
    ~JpegWriter()
    {
        jpeg_destroy_compress(&info);
        std::free(out);
    }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(out), size); }
};

// The offsets of the markers of a JPEG's segments, up to and with its first
// scan's; after a scan, its coded data is skipped to the next marker.
std::vector<std::size_t> JpegMarkers(const std::string& jpeg)
{
    std::vector<std::size_t> markers;
    // The walk starts behind the two bytes of the start-of-image marker. A segment's length counts
    // its own two bytes but not the marker's, so a segment at 2 with length 16 leads to the next
    // marker at 20.
    std::size_t at = 2;
    while (at + 2 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        markers.push_back(at);
        // The end marker 0xD9 has no length and is recorded before the loop ends. In a whole JPEG
        // it is therefore the last entry, which RepeatLastScan relies on. The second test keeps a
        // cut file from being read past its end.
        if (marker == 0xD9 || at + 4 > jpeg.size())
            break;
        at += 2 + ((static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]));
        // A scan's length covers its header alone, so its coded data has to be searched for the
        // next marker.
        if (marker != 0xDA)
            continue;
        // Coded data: 0xFF is followed by 0 (a stuffed byte) or a restart.
        while (at + 1 < jpeg.size() &&
               !(static_cast<unsigned char>(jpeg[at]) == 0xFF && static_cast<unsigned char>(jpeg[at + 1]) != 0 &&
                 (static_cast<unsigned char>(jpeg[at + 1]) < 0xD0 || static_cast<unsigned char>(jpeg[at + 1]) > 0xD7)))
            ++at;
    }
    return markers;
}

// Collects what libpng writes in out. The object's address is handed to libpng for the Write
// callback, so it must not be moved or copied; a copy would also destroy the same structures
// twice. Errors arrive as exceptions from Fails, which must not return to libpng.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string out;

    static void Write(png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<PngWriter*>(png_get_io_ptr(png))->out.append(reinterpret_cast<const char*>(data), length);
    }
    static void Flush(png_structp) {}
    [[noreturn]] static void Fails(png_structp, png_const_charp message) { throw std::runtime_error(message); }

    PngWriter()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fails, nullptr);
        info = png_create_info_struct(png);
        png_set_write_fn(png, this, Write, Flush);
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// A zlib stream of one letter repeated, close to the best case of deflate at about 1000 to 1: 8 MB
// shrink to some kilobytes, so a small file makes its reader inflate a lot.
std::string Deflated(std::size_t inflated)
{
    const std::string text(inflated, 'a');
    // The size goes in as the room in the buffer and comes back as the bytes used, hence the
    // resize after the call.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

// The output callback of giflib: UserData is the string passed to EGifOpen, and returning the full
// length reports that nothing was left unwritten.
int WriteGif(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    return length;
}

// The 14 bytes of the file header and the 40 of the info header, which the caller follows with
// palette and data of exactly the sizes given. A palette of 1024 bytes puts the data at offset
// 1078 and is counted as 256 colours of four bytes.
std::string BmpHeaders(int width, int height, unsigned depth, std::uint32_t compression, std::size_t paletteBytes,
                       std::size_t dataBytes)
{
    const auto offset = static_cast<std::uint32_t>(14 + 40 + paletteBytes);
    std::string bmp = "BM";
    Little32(bmp, static_cast<std::uint32_t>(offset + dataBytes));
    Little32(bmp, 0);
    Little32(bmp, offset);
    Little32(bmp, 40);
    Little32(bmp, static_cast<std::uint32_t>(width));
    Little32(bmp, static_cast<std::uint32_t>(height));
    Little16(bmp, 1);
    Little16(bmp, depth);
    Little32(bmp, compression);
    Little32(bmp, static_cast<std::uint32_t>(dataBytes));
    Little32(bmp, 0);
    Little32(bmp, 0);
    Little32(bmp, static_cast<std::uint32_t>(paletteBytes / 4));
    Little32(bmp, 0);
    return bmp;
}

} // namespace

std::string Jpeg(const JpegSpec& spec)
{
    JpegWriter writer(spec);
    const std::vector<std::uint8_t> samples = Samples(spec.width, spec.height, spec.components, spec.content);
    jpeg_start_compress(&writer.info, TRUE);
    while (writer.info.next_scanline < writer.info.image_height) {
        // libjpeg advances next_scanline with each row written, which moves this pointer and ends
        // the loop. The row type is not const, but the samples are only read.
        JSAMPROW row = const_cast<JSAMPROW>(&samples[std::size_t{writer.info.next_scanline} * spec.width *
                                                     static_cast<std::size_t>(spec.components)]);
        jpeg_write_scanlines(&writer.info, &row, 1);
    }
    jpeg_finish_compress(&writer.info);
    return writer.Bytes();
}

// Writes the transformed blocks directly instead of samples, so the exact coefficients are under
// control. Sides, components and coding come from spec; its content is not used, as the values are
// drawn here.
std::string JpegOfOneCoefficient(const JpegSpec& spec)
{
    JpegWriter writer(spec);
    jpeg_compress_struct& info = writer.info;
    // Without subsampling each component has the same number of blocks, so one pair of across and
    // down fits all the arrays.
    for (int i = 0; i < info.num_components; ++i)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    // Sides are rounded up to whole blocks of eight: 2048 gives 256 blocks, 20 gives 3.
    const JDIMENSION across = (info.image_width + DCTSIZE - 1) / DCTSIZE;
    const JDIMENSION down = (info.image_height + DCTSIZE - 1) / DCTSIZE;
    jvirt_barray_ptr arrays[MAX_COMPONENTS] = {};
    // The arrays must be requested before jpeg_write_coefficients, which allocates them, and can
    // be accessed after it. TRUE asks for zeroed memory, so the coefficients not set below are 0.
    for (int i = 0; i < info.num_components; ++i)
        arrays[i] = (*info.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, TRUE, across,
                                                     down, 1);
    // This call only registers the arrays. The blocks are encoded in jpeg_finish_compress, so
    // filling them in between is in time.
    jpeg_write_coefficients(&info, arrays);
    std::mt19937 random(11);
    for (int i = 0; i < info.num_components; ++i) {
        for (JDIMENSION row = 0; row < down; ++row) {
            JBLOCKARRAY blocks =
                (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[i], row, 1, TRUE);
            for (JDIMENSION column = 0; column < across; ++column) {
                JCOEF* block = blocks[0][column];
                // The remainder is made an int before the subtraction, as an unsigned value would
                // wrap; the result runs from -4 to 4.
                block[0] = static_cast<JCOEF>(static_cast<int>(random() % 9) - 4);
                // The last of the 64 coefficients is never zero, so a block cannot be ended early
                // and the coder has to pass over the zeros before it.
                block[DCTSIZE2 - 1] = static_cast<JCOEF>(random() % 2 == 0 ? 1 : -1);
            }
        }
    }
    jpeg_finish_compress(&info);
    return writer.Bytes();
}

// Copies the segment before the end marker, with its coded data, so many more times: 60 gives 61
// copies in all. The last segment must be a scan. A JPEG without an end marker gives an empty
// string.
std::string RepeatLastScan(const std::string& jpeg, int times)
{
    const std::vector<std::size_t> markers = JpegMarkers(jpeg);
    if (markers.size() < 2 || static_cast<unsigned char>(jpeg[markers.back() + 1]) != 0xD9)
        return {};
    const std::size_t end = markers.back();
    const std::size_t scan = markers[markers.size() - 2];
    std::string out = jpeg.substr(0, end);
    for (int i = 0; i < times; ++i)
        out += jpeg.substr(scan, end - scan);
    return out + jpeg.substr(end);
}

// Inserts application segments of zeros straight after the start-of-image marker, where a reader
// skips them. The result grows by at least the bytes asked for, since the last segment's marker
// and length come on top; 0 adds nothing.
std::string PadJpeg(const std::string& jpeg, std::size_t bytes)
{
    std::string padding;
    while (padding.size() < bytes) {
        // The length field has 16 bits and counts itself, so one segment holds at most 65,533
        // zeros. For 5 * 65533 bytes four segments have the full length 65,535 and a fifth has
        // 65,519, together 327,669 bytes.
        const std::size_t length = std::min<std::size_t>(bytes - padding.size() + 2, 0xFFFF);
        padding += {'\xFF', '\xEF', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
        padding += std::string(length - 2, '\0');
    }
    return jpeg.substr(0, 2) + padding + jpeg.substr(2);
}

// Changes the sides in the frame header and leaves the coded data alone, so the file announces a
// picture it does not hold. The size of the file stays the same.
std::string ClaimJpeg(const std::string& jpeg, int width, int height)
{
    std::string out = jpeg;
    for (const std::size_t at : JpegMarkers(jpeg)) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        // The markers 0xC0 to 0xCF start a frame, except for 0xC4 (Huffman tables), 0xC8
        // (reserved) and 0xCC (arithmetic coding conditions).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // After the marker, the length and one byte of precision come height and then width,
            // highest byte first: 2048 is written as 8 and 0.
            out[at + 5] = static_cast<char>(height >> 8);
            out[at + 6] = static_cast<char>(height & 0xFF);
            out[at + 7] = static_cast<char>(width >> 8);
            out[at + 8] = static_cast<char>(width & 0xFF);
        }
    }
    return out;
}

std::string Png(const PngSpec& spec)
{
    PngWriter writer;
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.depth, spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i / 2)};
        // The palette has as many entries as the depth can address, 4 for a depth of 2, so any
        // packed index is valid.
        png_set_PLTE(writer.png, writer.info, palette, 1 << spec.depth);
    }
    png_write_info(writer.png, writer.info);
    const int channels = spec.colourType == 2 ? 3 : spec.colourType == 4 ? 2 : spec.colourType == 6 ? 4 : 1;
    // Rows are packed and rounded up to whole bytes: ten grey pixels of one bit take 2 bytes.
    // Samples is then asked for bytes rather than pixels, which serves depths below and above 8
    // alike.
    const std::size_t rowBytes = (static_cast<std::size_t>(spec.width) * channels * spec.depth + 7) / 8;
    std::vector<std::uint8_t> samples = Samples(static_cast<int>(rowBytes), spec.height, 1, spec.content);
    std::vector<png_bytep> rows(static_cast<std::size_t>(spec.height));
    for (int y = 0; y < spec.height; ++y)
        rows[static_cast<std::size_t>(y)] = &samples[static_cast<std::size_t>(y) * rowBytes];
    // Takes the full rows even for an interlaced picture, as libpng picks the pixels of each pass
    // itself.
    png_write_image(writer.png, rows.data());
    png_write_end(writer.png, nullptr);
    return writer.out;
}

std::string WithPngChunks(const std::string& png, const std::string& chunks)
{
    // The signature has 8 bytes and the IHDR chunk 25: length 4, kind 4, data 13 and CRC 4.
    // Inserting here puts the chunks before palette and image data, where a colour profile has to
    // be.
    constexpr std::size_t AfterHeader = 8 + 25;
    return png.substr(0, AfterHeader) + chunks + png.substr(AfterHeader);
}

// The size given is that of the inflated text, not of the chunk. Kinds other than zTXt and iCCP
// get the layout of iTXt. The profile of an iCCP chunk is just the letter a repeated, so it costs
// inflating but describes no colours.
std::string CompressedPngChunk(const std::string& kind, std::size_t inflated)
{
    std::string head;
    // The lengths are given explicitly because the heads contain null bytes, at which a plain
    // string literal would end.
    if (kind == "zTXt" || kind == "iCCP")
        head = std::string("Comment\0\0", 9); // keyword or name, compression method 0
    else
        head = std::string("Comment\0\1\0\0\0", 12); // keyword, compressed, method 0, no language, no keyword
    return PngChunk(kind, head + Deflated(inflated));
}

// Uncompressed, in contrast to CompressedPngChunk: the file grows by the full size of the text.
std::string TextPngChunk(std::size_t bytes)
{
    return PngChunk("tEXt", std::string("Comment\0", 8) + std::string(bytes, 'a'));
}

std::string Gif(int width, int height, Content content, bool interlaced)
{
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    if (gif == nullptr)
        return {};
    // The map has 256 colours, so any sample byte is a valid index.
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i)
        map->Colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i)};
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<std::uint8_t> samples = Samples(width, height, 1, content);
    // An interlaced picture's rows go in the order of its passes.
    std::vector<int> order;
    if (interlaced) {
        // For a height of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. Each row is
        // written once, and its place in the file tells the reader which row it is.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
    }
    for (const int y : order)
        EGifPutLine(gif, &samples[static_cast<std::size_t>(y) * width], width);
    // Closing writes the end of the file through WriteGif, so out is complete only after this
    // call. The map is freed separately, as it was made here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::string Webp(int width, int height, bool lossless, Content content, bool alpha)
{
    std::vector<std::uint8_t> samples = Samples(width, height, 4, content);
    // With every pixel opaque the encoder writes no alpha, and the file has the simple form of one
    // chunk that PadWebp and WebpWithLosslessAlpha need.
    if (!alpha) {
        for (std::size_t i = 3; i < samples.size(); i += 4)
            samples[i] = 0xFF;
    }
    std::uint8_t* out = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(samples.data(), width, height, width * 4, &out)
                                      : WebPEncodeRGBA(samples.data(), width, height, width * 4, 90, &out);
    std::string webp(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return webp;
}

// Turns a still WebP into an animation of two equal frames placed at left and top on the canvas.
// The sides of the frame are read from the still's own headers.
std::string AnimatedWebp(const std::string& still, int canvasWidth, int canvasHeight, int left, int top)
{
    // The still's chunks after its header (VP8X, ALPH, VP8 or VP8L); a frame
    // carries the picture's own (ALPH, VP8 or VP8L).
    std::string frame;
    int width = 0;
    int height = 0;
    // The first 12 bytes are "RIFF", the size and "WEBP". A chunk has a header of 8 bytes and is
    // padded to an even length, so one of 5 bytes of data takes 14.
    for (std::size_t at = 12; at + 8 <= still.size();) {
        const std::string kind = still.substr(at, 4);
        const std::uint32_t length = static_cast<unsigned char>(still[at + 4]) |
                                     (static_cast<unsigned char>(still[at + 5]) << 8) |
                                     (static_cast<unsigned char>(still[at + 6]) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(still[at + 7])) << 24);
        const std::size_t end = at + 8 + length + (length & 1);
        if (kind == "VP8X") {
            // VP8X stores each side less one in 24 bits, after four bytes of flags.
            width = 1 + (static_cast<unsigned char>(still[at + 12]) | (static_cast<unsigned char>(still[at + 13]) << 8) |
                         (static_cast<unsigned char>(still[at + 14]) << 16));
            height = 1 + (static_cast<unsigned char>(still[at + 15]) | (static_cast<unsigned char>(still[at + 16]) << 8) |
                          (static_cast<unsigned char>(still[at + 17]) << 16));
        } else if (kind == "VP8L") {
            // Behind the signature byte come 14 bits of width less one and 14 bits of height less
            // one: a width of 2048 is stored as 2047.
            const std::uint32_t bits = static_cast<unsigned char>(still[at + 9]) |
                                       (static_cast<unsigned char>(still[at + 10]) << 8) |
                                       (static_cast<unsigned char>(still[at + 11]) << 16) |
                                       (static_cast<std::uint32_t>(static_cast<unsigned char>(still[at + 12])) << 24);
            width = static_cast<int>((bits & 0x3FFF) + 1);
            height = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
        } else if (kind == "VP8 " && width == 0) {
            // The sides follow three bytes of frame tag and three of start code. Their upper two
            // bits are a scale, hence the mask. They are read only when no VP8X has given the
            // sides already.
            width = (static_cast<unsigned char>(still[at + 14]) | (static_cast<unsigned char>(still[at + 15]) << 8)) & 0x3FFF;
            height = (static_cast<unsigned char>(still[at + 16]) | (static_cast<unsigned char>(still[at + 17]) << 8)) & 0x3FFF;
        }
        // VP8X belongs to the file and not to a frame, and a new one is written below. The minimum
        // lets a still whose last chunk is cut pass through.
        if (kind != "VP8X")
            frame += still.substr(at, std::min(end, still.size()) - at);
        at = end;
    }
    std::string header(1, '\x12'); // animation, alpha
    header += std::string(3, '\0');
    Little24(header, static_cast<std::uint32_t>(canvasWidth - 1));
    Little24(header, static_cast<std::uint32_t>(canvasHeight - 1));
    std::string place;
    // Offsets are stored in units of two pixels, so an odd one is rounded down: 5 is stored as 2
    // and places the frame at 4.
    Little24(place, static_cast<std::uint32_t>(left / 2));
    Little24(place, static_cast<std::uint32_t>(top / 2));
    Little24(place, static_cast<std::uint32_t>(width - 1));
    Little24(place, static_cast<std::uint32_t>(height - 1));
    Little24(place, 100); // ms
    place.push_back('\0');
    return Riff(RiffChunk("VP8X", header) + RiffChunk("ANIM", std::string(6, '\0')) + RiffChunk("ANMF", place + frame) +
                RiffChunk("ANMF", place + frame));
}

// Expects the simple form with a single chunk, as anything after it would be taken into that
// chunk. Pictures already large enough, or too short for a chunk header, come back unchanged.
std::string PadWebp(const std::string& webp, std::size_t bytes)
{
    // A simple WebP: its one chunk, the picture's, grown.
    if (webp.size() < 20 || webp.size() >= bytes)
        return webp;
    // The zeros go inside the chunk, so both length fields count them. A file of 40 bytes grown to
    // 8192 gets 8152 zeros; an odd length becomes one byte longer.
    std::string data = webp.substr(20) + std::string(bytes - webp.size(), '\0');
    if (data.size() % 2 != 0)
        data.push_back('\0');
    return Riff(RiffChunk(webp.substr(12, 4), data));
}

// Writes runs of a count and a colour index, at most 255 pixels each: a row of 512 takes runs of
// 255, 255 and 2. Rows alternate between colours 1 and 2. A negative endAfterRows writes the whole
// picture, 0 none of its rows; the headers claim the full height either way.
std::string BmpRle8(int width, int height, int endAfterRows, std::size_t paddedTo)
{
    std::string runs;
    const int rows = endAfterRows >= 0 ? std::min(endAfterRows, height) : height;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; x += 255) {
            runs.push_back(static_cast<char>(std::min(255, width - x)));
            runs.push_back(static_cast<char>(1 + (y & 1)));
        }
        runs += std::string("\0\0", 2); // the end of the row
    }
    runs += std::string("\0\1", 2); // the end of the picture
    std::string palette;
    for (std::uint32_t i = 0; i < 256; ++i)
        Little32(palette, i * 0x010101u);
    // The 54 bytes are the two headers. Padding follows the mark that ends the picture: for no
    // rows and 8192 bytes, 7112 zeros join 2 bytes of runs, 1024 of palette and the headers.
    if (runs.size() + palette.size() + 54 < paddedTo)
        runs += std::string(paddedTo - runs.size() - palette.size() - 54, '\0');
    return BmpHeaders(width, height, 8, 1, palette.size(), runs.size()) + palette + runs;
}

std::string Bmp24(int width, int height, Content content)
{
    // BMP rows are padded to a multiple of four bytes: five pixels take 15 bytes and are stored in
    // 16. The padding is filled like the samples.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::vector<std::uint8_t> samples = Samples(static_cast<int>(stride), height, 1, content);
    return BmpHeaders(width, height, 24, 0, 0, samples.size()) + std::string(samples.begin(), samples.end());
}

// Keeps the start of the file, rounded down to whole bytes; the fraction should lie between 0 and
// 1. Lengths stated in the headers are not adjusted, so they promise more than is there.
std::string Cut(const std::string& picture, double fraction)
{
    return picture.substr(0, static_cast<std::size_t>(static_cast<double>(picture.size()) * fraction));
}

namespace {

// Bits written from the lowest of each byte up, as deflate and WebP's
// lossless format read them.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i)
            Bit((value >> i) & 1u);
    }
    // A prefix code's bits, from its highest.
    void Code(std::uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i)
            Bit((code >> i) & 1u);
    }
    void Bit(std::uint32_t bit)
    {
        // used_ counts the bits taken in the last byte. At 0 that byte is full or there is none
        // yet, so the next bit opens a new one.
        if (used_ == 0)
            bytes_.push_back('\0');
        bytes_.back() = static_cast<char>(static_cast<std::uint8_t>(bytes_.back()) | (bit << used_));
        used_ = (used_ + 1) & 7;
    }
    // To the next whole byte.
    void Align() { used_ = 0; }
    // Two bytes with used_ at 3 make 16 - 5 = 11 bits.
    std::size_t Bits() const { return bytes_.size() * 8 - (used_ == 0 ? 0 : 8 - used_); }
    // Callers append whole bytes through this reference. That is right only when used_ is 0, as
    // otherwise the next bits would go into the last byte appended.
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
    int used_ = 0;
};

// The canonical codes of prefix code lengths (0: no code).
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths)
{
    // Codes are handed out by rising length and, within a length, by symbol; the shift moves on to
    // the next length. The lengths {2, 1, 2} give the codes 10, 0 and 11.
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    std::uint32_t next = 0;
    for (int length = 1; length <= 15; ++length) {
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length)
                codes[symbol] = next++;
        }
        next <<= 1;
    }
    return codes;
}

// A non-final dynamic deflate block of a complete code of 286 literals and
// lengths (226 of 8 bits, 60 of 9) and of 30 distances (2 of 4 bits, 28 of
// 5) that holds only its end: an inflater builds both tables for nothing.
void EmptyDynamicBlock(BitWriter& out)
{
    out.Put(0, 1); // not the last
    out.Put(2, 2); // dynamic codes
    // The three counts are stored less their smallest values, 257, 1 and 4.
    out.Put(286 - 257, 5);
    out.Put(30 - 1, 5);
    out.Put(19 - 4, 4);
    // The lengths of the code of code lengths, in their order: 4, 5, 8
    // and 9 of two bits each, the rest none.
    static constexpr int Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<int> lengthCode(19, 0);
    for (const int length : {4, 5, 8, 9})
        lengthCode[static_cast<std::size_t>(length)] = 2;
    for (const int symbol : Order)
        out.Put(static_cast<std::uint32_t>(lengthCode[static_cast<std::size_t>(symbol)]), 3);
    const std::vector<std::uint32_t> lengthCodes = CanonicalCodes(lengthCode);
    // Both codes must use up their code space, as an inflater may refuse an incomplete one:
    // 226/256 + 60/512 = 1 for the literals and 2/16 + 28/32 = 1 for the distances.
    std::vector<int> literals(286, 9);
    std::fill(literals.begin(), literals.begin() + 226, 8);
    std::vector<int> distances(30, 5);
    distances[0] = distances[1] = 4;
    for (const std::vector<int>* code : {&literals, &distances})
        for (const int length : *code)
            out.Code(lengthCodes[static_cast<std::size_t>(length)], 2);
    const std::vector<std::uint32_t> literalCodes = CanonicalCodes(literals);
    // Symbol 256 ends the block. It lies beyond the first 226 symbols, so its code has nine bits.
    out.Code(literalCodes[256], literals[256]);
}

std::uint32_t Adler32(const std::string& data)
{
    return static_cast<std::uint32_t>(
        ::adler32(::adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// A PNG chunk with zlib's CRC (the chunks here are megabytes).
std::string LargePngChunk(const std::string& kind, const std::string& data)
{
    std::string chunk;
    BigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += kind + data;
    // The CRC covers kind and data but not the four bytes of length before them.
    const auto crc = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4)));
    BigEndian32(chunk, crc);
    return chunk;
}

// The rows a PNG of one colour (all zero) inflates to, its filter bytes
// included: Adam7's seven passes for an interlaced one.
std::string ZeroRows(const PngSpec& spec)
{
    const int channels = spec.colourType == 2 ? 3 : spec.colourType == 4 ? 2 : spec.colourType == 6 ? 4 : 1;
    // One filter byte and the packed pixels, rounded up to whole bytes.
    const auto rowBytes = [&](std::size_t width) { return 1 + (width * channels * spec.depth + 7) / 8; };
    const auto w = static_cast<std::size_t>(spec.width);
    const auto h = static_cast<std::size_t>(spec.height);
    std::size_t total = 0;
    if (!spec.interlaced) {
        total = h * rowBytes(w);
    } else {
        static constexpr std::size_t X0[] = {0, 4, 0, 2, 0, 1, 0}, DX[] = {8, 8, 4, 4, 2, 2, 1};
        static constexpr std::size_t Y0[] = {0, 0, 4, 0, 2, 0, 1}, DY[] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass) {
            // Counts the columns a pass touches, rounded up: in the second pass a width of 5 has
            // one column and a width of 4 has none. The comparison also keeps the unsigned
            // subtraction from wrapping. A pass without columns has no rows either, and so no
            // filter bytes.
            const std::size_t columns = w > X0[pass] ? (w - X0[pass] + DX[pass] - 1) / DX[pass] : 0;
            const std::size_t rows = h > Y0[pass] ? (h - Y0[pass] + DY[pass] - 1) / DY[pass] : 0;
            if (columns > 0)
                total += rows * rowBytes(columns);
        }
    }
    return std::string(total, '\0');
}

} // namespace

// Builds a valid PNG of zeros whose image data begins with about blockBytes of blocks that inflate
// to nothing. A reader has to work through them before the first pixel arrives.
std::string PngAfterEmptyBlocks(const PngSpec& spec, std::size_t blockBytes)
{
    // Blocks up to the first that ends on a whole byte (eight of them) are
    // written once and repeated.
    BitWriter run;
    // One block has 715 bits: 3 of header, 14 of counts, 57 and 632 of code lengths and 9 for its
    // end. As 715 is odd, eight blocks are needed, and the piece repeated is 715 bytes long.
    do
        EmptyDynamicBlock(run);
    while (run.Bits() % 8 != 0);
    BitWriter blocks;
    // Whole pieces are appended, so the result may pass blockBytes by less than one piece.
    while (blocks.Bytes().size() < blockBytes)
        blocks.Bytes() += run.Bytes();
    // An empty stored block brings the stream to a whole byte, where the
    // rows come as zlib deflates them.
    blocks.Put(0, 1);
    blocks.Put(0, 2);
    blocks.Align();
    // A stored block gives its length, here 0, and then the complement of that length.
    blocks.Bytes() += std::string("\x00\x00\xFF\xFF", 4);
    const std::string rows = ZeroRows(spec);
    // The negative window bits ask for raw deflate data, since the zlib header and checksum around
    // the whole stream are written by hand below.
    z_stream stream{};
    ::deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // The bound leaves room for the worst case, so a single deflate call can finish the stream.
    std::string deflated(::deflateBound(&stream, static_cast<uLong>(rows.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rows.data()));
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(deflated.data());
    stream.avail_out = static_cast<uInt>(deflated.size());
    ::deflate(&stream, Z_FINISH);
    deflated.resize(stream.total_out);
    ::deflateEnd(&stream);
    std::string data("\x78\x01", 2);
    data += blocks.Bytes() + deflated;
    // The checksum is taken over the inflated bytes. The empty blocks add none, so the rows alone
    // count.
    BigEndian32(data, Adler32(rows));
    std::string header;
    BigEndian32(header, static_cast<std::uint32_t>(spec.width));
    BigEndian32(header, static_cast<std::uint32_t>(spec.height));
    header += {static_cast<char>(spec.depth), static_cast<char>(spec.colourType), 0, 0,
               static_cast<char>(spec.interlaced ? 1 : 0)};
    return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) + LargePngChunk("IDAT", data) +
           PngChunk("IEND", "");
}

namespace {

// A prefix code of WebP's lossless format with one symbol, which costs no
// bits to read.
void OneSymbolCode(BitWriter& out, std::uint32_t symbol)
{
    out.Put(1, 1); // simple
    out.Put(0, 1); // one symbol
    out.Put(1, 1); // of eight bits
    // A code takes 11 bits in all, and the symbol has to be below 256 to fit its field.
    out.Put(symbol, 8);
}

// A prefix code of WebP's lossless format in which the first 256 symbols of
// an alphabet have eight bits each, the rest none.
void EightBitCode(BitWriter& out, int alphabet)
{
    out.Put(0, 1); // normal
    // The code of code lengths: 0 and 8 of one bit each. Its lengths come
    // in the order 17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, ...: twelve of them.
    out.Put(12 - 4, 4);
    static constexpr int Order[12] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8};
    for (const int symbol : Order)
        out.Put(symbol == 0 || symbol == 8 ? 1 : 0, 3);
    out.Put(0, 1); // every length of the alphabet
    // With 256 codes of eight bits the code is complete, and each symbol's code equals the symbol.
    // The caller can therefore write a value directly with Code(value, 8).
    for (int symbol = 0; symbol < alphabet; ++symbol)
        out.Code(symbol < 256 ? 1 : 0, 1); // 0 is coded 0, 8 is coded 1
}

} // namespace

// Writes a lossless WebP whose tables far outweigh its pixels: a decoder has to build five codes
// for every group, although the picture has a single colour.
std::string WebpOfPrefixGroups(int width, int height, int groups)
{
    BitWriter out;
    out.Put(0x2F, 8);
    out.Put(static_cast<std::uint32_t>(width - 1), 14);
    out.Put(static_cast<std::uint32_t>(height - 1), 14);
    out.Put(0, 1); // no alpha
    out.Put(0, 3); // version
    out.Put(0, 1); // no transform
    out.Put(0, 1); // no colour cache
    out.Put(1, 1); // groups of prefix codes, by an entropy image of blocks of 4²
    out.Put(0, 3);
    // The sides are rounded up to blocks of four pixels. A picture of 1024 by 1024 has 256 by 256
    // blocks, just enough to name 65,536 groups once each.
    const int columns = (width + 3) / 4;
    const int rows = (height + 3) / 4;
    // The entropy image: its green and red name the group of each block,
    // each of eight bits.
    out.Put(0, 1); // no colour cache
    // The order is fixed by the format: green, whose alphabet also has 24 symbols for copy
    // lengths, then red, blue, alpha and distance.
    EightBitCode(out, 256 + 24);
    EightBitCode(out, 256);
    OneSymbolCode(out, 0);
    OneSymbolCode(out, 0);
    OneSymbolCode(out, 0);
    for (int block = 0; block < columns * rows; ++block) {
        // Group 300 is written as green 44 and red 1, so groups must not exceed 65,536. A decoder
        // takes the count of groups from the highest number found, which is why the codes below
        // are limited to the smaller of groups and blocks.
        const auto group = static_cast<std::uint32_t>(block % groups);
        out.Code(group & 0xFF, 8);       // green
        out.Code((group >> 8) & 0xFF, 8); // red
    }
    // Five codes of one symbol each for every group: no pixel costs a bit.
    for (int group = 0; group < std::min(groups, columns * rows); ++group)
        for (int code = 0; code < 5; ++code)
            OneSymbolCode(out, 0);
    std::string bitstream = out.Bytes();
    if (bitstream.size() % 2 != 0)
        bitstream.push_back('\0');
    return Riff(RiffChunk("VP8L", bitstream));
}

std::string WebpWithLosslessAlpha(const std::string& lossless, const std::string& lossy)
{
    // The lossless picture's bitstream without its header of five bytes
    // (signature, sides, alpha and version) is the alpha plane's.
    const std::uint32_t length = static_cast<std::uint8_t>(lossless[16]) |
                                 (std::uint32_t{static_cast<std::uint8_t>(lossless[17])} << 8) |
                                 (std::uint32_t{static_cast<std::uint8_t>(lossless[18])} << 16) |
                                 (std::uint32_t{static_cast<std::uint8_t>(lossless[19])} << 24);
    // The payload starts at byte 20, after 12 bytes of RIFF header and 8 of chunk header. The
    // lossless picture must have its VP8L chunk first, and the sides of the lossy one, since the
    // alpha plane carries none of its own.
    const std::string alpha = std::string(1, '\x01') + lossless.substr(20 + 5, length - 5); // lossless, no filter
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Everything after the RIFF header is taken over as it is, so the lossy picture must be in the
    // simple form, with its VP8 chunk first.
    const std::string vp8 = lossy.substr(12);
    width = (static_cast<std::uint8_t>(lossy[26]) | (std::uint32_t{static_cast<std::uint8_t>(lossy[27])} << 8)) & 0x3FFF;
    height = (static_cast<std::uint8_t>(lossy[28]) | (std::uint32_t{static_cast<std::uint8_t>(lossy[29])} << 8)) & 0x3FFF;
    std::string header(1, '\x10'); // alpha
    header += std::string(3, '\0');
    Little24(header, width - 1);
    Little24(header, height - 1);
    return Riff(RiffChunk("VP8X", header) + RiffChunk("ALPH", alpha) + vp8);
}

// Each entry gives a name, the bytes, the sides a decoder should report and the problem it should
// find. Where a problem is expected the sides are 0, so a new case must be given either both sides
// or a problem.
std::vector<HostileKind> HostileKinds()
{
    constexpr Content Noise = Content::Noise;
    constexpr Content Flat = Content::Flat;
    const std::string zText = CompressedPngChunk("zTXt", 8u << 20);
    const std::string iText = CompressedPngChunk("iTXt", 8u << 20);
    // Twenty chunks of 8 MB inflate to 160 MB, while the file itself stays small.
    std::string textChunks;
    for (int i = 0; i < 20; ++i)
        textChunks += i % 2 == 0 ? zText : iText;
    // A small flat JPEG, which the table cuts, relabels as 2048 by 2048 and pads, so that neither
    // its claimed sides nor its file size betray how little it codes.
    const std::string smallJpeg = Jpeg({16, 16, 3, Flat});
    // Built once, as it serves both as a still and as the frame of an animation. PadWebp keeps it
    // in the simple form that AnimatedWebp copies.
    const std::string losslessLargest = PadWebp(Webp(2048, 2048, true, Flat), 8192);
    // Shared by three cases: alone, as an alpha plane and as an animation frame, which put the
    // same tables behind different chunks.
    const std::string groups1024 = WebpOfPrefixGroups(1024, 1024, 65536);
    return {
        {"jpeg cut", Cut(Jpeg({512, 512, 3, Noise}), 0.5), 0, 0, TileProblem::Cut},
        {"progressive jpeg cut", Cut(Jpeg({512, 512, 3, Noise, true}), 0.5), 0, 0, TileProblem::Cut},
        {"arithmetic-coded jpeg cut", Cut(Jpeg({512, 512, 3, Noise, false, true}), 0.5), 0, 0, TileProblem::Cut},
        {"jpeg of a few bytes padded, claiming 2048²",
         PadJpeg(ClaimJpeg(smallJpeg.substr(0, smallJpeg.size() - 20), 2048, 2048), 5 * 65533), 0, 0,
         TileProblem::Cut},
        {"png of 20 text chunks of 8 MB", WithPngChunks(Png({1, 1, 2, 8}), textChunks), 1, 1, TileProblem::None},
        {"png with a profile of 8 MB", WithPngChunks(Png({1, 1, 2, 8}), CompressedPngChunk("iCCP", 8u << 20)), 1, 1,
         TileProblem::None},
        {"grey png of one value", Png({2048, 1024, 0, 8, false, Flat}), 2048, 1024, TileProblem::None},
        {"png cut", Cut(Png({512, 512, 2, 8, false, Noise}), 0.5), 0, 0, TileProblem::Cut},
        {"interlaced 16-bit png cut", Cut(Png({256, 256, 6, 16, true, Noise}), 0.6), 0, 0, TileProblem::Cut},
        {"gif of one colour", Gif(2048, 1024, Flat), 2048, 1024, TileProblem::None},
        {"gif cut", Cut(Gif(512, 512, Noise), 0.5), 0, 0, TileProblem::Cut},
        {"interlaced gif cut", Cut(Gif(512, 512, Noise, true), 0.5), 0, 0, TileProblem::Cut},
        {"bmp runs", BmpRle8(512, 512), 512, 512, TileProblem::None},
        {"bmp runs that end at once", BmpRle8(2048, 2048, 0, 8192), 0, 0, TileProblem::Cut},
        {"bmp runs that end half-way", BmpRle8(512, 512, 256), 0, 0, TileProblem::Cut},
        {"bmp rows cut", Cut(Bmp24(512, 512, Noise), 0.5), 0, 0, TileProblem::Cut},
        {"lossless webp of 2048², padded", losslessLargest, 2048, 2048, TileProblem::None},
        {"lossless webp of 2048², unpadded", Webp(2048, 2048, true, Flat), 2048, 2048, TileProblem::None},
        {"animated webp of 2048²", AnimatedWebp(losslessLargest, 2048, 2048, 0, 0), 2048, 2048, TileProblem::None},
        {"lossy webp cut", Cut(Webp(512, 512, false, Noise), 0.5), 0, 0, TileProblem::Cut},
        {"lossless webp cut", Cut(Webp(256, 256, true, Noise), 0.5), 0, 0, TileProblem::Cut},
        {"animated webp cut", Cut(AnimatedWebp(Webp(256, 256, true, Noise), 512, 512, 0, 0), 0.3), 0, 0,
         TileProblem::Cut},
        {"arithmetic-coded cmyk jpeg, a coefficient a block",
         JpegOfOneCoefficient({2048, 2048, 4, Noise, false, true}), 2048, 2048, TileProblem::None},
        {"arithmetic-coded progressive cmyk jpeg, its last scan again and again",
         RepeatLastScan(JpegOfOneCoefficient({2048, 2048, 4, Noise, true, true}), 60), 0, 0,
         TileProblem::TooMuchWork},
        {"progressive cmyk jpeg of one colour", Jpeg({1024, 1024, 4, Flat, true, true}), 1024, 1024,
         TileProblem::None},
        {"lossless webp of 1024², 65,536 groups of prefix codes", groups1024, 0, 0, TileProblem::TooMuchMemory, true},
        {"lossless webp of 2048², 65,536 groups of prefix codes", WebpOfPrefixGroups(2048, 2048, 65536), 0, 0,
         TileProblem::TooMuchMemory, true},
        {"lossless webp of 512², 16,384 groups of prefix codes", WebpOfPrefixGroups(512, 512, 16384), 0, 0,
         TileProblem::TooMuchMemory, true},
        {"lossy webp of 1024², its alpha plane of 65,536 groups of prefix codes",
         WebpWithLosslessAlpha(groups1024, Webp(1024, 1024, false, Flat)), 0, 0, TileProblem::TooMuchMemory, true},
        {"animated webp of 1024², its first frame of 65,536 groups of prefix codes",
         AnimatedWebp(groups1024, 1024, 1024, 0, 0), 0, 0, TileProblem::TooMuchMemory, true},
        {"png of 1 x 1 after 15 MB of empty deflate blocks", PngAfterEmptyBlocks({1, 1, 2, 8}, 15u << 20), 1, 1,
         TileProblem::None, true},
        {"interlaced 16-bit png of 2048² after 15 MB of empty deflate blocks",
         PngAfterEmptyBlocks({2048, 2048, 6, 16, true, Flat}, 15u << 20), 2048, 2048, TileProblem::None, true},
    };
}

} // namespace tilepictures
