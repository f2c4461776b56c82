#pragma once

// The pieces that hand-made pictures in the tile tests are put together
// from: numbers in both byte orders, the CRC of PNG chunks, and PNG and RIFF
// chunks.

#include <cstdint>
#include <string>

namespace kvtest {

inline void BigEndian32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

inline void Little16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void Little24(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift < 24; shift += 8)
        out.push_back(static_cast<char>(v >> shift));
}

inline void Little32(std::string& out, std::uint32_t v)
{
    Little24(out, v);
    out.push_back(static_cast<char>(v >> 24));
}

// The CRC-32 a PNG chunk ends with.
inline std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: length, kind, data and CRC.
inline std::string PngChunk(const std::string& kind, const std::string& data)
{
    std::string chunk;
    BigEndian32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += kind + data;
    BigEndian32(chunk, Crc32(kind + data));
    return chunk;
}

// A RIFF chunk: kind, length and data, padded to an even length.
inline std::string RiffChunk(const std::string& kind, const std::string& data)
{
    std::string chunk = kind;
    Little32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += data;
    if (data.size() % 2 != 0)
        chunk.push_back('\0');
    return chunk;
}

// A WebP file of these RIFF chunks.
inline std::string Riff(const std::string& chunks)
{
    std::string riff = "RIFF";
    Little32(riff, static_cast<std::uint32_t>(4 + chunks.size()));
    return riff + "WEBP" + chunks;
}

} // namespace kvtest
