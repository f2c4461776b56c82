// A picture of every format the picture decoder reads, each written by a
// writer of that format that is no part of this program (the committed
// pictures of tests/data/pictures, see make_pictures.sh there), decoded
// through the decoder as the program starts it, in its sandbox: its header
// alone, its rows as the map import takes them and as a window draws them,
// each of the right sides and with its quadrants where they were written.
// Then the same with variables in the environment, which the decoder
// inherits, that make the libraries it links reach for more than decoding
// needs: OpenJPEG's count of threads (checked against the processors online,
// which it reads from a file), OpenMP's binding of its threads to processors
// (a call that sets each thread's affinity) and a count of OpenMP threads
// whose stacks take a large part of the address space the decoder is bounded
// to.
// A picture that is read without them and refused with them is refused in
// the second test alone.
#include "platform/core/Utf8.h"
#include "platform/decoderclient/PictureChild.h"

#include "support/TestSupport.h"
#include "support/platform/decoderclient/FaultyDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Variables of this process's environment, which the decoders it starts
// inherit, set (or removed, for a null value) for as long as the object
// lives, and as they were afterwards.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            if (value != nullptr)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
    }
    ~Environment()
    {
        for (const Saved& saved : saved_) {
            if (saved.had)
                ::setenv(saved.name.c_str(), saved.value.c_str(), 1);
            else
                ::unsetenv(saved.name.c_str());
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// What the corners of a picture show.
enum class Pattern {
    Colour, // red top left, green top right, blue bottom left, white bottom right
    Grey,   // greys 0x20, 0x60, 0xA0 and 0xE0 in the same places
    Mono,   // black top left, white elsewhere
    C64,    // the C64's colours 2, 6, 5 and 1 (palette indices) in the same places
    Halves, // white left, black right
    Raw,    // a camera's samples, dark left and light right, developed by the library
};

struct Row {
    const char* file; // under tests/data/pictures, or written by the test
    unsigned width;
    unsigned height;
    Pattern pattern;
    int tolerance; // the most a channel of a corner may be off (lossy formats)
    unsigned bpp;  // the bits a pixel both reads give where the file fixes them; 0 where the library chooses
    const char* readers = nullptr; // "library": the decoder leaves its plain readers out
};

// Left out: G3 fax and JPEG XR, which the image library as the decoder links
// it (Debian's build) does not read. It has no G3 reader at all (that one
// needs private parts of libtiff), and the decoder answers UnknownFormat. Its
// JPEG XR reader refuses every picture jxrlib's own encoder was made to write
// ("Unsupported format"): grey, 24-bit RGB and BGR, 32-bit BGR and BGRA and
// 48-bit RGB pixels, lossless and lossy, of 16 x 8 up to 64 x 64 pixels, all
// of which jxrlib's decoder reads; nor can it write one itself.
const Row kRows[] = {
    {"picture.bmp", 16, 8, Pattern::Colour, 0, 24},
    {"picture.cut", 16, 8, Pattern::Grey, 0, 8},
    {"picture.dds", 16, 8, Pattern::Colour, 0, 0},
    {"picture.dng", 32, 32, Pattern::Raw, 0, 24},
    {"picture.exr", 16, 8, Pattern::Colour, 2, 0},
    {"picture.gif", 16, 8, Pattern::Colour, 0, 0},
    {"picture.hdr", 16, 8, Pattern::Colour, 2, 0},
    {"picture.ico", 16, 8, Pattern::Colour, 0, 0},
    {"picture.lbm", 16, 8, Pattern::Colour, 0, 0},
    {"picture.jng", 16, 8, Pattern::Colour, 24, 24},
    {"picture.jpg", 16, 8, Pattern::Colour, 24, 24},
    {"picture.jpg", 16, 8, Pattern::Colour, 24, 24, "library"},
    {"picture.j2k", 16, 8, Pattern::Colour, 0, 24},
    {"picture.jp2", 16, 8, Pattern::Colour, 0, 24},
    {"picture.koa", 320, 200, Pattern::C64, 0, 4},
    {"picture.mng", 16, 8, Pattern::Colour, 0, 0},
    {"picture-ascii.pbm", 16, 8, Pattern::Mono, 0, 1},
    {"picture-raw.pbm", 16, 8, Pattern::Mono, 0, 1},
    {"picture.pcd", 768, 512, Pattern::Halves, 0, 24},
    {"picture.pcx", 16, 8, Pattern::Colour, 0, 24},
    {"picture.pfm", 16, 8, Pattern::Colour, 2, 0},
    {"picture-ascii.pgm", 16, 8, Pattern::Grey, 0, 8},
    {"picture-raw.pgm", 16, 8, Pattern::Grey, 0, 8},
    {"picture.pict", 16, 8, Pattern::Colour, 0, 0},
    {"picture.png", 16, 8, Pattern::Colour, 0, 24},
    {"picture.png", 16, 8, Pattern::Colour, 0, 24, "library"},
    {"picture-ascii.ppm", 16, 8, Pattern::Colour, 0, 24},
    {"picture-raw.ppm", 16, 8, Pattern::Colour, 0, 24},
    {"picture.psd", 16, 8, Pattern::Colour, 0, 0},
    {"picture.ras", 16, 8, Pattern::Colour, 0, 24},
    {"picture.sgi", 16, 8, Pattern::Colour, 0, 24},
    {"picture.tga", 16, 8, Pattern::Colour, 0, 24},
    {"picture.tif", 16, 8, Pattern::Colour, 0, 24},
    {"picture.wbmp", 16, 8, Pattern::Mono, 0, 1},
    {"picture.webp", 16, 8, Pattern::Colour, 0, 0},
    {"picture.xbm", 16, 8, Pattern::Mono, 0, 1},
    {"picture.xpm", 16, 8, Pattern::Colour, 0, 0},
};

// A Kodak PhotoCD picture of its base resolution, 768 x 512, white on the
// left half and black on the right. The file's first 0x30000 bytes hold its
// descriptions and the smaller versions of the picture, left empty here (the
// library reads of them only the byte at 72, which tells it whether the rows
// go from the top or from the bottom: the halves look the same either way);
// the base picture follows, as pairs of rows of luma, each pair followed by
// a row of its chroma, blue then red, a sample for two pixels. Luma 182 is
// white (the library scales it by 1.4 and clips it), chroma 156 and 137 are
// no colour. A sector ends the file, where a real one's larger versions of
// the picture begin: a file of the base picture's 786,432 bytes alone is
// taken by the library's camera raw reader for a camera's raw picture of
// that size, without a header. The library tells PhotoCD by the name alone.
// No tool here writes PhotoCD, and the file, nearly 800 KB, is too large to
// commit.
std::string PhotoCd()
{
    constexpr std::size_t Width = 768;
    constexpr std::size_t Height = 512;
    std::string file(0x30000, '\0');
    file.replace(0x800, 7, "PCD_IPI");
    std::string luma(Width, '\0');
    for (std::size_t x = 0; x < Width / 2; ++x)
        luma[x] = static_cast<char>(182);
    const std::string chroma =
        std::string(Width / 2, static_cast<char>(156)) + std::string(Width / 2, static_cast<char>(137));
    for (std::size_t pair = 0; pair < Height / 2; ++pair)
        file += luma + luma + chroma;
    file.append(0x800, '\0');
    return file;
}

std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

const char* ResultName(DecodeResult result)
{
    switch (result) {
    case DecodeResult::Ok: return "Ok";
    case DecodeResult::NoFile: return "NoFile";
    case DecodeResult::UnknownFormat: return "UnknownFormat";
    case DecodeResult::Unreadable: return "Unreadable";
    case DecodeResult::TooLarge: return "TooLarge";
    case DecodeResult::TooMuchWork: return "TooMuchWork";
    case DecodeResult::TooManyColours: return "TooManyColours";
    case DecodeResult::Failed: return "Failed";
    case DecodeResult::TimedOut: return "TimedOut";
    case DecodeResult::NoDecoder: return "NoDecoder";
    case DecodeResult::NotRun: return "NotRun";
    case DecodeResult::NoMemory: return "NoMemory";
    case DecodeResult::WrongDecoder: return "WrongDecoder";
    case DecodeResult::Cancelled: return "Cancelled";
    }
    return "?";
}

// The result with the words the user is told of it.
std::string Told(DecodeResult result, const DecodeDetail& detail)
{
    return std::string(ResultName(result)) + ": " + Utf8(DecodeFailureText(result, detail));
}

// The pixel at x of row y (counted from the top) as 0xRRGGBB, through the
// palette up to 8 bits a pixel; 0xFF000000 for an index beyond the palette.
std::uint32_t Colour(const DecodedPicture& picture, unsigned x, unsigned y)
{
    const std::uint32_t pixel = picture.Pixel(x, y);
    if (picture.Bpp() > 8)
        return pixel & 0xFFFFFFu;
    return pixel < picture.Palette().size() ? picture.PaletteColour(pixel) & 0xFFFFFFu : 0xFF000000u;
}

// The largest difference of a channel of two colours.
int Distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

int Brightness(std::uint32_t colour)
{
    return static_cast<int>((colour >> 16) & 0xFF) + static_cast<int>((colour >> 8) & 0xFF) +
           static_cast<int>(colour & 0xFF);
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value));
    return text;
}

