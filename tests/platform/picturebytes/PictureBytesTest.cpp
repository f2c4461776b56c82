// The check of picture bytes before a decoder, on headers built here: which
// format the first bytes tell, which size a header claims, how many pixels a
// tile body may claim, and what is left of a JPEG, a PNG, a WebP and a PSD
// once their metadata is dropped.
#include "platform/picturebytes/PictureBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Big32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The value in that many bytes, least significant first (zeros past its four).
std::string Little(std::uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<char>(v >> (8 * i)) : '\0');
    return out;
}

// A PNG signature and header chunk (no checksum is looked at), padded to the size.
std::string PngHeader(std::uint32_t width, std::uint32_t height, std::size_t size = 33)
{
    std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + Big32(13) + "IHDR" + Big32(width) + Big32(height) +
                      std::string("\x08\x00\x00\x00\x00", 5) + Big32(0);
    png.resize(std::max(size, png.size()), '\0');
    return png;
}

std::string JpegSegment(unsigned char marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// A JPEG header up to its scan with a frame of the marker and size.
std::string JpegHeader(unsigned char frame, unsigned width, unsigned height)
{
    const std::string sof = std::string(1, '\x08') + static_cast<char>(height >> 8) + static_cast<char>(height) +
                            static_cast<char>(width >> 8) + static_cast<char>(width) +
                            std::string("\x01\x01\x11\x00", 4);
    return std::string("\xFF\xD8", 2) + JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) +
           JpegSegment(0xE1, std::string("Exif\0\0MM\0*", 10)) + JpegSegment(0xFE, "comment") +
           JpegSegment(frame, sof) + JpegSegment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "\x12\x34";
}

