/*
 * Turns the elements and draw order collected in a builder into one finished byte vector. The Put
 * functions append encoded fields to a caller's buffer, which can then become the bytes of an
 * element. Build copies those bytes unchanged and works out the offsets and sizes that the header
 * and the indexes need. It starts from a fresh vector and leaves the builder as it was, so it may
 * be called again after more elements are added.
 */
#pragma once

// Builds TYP data byte by byte: a 92-byte header, the element areas of points,
// lines and polygons, their indexes and the draw order, in that order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest::garmin {

using Bytes = std::vector<std::uint8_t>;

// Appends the low bytes of the value, lowest first: Put(out, 0x1234, 2) appends 34 12. Higher bits
// are dropped without notice, and the count must not exceed 8, the width of the value.
inline void Put(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A colour 0xRRGGBB as stored: blue, green, red.
inline void PutColor(Bytes& out, std::uint32_t rgb)
{
    out.push_back(static_cast<std::uint8_t>(rgb));
    out.push_back(static_cast<std::uint8_t>(rgb >> 8));
    out.push_back(static_cast<std::uint8_t>(rgb >> 16));
}

// A text block of (language, text) entries.
inline void PutTexts(Bytes& out, const std::vector<std::pair<int, std::string>>& texts)
{
    Bytes block;
    for (const auto& [language, text] : texts) {
        block.push_back(static_cast<std::uint8_t>(language));
        block.insert(block.end(), text.begin(), text.end());
        block.push_back(0);
    }
    // The prefix is the block length doubled plus one: a single entry "Hi" makes 4 bytes with its
    // language and closing zero, so 9 is written. One byte holds this for blocks of up to 127
    // bytes.
    out.push_back(static_cast<std::uint8_t>(block.size() * 2 + 1));
    out.insert(out.end(), block.begin(), block.end());
}

struct TypElement {
    std::uint16_t word;  // type << 5 | subtype
    Bytes bytes;
};

// TypeWord(0x2A, 3) gives 0x543. A subtype must stay below 32, or its bits run into those of the
// type.
inline std::uint16_t TypeWord(unsigned type, unsigned subtype = 0) { return static_cast<std::uint16_t>(type << 5 | subtype); }

struct TypBuilder {
    std::vector<TypElement> sections[3];  // points, lines, polygons
    // Bytes per index record, by section: 2 for the type word, the rest for the element's offset.
    // The default 3 leaves one offset byte, enough for offsets up to 255; larger areas need a
    // larger size here.
    int recordSize[3] = {3, 3, 3};
    std::vector<std::array<std::uint8_t, 5>> drawOrder;
    std::uint16_t codePage = 1252;

    void DrawOrder(std::uint8_t type, std::uint32_t subtypes)
    {
        drawOrder.push_back({type, static_cast<std::uint8_t>(subtypes), static_cast<std::uint8_t>(subtypes >> 8),
                             static_cast<std::uint8_t>(subtypes >> 16), static_cast<std::uint8_t>(subtypes >> 24)});
    }

    Bytes Build() const
    {
        Bytes out(92, 0);
        out[0] = 92;
        const char signature[] = "GARMIN TYP";
        for (int i = 0; i < 10; ++i)
            out[2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(signature[i]);
        // Overwrites bytes already in the header, where Put would append. It indexes the vector on
        // each call, so it stays valid when out reallocates as the areas grow.
        const auto set = [&](std::size_t at, std::uint64_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        set(0x15, codePage, 2);
        // Offsets count from the start of their own area, so the first element of a section has 0.
        // They are kept because the indexes are written only after all three areas.
        std::vector<std::vector<std::uint64_t>> offsets(3);
        for (int s = 0; s < 3; ++s) {
            const std::size_t start = out.size();
            for (const TypElement& e : sections[s]) {
                offsets[static_cast<std::size_t>(s)].push_back(out.size() - start);
                out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            }
            set(0x17 + 8 * static_cast<std::size_t>(s), start, 4);
            set(0x1B + 8 * static_cast<std::size_t>(s), out.size() - start, 4);
        }
        // The 10-byte index descriptors start at 0x33, 0x3D and 0x47, so they end right where the
        // draw order's begins, at 0x51.
        for (int s = 0; s < 3; ++s) {
            const std::size_t start = out.size();
            for (std::size_t i = 0; i < sections[s].size(); ++i) {
                Put(out, sections[s][i].word, 2);
                Put(out, offsets[static_cast<std::size_t>(s)][i], recordSize[s] - 2);
            }
            set(0x33 + 10 * static_cast<std::size_t>(s), start, 4);
            set(0x37 + 10 * static_cast<std::size_t>(s), static_cast<std::uint64_t>(recordSize[s]), 2);
            set(0x39 + 10 * static_cast<std::size_t>(s), out.size() - start, 4);
        }
        const std::size_t start = out.size();
        for (const auto& record : drawOrder)
            out.insert(out.end(), record.begin(), record.end());
        set(0x51, start, 4);
        set(0x55, 5, 2);
        set(0x57, out.size() - start, 4);
        return out;
    }
};

} // namespace kvtest::garmin