// The corners of the picture show the row's pattern.
void ExpectPattern(const Row& row, const DecodedPicture& picture)
{
    const unsigned right = picture.Width() - 1;
    const unsigned bottom = picture.Height() - 1;
    const unsigned xs[4] = {0, right, 0, right};
    const unsigned ys[4] = {0, 0, bottom, bottom};
    const char* const corners[4] = {"top left", "top right", "bottom left", "bottom right"};
    std::uint32_t expected[4] = {};
    switch (row.pattern) {
    case Pattern::Colour:
        expected[0] = 0xFF0000, expected[1] = 0x00FF00, expected[2] = 0x0000FF, expected[3] = 0xFFFFFF;
        break;
    case Pattern::Grey:
        expected[0] = 0x202020, expected[1] = 0x606060, expected[2] = 0xA0A0A0, expected[3] = 0xE0E0E0;
        break;
    case Pattern::Mono:
        expected[0] = 0x000000, expected[1] = expected[2] = expected[3] = 0xFFFFFF;
        break;
    case Pattern::Halves:
        expected[0] = expected[2] = 0xFFFFFF, expected[1] = expected[3] = 0x000000;
        break;
    case Pattern::C64: {
        // The indices are the C64's colour numbers, whatever colours the
        // library gives them.
        ASSERT_LE(picture.Bpp(), 8u);
        const std::uint32_t indices[4] = {2, 6, 5, 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture.Pixel(xs[i], ys[i]), indices[i]) << corners[i];
        return;
    }
    case Pattern::Raw:
        // Developed, the dark samples stay darker than the light ones.
        EXPECT_LT(Brightness(Colour(picture, 0, 0)), Brightness(Colour(picture, right, 0)));
        EXPECT_LT(Brightness(Colour(picture, 0, bottom)), Brightness(Colour(picture, right, bottom)));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t got = Colour(picture, xs[i], ys[i]);
        EXPECT_LE(Distance(got, expected[i]), row.tolerance)
            << corners[i] << ": " << Hex(got) << ", written " << Hex(expected[i]);
    }
}