std::string Riff(const std::string& chunks)
{
    return "RIFF" + Little(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WEBP" + chunks;
}

std::string RiffChunk(const std::string& kind, const std::string& data)
{
    return kind + Little(static_cast<std::uint32_t>(data.size()), 4) + data + std::string(data.size() % 2, '\0');
}

std::string Gif(unsigned screenWidth, unsigned screenHeight, unsigned width, unsigned height)
{
    return "GIF89a" + Little(screenWidth, 2) + Little(screenHeight, 2) + std::string("\x80\x00\x00", 3) +
           std::string(6, '\0') + std::string("\x21\xFE\x02hi\x00", 6) + "\x2C" + Little(0, 4) + Little(width, 2) +
           Little(height, 2) + std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
}

std::string Bmp(std::uint32_t headerSize, std::uint32_t width, std::uint32_t height)
{
    const int side = headerSize == 12 ? 2 : 4;
    return "BM" + Little(0, 12) + Little(headerSize, 4) + Little(width, side) + Little(height, side) +
           std::string(32, '\0');
}

const std::uint8_t* Bytes(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(PictureBytes, HeadersTellTheirFormatAndSize)
{
    const struct {
        const char* name;
        std::string bytes;
        FREE_IMAGE_FORMAT format;
        bool told;
        std::uint32_t width;
        std::uint32_t height;
    } rows[] = {
        {"png", PngHeader(256, 512), FIF_PNG, true, 256, 512},
        {"png cut", PngHeader(256, 512).substr(0, 23), FIF_PNG, false, 0, 0},
        {"png without header chunk", PngHeader(256, 512).replace(12, 4, "IDAT"), FIF_PNG, false, 0, 0},
        {"jpeg", JpegHeader(0xC0, 300, 200), FIF_JPEG, true, 300, 200},
        {"progressive jpeg", JpegHeader(0xC2, 1024, 768), FIF_JPEG, true, 1024, 768},
        {"jpeg without frame", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), FIF_JPEG, false, 0, 0},
        {"gif", Gif(256, 256, 256, 256), FIF_GIF, true, 256, 256},
        {"gif without screen", Gif(0, 0, 40, 30), FIF_GIF, true, 40, 30},
        {"gif screen larger", Gif(4000, 10, 1, 1), FIF_GIF, true, 4000, 10},
        {"gif without picture", Gif(1, 1, 1, 1).substr(0, 30), FIF_GIF, false, 0, 0},
        {"gif picture of no size", Gif(1, 1, 0, 1), FIF_GIF, false, 0, 1},
        {"webp lossless", Riff(RiffChunk("VP8L", "\x2F" + Little((255u << 14) | 127u, 4))), FIF_WEBP, true, 128, 256},
        {"webp lossy", Riff(RiffChunk("VP8 ", std::string("\x30\x01\x00\x9D\x01\x2A", 6) + Little(300, 2) +
                                                  Little(0xC000 | 200, 2))),
         FIF_WEBP, true, 300, 200},
        {"webp extended", Riff(RiffChunk("VP8X", std::string(4, '\0') + Little(511, 3) + Little(255, 3))), FIF_WEBP,
         true, 512, 256},
        {"webp of another chunk", Riff(RiffChunk("ALPH", "xx")), FIF_WEBP, false, 0, 0},
        {"bmp", Bmp(40, 640, 480), FIF_BMP, true, 640, 480},
        {"bmp from the top", Bmp(40, 640, static_cast<std::uint32_t>(-480)), FIF_BMP, true, 640, 480},
        {"bmp of old header", Bmp(12, 70, 80), FIF_BMP, true, 70, 80},
        {"bmp of negative width", Bmp(40, static_cast<std::uint32_t>(-5), 4), FIF_BMP, false, 0, 0},
        {"xpm", "/* XPM */\nstatic char *x[] = {", FIF_UNKNOWN, false, 0, 0},
        {"ppm", "P6\n16384 16384\n255\n", FIF_UNKNOWN, false, 0, 0},
        {"psd", std::string("8BPS\x00\x01", 6), FIF_UNKNOWN, false, 0, 0},
        {"tiff", std::string("II*\x00\x08", 5), FIF_UNKNOWN, false, 0, 0},
        {"riff of no webp", std::string("RIFF\x04\x00\x00\x00WAVE", 12), FIF_UNKNOWN, false, 0, 0},
        {"html", "<html>", FIF_UNKNOWN, false, 0, 0},
        {"empty", "", FIF_UNKNOWN, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PictureBytes::WebFormat(Bytes(row.bytes), row.bytes.size()), row.format);
        std::uint32_t width = 7;
        std::uint32_t height = 7;
        EXPECT_EQ(PictureBytes::ClaimedSize(row.format, Bytes(row.bytes), row.bytes.size(), width, height), row.told);
        if (row.told) {
            EXPECT_EQ(width, row.width);
            EXPECT_EQ(height, row.height);
        }
    }
}

// The library gets a JPEG without the segments it would walk on its own (the
// JFIF segment, the tables, the frame and the scan stay), and a WebP without
// its EXIF and XMP chunks and the flags that announce them.
TEST(PictureBytes, MetadataIsDropped)
{
    const std::string jpeg = JpegHeader(0xC0, 16, 16);
    const std::vector<std::uint8_t> kept = PictureBytes::WithoutMetadata(FIF_JPEG, Bytes(jpeg), jpeg.size());
    const std::string app0 = JpegSegment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    const std::string expected = "\xFF\xD8" + app0 + jpeg.substr(jpeg.find(std::string("\xFF\xC0", 2)));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), expected);

    const std::string image = RiffChunk("VP8L", "\x2F" + Little(0, 4));
    const std::string webp = Riff(RiffChunk("VP8X", std::string("\x2C\0\0\0", 4) + Little(0, 6)) +
                                  RiffChunk("EXIF", "Exif\0\0MM") + RiffChunk("XMP ", "<x/>") + image +
                                  RiffChunk("ICCP", "abc"));
    const std::vector<std::uint8_t> dropped = PictureBytes::WithoutMetadata(FIF_WEBP, Bytes(webp), webp.size());
    // The flag of the colour profile stays; the EXIF and XMP flags go.
    EXPECT_EQ(std::string(dropped.begin(), dropped.end()),
              Riff(RiffChunk("VP8X", std::string("\x20\0\0\0", 4) + Little(0, 6)) + image + RiffChunk("ICCP", "abc")));
    // A chunk cut by the end of the body stays as it is, unless it is metadata.
    const std::string cut = Riff(image + "EXIF" + Little(100, 4) + "Exif");
    const std::vector<std::uint8_t> uncut = PictureBytes::WithoutMetadata(FIF_WEBP, Bytes(cut), cut.size());
    EXPECT_EQ(std::string(uncut.begin(), uncut.end()), Riff(image));
    // A chunk of the picture cut by the end stays, and the size still claims
    // the whole of it: its decoder is to know that the data ends early.
    const std::string whole = Riff(RiffChunk("EXIF", "Exif") + image);
    const std::vector<std::uint8_t> early =
        PictureBytes::WithoutMetadata(FIF_WEBP, Bytes(whole), whole.size() - 3);
    EXPECT_EQ(std::string(early.begin(), early.end()), Riff(image).substr(0, Riff(image).size() - 3));

    // A PSD keeps its resolution (1005) and colour profile (1039), and loses
    // its EXIF (1058), XMP (1060), IPTC (1028) and thumbnail (1036); a
    // resource that runs past its section ends it.
    const auto resource = [](unsigned id, const std::string& name, const std::string& data) {
        std::string block = "8BIM" + std::string{static_cast<char>(id >> 8), static_cast<char>(id)} +
                            static_cast<char>(name.size()) + name;
        block.resize(4 + 2 + ((1 + name.size() + 1) & ~std::size_t{1}), '\0');
        return block + Big32(static_cast<std::uint32_t>(data.size())) + data + std::string(data.size() % 2, '\0');
    };
    const auto psd = [](const std::string& resources, const std::string& tail) {
        return "8BPS" + std::string(22, '\1') + Big32(3) + "abc" + Big32(static_cast<std::uint32_t>(resources.size())) +
               resources + tail;
    };
    const std::string resolution = resource(1005, "", std::string(16, 'r'));
    const std::string profile = resource(1039, "icc", "profile");
    const std::string sound = resolution + profile;
    const std::string full = psd(resource(1058, "", std::string("Exif\0\0MM", 8)) + resolution +
                                     resource(1060, "x", "<x/>") + profile + resource(1028, "", "iptc") +
                                     resource(1036, "", "jpeg"),
                                 "pixels");
    const std::vector<std::uint8_t> lean = PictureBytes::WithoutMetadata(FIF_PSD, Bytes(full), full.size());
    EXPECT_EQ(std::string(lean.begin(), lean.end()), psd(sound, "pixels"));
    std::string overlong = psd(sound + resource(1005, "", "rr"), "pixels");
    overlong[overlong.size() - 6 - 2 - 1] = 9; // the last resource claims 9 bytes: it runs into the pixels
    const std::vector<std::uint8_t> ended = PictureBytes::WithoutMetadata(FIF_PSD, Bytes(overlong), overlong.size());
    EXPECT_EQ(std::string(ended.begin(), ended.end()), psd(sound, "pixels"));

    const std::string png = PngHeader(1, 1);
    EXPECT_EQ(PictureBytes::WithoutMetadata(FIF_PNG, Bytes(png), png.size()),
              std::vector<std::uint8_t>(png.begin(), png.end()));
}

} // namespace

