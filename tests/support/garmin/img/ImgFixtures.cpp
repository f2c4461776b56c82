/*
 * Supplies the bytes the Garmin image tests read, either loaded from a committed file or assembled
 * in memory. Build lays out the header and directory first and then appends the subfiles in order,
 * so the block numbers in an entry follow from how long the image has grown.
 */
#include "support/garmin/img/ImgFixtures.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <cstring>

namespace kvtest::garmin {

namespace {

// Little-endian; the string must already reach past the field, since nothing grows here.
void Put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

} // namespace

std::string FixturePath(const std::string& name)
{
    return TestDataPath("data/garmin/" + name).string();
}

std::string FixtureBytes(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeSubfile(std::size_t size, std::uint16_t headerLength, bool locked)
{
    std::string s(size, '\0');
    // The size checks let a test ask for a subfile too short to hold a field, which is then left
    // out.
    if (size >= 2)
        Put16(s, 0, headerLength);
    if (size > 0x0D)
        s[0x0D] = locked ? 1 : 0;
    return s;
}

std::string ImgBuilder::Build() const
{
    // Exponents adding up to more than 20 fall back to 512-byte blocks here, while the header
    // still stores them as given.
    const std::size_t block = std::size_t(1) << (e1 + e2 > 20 ? 9 : e1 + e2);
    const std::size_t entries = 1 + subfiles.size();
    const std::size_t dirBytes = 1024 + entries * 512;
    const std::size_t dirBlocks = (dirBytes + block - 1) / block;
    std::string img(dirBlocks * block, '\0');
    std::memcpy(&img[0x10], "DSKIMG", 7);
    std::string desc = description;
    desc.resize(50, ' ');
    std::memcpy(&img[0x49], desc.data(), 20);
    std::memcpy(&img[0x65], desc.data() + 20, 30);
    img[0x61] = static_cast<char>(e1);
    img[0x62] = static_cast<char>(e2);
    // The reserved area.
    std::size_t entry = 1024;
    img[entry] = 1;
    std::memset(&img[entry + 1], ' ', 11);
    Put32(img, entry + 0x0C, static_cast<std::uint32_t>(dirBytes));
    img[entry + 0x10] = 3;
    for (std::size_t b = 0; b < 240; ++b)
        Put16(img, entry + 0x20 + 2 * b, b < dirBlocks ? static_cast<std::uint32_t>(b) : 0xFFFF);
    // The subfiles.
    for (const Subfile& sub : subfiles) {
        entry += 512;
        // The image is a whole number of blocks here, so the division is exact. With 512-byte
        // blocks and one subfile the directory takes 2048 bytes, and the subfile starts at block
        // 4.
        const std::size_t first = img.size() / block;
        std::string data = sub.bytes;
        data.resize((data.size() + block - 1) / block * block, '\0');
        // An empty subfile still gets one block, though its stored size stays 0.
        if (data.empty())
            data.resize(block, '\0');
        img[entry] = static_cast<char>(sub.flag);
        std::memcpy(&img[entry + 1], sub.tile.data(), std::min<std::size_t>(8, sub.tile.size()));
        std::memcpy(&img[entry + 9], sub.type.data(), std::min<std::size_t>(3, sub.type.size()));
        Put32(img, entry + 0x0C, static_cast<std::uint32_t>(sub.bytes.size()));
        img[entry + 0x11] = static_cast<char>(sub.part);
        const std::size_t blocks = data.size() / block;
        for (std::size_t b = 0; b < 240; ++b)
            Put16(img, entry + 0x20 + 2 * b, b < blocks ? static_cast<std::uint32_t>(first + b) : 0xFFFF);
        img += data;
    }
    return img;
}

} // namespace kvtest::garmin