// The row's picture is read by each request of the decoder.
void ExpectRead(const Row& row, const std::string& path)
{
    SCOPED_TRACE(std::string(row.file) + (row.readers != nullptr ? std::string(" by the ") + row.readers : ""));
    std::optional<kvtest::FaultyDecoder> readers;
    if (row.readers != nullptr)
        readers.emplace(row.readers);

    PictureHeader header;
    DecodeDetail detail;
    const DecodeResult result = PictureChild::ReadHeader(path, header, &detail);
    EXPECT_EQ(result, DecodeResult::Ok) << "header: " << Told(result, detail);
    if (result == DecodeResult::Ok) {
        EXPECT_EQ(header.width, row.width);
        EXPECT_EQ(header.height, row.height);
    }

    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "as a window draws it" : "as the map import takes it");
        PictureHeader pictureHeader;
        DecodedPicture picture;
        DecodeDetail pictureDetail;
        const DecodeResult read =
            window ? PictureChild::ReadImage(path, ImageBounds{}, pictureHeader, picture, &pictureDetail)
                   : PictureChild::ReadPicture(path, pictureHeader, picture, &pictureDetail);
        EXPECT_EQ(read, DecodeResult::Ok) << Told(read, pictureDetail);
        if (read != DecodeResult::Ok)
            continue;
        EXPECT_EQ(picture.Width(), row.width);
        EXPECT_EQ(picture.Height(), row.height);
        if (row.bpp != 0) {
            EXPECT_EQ(picture.Bpp(), row.bpp);
        }
        if (picture.Width() == row.width && picture.Height() == row.height)
            ExpectPattern(row, picture);
    }
}

void ExpectEveryFormatRead()
{
    kvtest::TempFolder folder("kv-every-format");
    const std::string photoCd = folder.Write("picture.pcd", PhotoCd());
    for (const Row& row : kRows) {
        const std::string name = row.file;
        ExpectRead(row, name == "picture.pcd" ? photoCd : kvtest::TestDataPath("data/pictures/" + name).string());
    }
}

} // namespace

TEST(EveryFormat, ReadInItsSandbox)
{
    const Environment plain{{"OPJ_NUM_THREADS", nullptr}, {"OMP_PROC_BIND", nullptr}, {"OMP_NUM_THREADS", nullptr}};
    ExpectEveryFormatRead();
}

TEST(EveryFormat, ReadInItsSandboxWithThreadVariablesSet)
{
    const Environment threads{{"OPJ_NUM_THREADS", "4"}, {"OMP_PROC_BIND", "true"}, {"OMP_NUM_THREADS", "32"}};
    ExpectEveryFormatRead();
}