namespace {

// A PNG chunk; no checksum is looked at.
std::string Chunk(const std::string& kind, const std::string& data)
{
    return Big32(static_cast<std::uint32_t>(data.size())) + kind + data + Big32(0);
}

} // namespace

// A PNG keeps what its pixels and colours are made of: its critical chunks
// (and one it does not know of that is critical, for its decoder to refuse)
// and transparency, gamma, chromaticities, sRGB, significant bits and
// background. Text, compressed or not, colour profiles, EXIF, the time and
// private chunks go, and whatever follows its end; a chunk cut by the end of
// the bytes stays as it is when it is kept.
TEST(PictureBytes, APngKeepsItsPixelsAndColoursOnly)
{
    const std::string signature("\x89PNG\r\n\x1A\n", 8);
    const std::string header = Chunk("IHDR", std::string(13, '\1'));
    std::string kept = header;
    for (const char* kind : {"PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "IDAT", "IDAT", "CgBI"})
        kept += Chunk(kind, std::string(3, 'k'));
    std::string dropped;
    for (const char* kind : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "tIME", "pHYs", "sPLT", "prVt"})
        dropped += Chunk(kind, std::string(5, 'd'));
    const std::string end = Chunk("IEND", "");
    const std::string png = signature + header + dropped + kept.substr(header.size()) + dropped + end +
                            Chunk("tEXt", "after") + "trailing";
    const std::vector<std::uint8_t> lean = PictureBytes::WithoutMetadata(FIF_PNG, Bytes(png), png.size());
    EXPECT_EQ(std::string(lean.begin(), lean.end()), signature + kept + end);

    const std::string cutKept = signature + header + Chunk("IDAT", "0123456789").substr(0, 12);
    const std::vector<std::uint8_t> uncut = PictureBytes::WithoutMetadata(FIF_PNG, Bytes(cutKept), cutKept.size());
    EXPECT_EQ(std::string(uncut.begin(), uncut.end()), cutKept);
    const std::string cutDropped = signature + header + Chunk("zTXt", std::string(100, 'z')).substr(0, 50);
    const std::vector<std::uint8_t> gone = PictureBytes::WithoutMetadata(FIF_PNG, Bytes(cutDropped), cutDropped.size());
    EXPECT_EQ(std::string(gone.begin(), gone.end()), signature + header);
    EXPECT_TRUE(PictureBytes::DropsMetadataOf(FIF_PNG));
}
