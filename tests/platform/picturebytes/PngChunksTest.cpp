// The PNG chunk walk on files built here: which chunks a decoder gets (the
// critical ones and those the pixels depend on, in their order), and where
// the walk ends on a file that is cut or lies about a length.
#include "platform/picturebytes/PngChunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string Signature("\x89PNG\r\n\x1A\n", 8);

// A chunk of the type with a body (the checksum is not the walk's business).
std::string Chunk(const char* type, const std::string& body)
{
    const auto length = static_cast<std::uint32_t>(body.size());
    std::string out{static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                    static_cast<char>(length)};
    return out + type + body + "CRC!";
}

std::string Dropped(std::string bytes)
{
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    data.resize(PngChunks::DropAncillary(data.data(), data.size()));
    return std::string(data.begin(), data.end());
}

} // namespace

TEST(PngChunks, TheDecoderGetsTheChunksItsPixelsDependOn)
{
    const std::string header = Chunk("IHDR", std::string(13, '\x01'));
    const std::string palette = Chunk("PLTE", std::string(6, '\x02'));
    const std::string data = Chunk("IDAT", std::string(40, '\x03'));
    const std::string end = Chunk("IEND", "");
    const std::string needed = Chunk("tRNS", "\x04\x04") + Chunk("gAMA", "\0\0\xB1\x8F") + Chunk("sRGB", "\0") +
                               Chunk("sBIT", "\x08\x08\x08");
    const std::string text = Chunk("tEXt", "Comment\0hello") + Chunk("zTXt", std::string(300, 'z')) +
                             Chunk("iTXt", std::string(70, 'i')) + Chunk("iCCP", std::string(500, 'c')) +
                             Chunk("bKGD", "\0\0") + Chunk("pHYs", std::string(9, 'p')) + Chunk("tIME", "1234567") +
                             Chunk("eXIf", "MM\0*") + Chunk("acTL", "12345678") + Chunk("prVt", "private");
    const std::string critical = Chunk("ABCD", "unknown critical");
    const struct {
        const char* name;
        std::string file;
        std::string kept;
    } cases[] = {
        {"plain", Signature + header + palette + data + end, Signature + header + palette + data + end},
        {"ancillary everywhere", Signature + header + text + palette + needed + text + data + text + data + text + end,
         Signature + header + palette + needed + data + data + end},
        // An unknown critical chunk is the decoder's to refuse.
        {"unknown critical", Signature + header + critical + text + data + end, Signature + header + critical + data + end},
        {"after the end", Signature + header + data + end + text + "trailing", Signature + header + data + end},
        // A dropped chunk cut by the end of the file goes; a kept one stays as far as it goes.
        {"cut text", Signature + header + data + text.substr(0, 30), Signature + header + data},
        {"cut data", Signature + header + text + data.substr(0, 20), Signature + header + data.substr(0, 20)},
        {"stray bytes", Signature + header + data + "xyz", Signature + header + data + "xyz"},
        // A length no PNG has ends the walk like the end of the file.
        {"huge text", Signature + header + std::string("\xFF\xFF\xFF\xF0tEXt", 8) + data, Signature + header},
        {"huge data", Signature + header + std::string("\x80\0\0\0IDAT", 8) + data,
         Signature + header + std::string("\x80\0\0\0IDAT", 8) + data},
        {"no PNG", "GIF89a" + text, "GIF89a" + text},
        {"signature alone", Signature, Signature},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dropped(c.file), c.kept);
    }
}

// The walk is linear: a file of a hundred thousand small text chunks keeps
// the picture alone.
TEST(PngChunks, ManyChunksAreWalkedOnce)
{
    const std::string header = Chunk("IHDR", std::string(13, '\x01'));
    const std::string data = Chunk("IDAT", std::string(10, '\x03'));
    std::string file = Signature + header;
    for (int i = 0; i < 100000; ++i)
        file += Chunk("zTXt", "k\0\0x");
    file += data + Chunk("IEND", "");
    EXPECT_EQ(Dropped(file), Signature + header + data + Chunk("IEND", ""));
}
