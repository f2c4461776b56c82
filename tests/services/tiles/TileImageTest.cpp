// Tile pictures that claim a huge size in a few bytes are refused from their
// header, before their pixels take any memory.
#include "services/tiles/TileImage.h"

#include "platform/core/FreeImageLibrary.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void BigEndian32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

void Little16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void Little32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(v >> shift));
}

void PngChunk(std::string& png, const std::string& type, const std::string& data)
{
    BigEndian32(png, static_cast<std::uint32_t>(data.size()));
    png += type + data;
    BigEndian32(png, Crc32(type + data));
}

// A grey PNG whose header claims the size; its data holds no row.
std::string ClaimingPng(std::uint32_t width, std::uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    BigEndian32(header, width);
    BigEndian32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    PngChunk(png, "IEND", "");
    return png;
}

// A GIF of the screen size whose first picture claims its own size; its
// data is that of one pixel.
std::string ClaimingGif(unsigned screenWidth, unsigned screenHeight, unsigned width, unsigned height)
{
    std::string gif = "GIF89a";
    Little16(gif, screenWidth);
    Little16(gif, screenHeight);
    gif += std::string("\x80\x00\x00", 3);                       // two colours
    gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);           // black, white
    gif += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);   // an extension first
    gif.push_back('\x2C');
    Little16(gif, 0);
    Little16(gif, 0);
    Little16(gif, width);
    Little16(gif, height);
    gif += std::string("\x00\x02\x02\x44\x01\x00\x3B", 7);
    return gif;
}

// An 8-bit BMP whose header claims the size; it holds one row of one pixel.
std::string ClaimingBmp(std::int32_t width, std::int32_t height)
{
    std::string bmp = "BM";
    Little32(bmp, 14 + 40 + 8 + 4);
    Little32(bmp, 0);
    Little32(bmp, 14 + 40 + 8);
    Little32(bmp, 40);
    Little32(bmp, static_cast<std::uint32_t>(width));
    Little32(bmp, static_cast<std::uint32_t>(height));
    Little16(bmp, 1);
    Little16(bmp, 8);
    for (int i = 0; i < 6; ++i)
        Little32(bmp, i == 4 ? 2 : 0); // two colours used
    bmp += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    bmp += std::string(4, '\0');
    return bmp;
}

long MaxResidentKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Decodes the bytes in a child process; the growth of its largest resident
// size in KiB, or -1 when the picture was decoded or the child failed.
long DecodeGrowthKb(const std::string& bytes)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const long before = MaxResidentKb();
        TileImage image;
        const bool decoded = DecodeTileImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
        const long growth = decoded ? -1 : MaxResidentKb() - before;
        (void)!::write(pipeFds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long growth = -1;
    if (child < 0 || ::read(pipeFds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
        growth = -1;
    ::close(pipeFds[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return growth;
}

TEST(TileImage, HugeClaimsAreRefusedBeforeTheirPixelsTakeMemory)
{
    ASSERT_NE(FreeImageLibrary::Get(), nullptr);
    // Honest small pictures decode (the PNG is decoded in the tile server's
    // tests).
    for (const std::string& small : {ClaimingGif(1, 1, 1, 1), ClaimingBmp(1, 1)}) {
        TileImage image;
        EXPECT_TRUE(DecodeTileImage(reinterpret_cast<const std::uint8_t*>(small.data()), small.size(), image))
            << small.substr(0, 3);
        EXPECT_EQ(image.width, 1);
        EXPECT_EQ(image.height, 1);
    }
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"png", ClaimingPng(20000, 20000)},
        {"png wide", ClaimingPng(400000, 1000)},
        {"gif screen", ClaimingGif(20000, 20000, 1, 1)},
        {"gif picture", ClaimingGif(1, 1, 20000, 20000)},
        {"bmp", ClaimingBmp(20000, 20000)},
    };
    for (const auto& row : rows) {
        const long growth = DecodeGrowthKb(row.bytes);
        EXPECT_GE(growth, 0) << row.name;
        EXPECT_LT(growth, 64 * 1024) << row.name;
    }
}

} // namespace
