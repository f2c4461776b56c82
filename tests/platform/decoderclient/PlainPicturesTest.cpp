// Plain JPEGs and PNGs, which the decoder reads without the image library's
// detours, come back exactly as the library's own loaders give them (the
// decoder told to use only the library is the measure): every byte of every
// row, the palette, the depth and the pitch, and the header alone. Pictures of the kinds the plain
// readers leave to the library, and broken ones, come back as the library
// gives them too. The pictures are written here with libpng and libjpeg, of
// seeded random content and sizes that leave padding at the rows' ends.
#include "platform/decoderclient/PictureChild.h"

#include "support/TestSupport.h"
#include "support/services/PictureChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

struct PngKind {
    int colour = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int paletteSize = 0;
    bool interlaced = false;
    int transparent = 0;  // tRNS entries of a palette
    double gamma = 0;     // a gAMA chunk when not 0
    bool srgb = false;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

std::string WritePng(const PngKind& kind, int width, int height, std::mt19937& random)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(static_cast<std::size_t>(kind.paletteSize));
    for (png_color& entry : palette)
        entry = {static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), kind.paletteSize);
    std::vector<png_byte> alpha(static_cast<std::size_t>(kind.transparent), 128);
    if (!alpha.empty())
        png_set_tRNS(png, info, alpha.data(), kind.transparent, nullptr);
    if (kind.gamma != 0)
        png_set_gAMA(png, info, kind.gamma);
    if (kind.srgb)
        png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const int channels = kind.colour == PNG_COLOR_TYPE_RGB ? 3 : kind.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    const std::size_t rowBytes = (std::size_t(width) * channels * kind.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes));
    for (auto& row : rows)
        for (png_byte& byte : row)
            byte = static_cast<png_byte>(random());
    // A palette's indices within its entries.
    if (kind.colour == PNG_COLOR_TYPE_PALETTE && kind.depth == 8)
        for (auto& row : rows)
            for (png_byte& byte : row)
                byte = static_cast<png_byte>(byte % kind.paletteSize);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE && kind.depth == 4)
        for (auto& row : rows)
            for (png_byte& byte : row)
                byte = static_cast<png_byte>(((byte >> 4) % kind.paletteSize) << 4 | (byte & 15) % kind.paletteSize);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE && kind.depth == 1 && kind.paletteSize == 1)
        for (auto& row : rows)
            std::fill(row.begin(), row.end(), png_byte{0});
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct JpegKind {
    J_COLOR_SPACE space = JCS_RGB; // what the rows hold
    J_COLOR_SPACE stored = JCS_YCbCr;
    int lumaH = 2;
    int lumaV = 2;
    bool progressive = false;
    int restart = 0;
    int quality = 75;
};

std::string WriteJpeg(const JpegKind& kind, int width, int height, std::mt19937& random)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = kind.space == JCS_GRAYSCALE ? 1 : kind.space == JCS_CMYK ? 4 : 3;
    info.in_color_space = kind.space;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, kind.stored);
    if (kind.stored == JCS_YCbCr) {
        info.comp_info[0].h_samp_factor = kind.lumaH;
        info.comp_info[0].v_samp_factor = kind.lumaV;
    }
    jpeg_set_quality(&info, kind.quality, TRUE);
    if (kind.progressive)
        jpeg_simple_progression(&info);
    info.restart_interval = static_cast<unsigned>(kind.restart);
    jpeg_start_compress(&info, TRUE);
    // Smooth shapes with noise: both the coarse and the fine coefficients
    // are at work.
    std::vector<JSAMPLE> row(std::size_t(width) * info.input_components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[std::size_t(x) * info.input_components + c] =
                    static_cast<JSAMPLE>((x * (c + 3) + y * (7 - c)) * 5 + random() % 48);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// What the decoder answered for a picture's header and for its pixels, all
// of it.
struct Answer {
    DecodeResult headerResult = DecodeResult::Failed;
    PictureHeader header;
    DecodeResult result = DecodeResult::Failed;
    unsigned width = 0, height = 0, bpp = 0, pitch = 0;
    std::vector<std::array<std::uint8_t, 4>> palette;
    std::string bits;
};

Answer Decode(const std::string& path)
{
    Answer answer;
    answer.headerResult = PictureChild::ReadHeader(path, answer.header);
    PictureHeader header;
    DecodedPicture picture;
    answer.result = PictureChild::ReadPicture(path, header, picture);
    if (answer.result == DecodeResult::Ok) {
        answer.width = picture.Width();
        answer.height = picture.Height();
        answer.bpp = picture.Bpp();
        answer.pitch = picture.Pitch();
        answer.palette = picture.Palette();
        answer.bits.assign(reinterpret_cast<const char*>(picture.Bits()),
                           std::size_t{picture.Pitch()} * picture.Height());
    }
    return answer;
}

// The answer of the decoder told to use the library alone ("library") or
// the plain readers alone ("plain").
Answer DecodeBy(const char* readers, const std::string& path)
{
    PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
    ::setenv("KV_DECODER_FAULT", readers, 1);
    Answer answer = Decode(path);
    ::unsetenv("KV_DECODER_FAULT");
    PictureChild::SetProgram({});
    return answer;
}

// The decoder's answer is the library's, and the plain readers alone read
// the picture (and its header) when it is a plain one.
void ExpectSame(const std::string& path, bool decodes, bool isPlain, bool plainHeader)
{
    const Answer plain = Decode(path);
    const Answer library = DecodeBy("library", path);
    EXPECT_EQ(plain.result == DecodeResult::Ok, decodes);
    const Answer plainAlone = DecodeBy("plain", path);
    EXPECT_EQ(plainAlone.headerResult == DecodeResult::Ok, plainHeader);
    EXPECT_EQ(plainAlone.result == DecodeResult::Ok, isPlain);
    EXPECT_EQ(plain.headerResult, library.headerResult);
    EXPECT_EQ(plain.header.contentFormat, library.header.contentFormat);
    EXPECT_EQ(plain.header.format, library.header.format);
    EXPECT_EQ(plain.header.width, library.header.width);
    EXPECT_EQ(plain.header.height, library.header.height);
    EXPECT_EQ(plain.header.bpp, library.header.bpp);
    EXPECT_EQ(plain.header.type, library.header.type);
    EXPECT_EQ(plain.result, library.result);
    EXPECT_EQ(plain.width, library.width);
    EXPECT_EQ(plain.height, library.height);
    EXPECT_EQ(plain.bpp, library.bpp);
    EXPECT_EQ(plain.pitch, library.pitch);
    EXPECT_EQ(plain.palette, library.palette);
    ASSERT_EQ(plain.bits.size(), library.bits.size());
    std::size_t first = 0;
    while (first < plain.bits.size() && plain.bits[first] == library.bits[first])
        ++first;
    EXPECT_EQ(first, plain.bits.size()) << "the first differing byte";
}

// The PNG with the zlib check at the end of its image data changed and the
// chunk's checksum made anew over the change.
std::string WithWrongZlibCheck(const std::string& png)
{
    const std::size_t end = png.rfind("IEND") - 4;      // the last chunk's start
    const std::size_t idat = png.rfind("IDAT", end) - 4; // the last image data chunk's start
    const std::size_t length = (std::size_t(std::uint8_t(png[idat])) << 24) |
                               (std::size_t(std::uint8_t(png[idat + 1])) << 16) |
                               (std::size_t(std::uint8_t(png[idat + 2])) << 8) | std::uint8_t(png[idat + 3]);
    std::string data = png.substr(idat + 8, length);
    data.back() = static_cast<char>(data.back() ^ 0x5A);
    return png.substr(0, idat) + kvtest::PngChunk("IDAT", data) + png.substr(idat + 12 + length);
}

} // namespace

TEST(PlainPictures, PngsComeBackAsTheLibraryReadsThem)
{
    kvtest::TempFolder folder("kv-plain");
    std::mt19937 random(20261215);
    const struct {
        const char* name;
        PngKind kind;
        bool plain;
    } cases[] = {
        {"rgb", {}, true},
        {"rgb-srgb", {PNG_COLOR_TYPE_RGB, 8, 0, false, 0, 0, true}, true},
        {"rgb-gamma-045455", {PNG_COLOR_TYPE_RGB, 8, 0, false, 0, 0.45455}, true},
        {"rgb-gamma-1", {PNG_COLOR_TYPE_RGB, 8, 0, false, 0, 1.0}, false},
        {"rgb-interlaced", {PNG_COLOR_TYPE_RGB, 8, 0, true}, false},
        {"rgba", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, false},
        {"rgb-16", {PNG_COLOR_TYPE_RGB, 16}, false},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8}, true},
        {"grey-4", {PNG_COLOR_TYPE_GRAY, 4}, false},
        {"palette-200", {PNG_COLOR_TYPE_PALETTE, 8, 200}, true},
        {"palette-256", {PNG_COLOR_TYPE_PALETTE, 8, 256}, true},
        {"palette-4-bits", {PNG_COLOR_TYPE_PALETTE, 4, 16}, true},
        {"palette-4-bits-10", {PNG_COLOR_TYPE_PALETTE, 4, 10}, true},
        {"palette-2-bits", {PNG_COLOR_TYPE_PALETTE, 2, 4}, false},
        {"palette-1-bit", {PNG_COLOR_TYPE_PALETTE, 1, 2}, true},
        {"palette-1-bit-1", {PNG_COLOR_TYPE_PALETTE, 1, 1}, true},
        {"palette-transparent", {PNG_COLOR_TYPE_PALETTE, 8, 64, false, 3}, false},
    };
    for (const auto& c : cases) {
        for (const int width : {1, 37, 258}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
            const std::string file = WritePng(c.kind, width, 29, random);
            ExpectSame(folder.Write(std::string(c.name) + ".png", file), true, c.plain, c.plain);
        }
    }
}

TEST(PlainPictures, JpegsComeBackAsTheLibraryReadsThem)
{
    kvtest::TempFolder folder("kv-plain");
    std::mt19937 random(1512);
    const struct {
        const char* name;
        JpegKind kind;
        bool plain;
    } cases[] = {
        {"420", {}, true},
        {"422", {JCS_RGB, JCS_YCbCr, 2, 1}, true},
        {"444-q95", {JCS_RGB, JCS_YCbCr, 1, 1, false, 0, 95}, true},
        {"420-progressive", {JCS_RGB, JCS_YCbCr, 2, 2, true}, true},
        {"420-restarts", {JCS_RGB, JCS_YCbCr, 2, 2, false, 1}, true},
        {"grey", {JCS_GRAYSCALE, JCS_GRAYSCALE}, true},
        {"grey-progressive", {JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, true}, true},
        {"rgb-stored", {JCS_RGB, JCS_RGB, 1, 1}, true},
        {"cmyk", {JCS_CMYK, JCS_CMYK, 1, 1}, false},
    };
    for (const auto& c : cases) {
        for (const int width : {1, 37, 301}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width));
            const std::string file = WriteJpeg(c.kind, width, 43, random);
            ExpectSame(folder.Write(std::string(c.name) + ".jpg", file), true, c.plain, c.plain);
        }
    }
}

// Broken pictures end as the library ends them: a JPEG cut short is still
// a picture (the rest grey), a PNG cut short or without its end none. The
// one difference: a PNG whose data fails its zlib check while every chunk's
// checksum holds is read as written, where the library refuses it.
TEST(PlainPictures, BrokenPicturesEndAsTheLibraryEndsThem)
{
    kvtest::TempFolder folder("kv-plain");
    std::mt19937 random(77);
    const std::string jpeg = WriteJpeg({}, 120, 80, random);
    const std::string progressive = WriteJpeg({JCS_RGB, JCS_YCbCr, 2, 2, true}, 120, 80, random);
    const std::string png = WritePng({}, 120, 80, random);
    const struct {
        const char* name;
        std::string file;
        bool decodes;
        bool plain; // read by the plain readers alone
    } cases[] = {
        {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), true, true},
        {"cut-progressive.jpg", progressive.substr(0, progressive.size() / 2), true, true},
        {"no-end.jpg", jpeg.substr(0, jpeg.size() - 2), true, true},
        {"cut.png", png.substr(0, png.size() / 2), false, false},
        {"no-end.png", png.substr(0, png.size() - 12), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Their headers are whole.
        ExpectSame(folder.Write(c.name, c.file), c.decodes, c.plain, true);
    }
    // The library refuses it; the plain reader's pixels are the picture's.
    const std::string wrongCheck = folder.Write("wrong-zlib-check.png", WithWrongZlibCheck(png));
    EXPECT_EQ(DecodeBy("library", wrongCheck).result, DecodeResult::Unreadable);
    const Answer read = Decode(wrongCheck);
    ASSERT_EQ(read.result, DecodeResult::Ok);
    EXPECT_EQ(read.bits, Decode(folder.Write("whole.png", png)).bits);
}
