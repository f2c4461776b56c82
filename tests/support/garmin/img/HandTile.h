#pragma once

// A tile built byte by byte for the RGN, NET and LBL decoders: a TRE with
// one level of one or more subdivisions, an RGN whose object data the test
// writes, and optionally LBL and NET subfiles.

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvtest::garmin {

inline void PutLE(std::string& s, std::size_t at, std::uint64_t v, unsigned n)
{
    if (s.size() < at + n)
        s.resize(at + n, '\0');
    for (unsigned i = 0; i < n; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Bits packed least significant first, as the shape streams hold them.
class LsbBits {
public:
    LsbBits& Add(std::uint64_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i, ++count_) {
            if (count_ % 8 == 0)
                bytes_.push_back('\0');
            if ((value >> i) & 1)
                bytes_.back() = static_cast<char>(bytes_.back() | (1 << (count_ % 8)));
        }
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t count_ = 0;
};

struct HandTile {
    struct Subdivision {
        std::uint8_t flags = 0;
        std::uint32_t rgnOffset = 0;
        double lat = 47.5, lon = 9.5;
    };
    unsigned bits = 24;                      // of level 0
    // Levels 2 (no objects) and 1 (lines) above level 0, as real maps have
    // them: the subdivisions of level 0 are then numbered from 3.
    bool generalLevels = false;
    std::vector<Subdivision> subdivisions = std::vector<Subdivision>(1);
    std::string objects;                     // the RGN object data
    std::string extendedPolygons, extendedPolylines, extendedPoints;
    std::vector<std::array<std::uint32_t, 3>> extendedOffsets;  // per subdivision, 0 kinds flag when empty
    std::string lbl, net;

    std::string tre, rgn;
    std::unique_ptr<GarminSubImage> tile;

    static std::int32_t Units(double degrees) { return static_cast<std::int32_t>(std::lround(degrees / CoordUnit)); }

    GarminSubImage& Build()
    {
        tre.assign(188, '\0');
        PutLE(tre, 0, 188, 2);
        PutLE(tre, 0x21, 188, 4);
        PutLE(tre, 0x25, generalLevels ? 12 : 4, 4);
        if (generalLevels)
            tre += std::string("\x02\x10\x01\x00\x01\x14\x01\x00", 8);
        std::string level(4, '\0');
        level[0] = 0;
        level[1] = static_cast<char>(bits);
        PutLE(level, 2, subdivisions.size(), 2);
        tre += level;
        const std::size_t subs = tre.size();
        if (generalLevels) {
            std::string general(32, '\0');
            general[16 + 3] = 0x40;
            tre += general;
        }
        for (const Subdivision& s : subdivisions) {
            std::string r(14, '\0');
            PutLE(r, 0, s.rgnOffset, 3);
            r[3] = static_cast<char>(s.flags);
            PutLE(r, 4, static_cast<std::uint32_t>(Units(s.lon)), 3);
            PutLE(r, 7, static_cast<std::uint32_t>(Units(s.lat)), 3);
            PutLE(r, 10, 100, 2);
            PutLE(r, 12, 100, 2);
            tre += r;
        }
        PutLE(tre, 0x29, subs, 4);
        PutLE(tre, 0x2D, tre.size() - subs, 4);
        if (!extendedOffsets.empty()) {
            const std::size_t ext = tre.size();
            for (const auto& o : extendedOffsets) {
                std::string r(13, '\0');
                PutLE(r, 0, o[0], 4);
                PutLE(r, 4, o[1], 4);
                PutLE(r, 8, o[2], 4);
                r[12] = 7;
                tre += r;
            }
            PutLE(tre, 0x7C, ext, 4);
            PutLE(tre, 0x80, tre.size() - ext, 4);
            PutLE(tre, 0x84, 13, 2);
        }
        rgn.assign(125, '\0');
        PutLE(rgn, 0, 125, 2);
        PutLE(rgn, 0x15, rgn.size(), 4);
        PutLE(rgn, 0x19, objects.size(), 4);
        rgn += objects;
        auto section = [this](std::size_t at, const std::string& bytes) {
            PutLE(rgn, at, rgn.size(), 4);
            PutLE(rgn, at + 4, bytes.size(), 4);
            rgn += bytes;
        };
        section(0x1D, extendedPolygons);
        section(0x39, extendedPolylines);
        section(0x55, extendedPoints);
        rgn.resize(std::max<std::size_t>(rgn.size(), 21), '\0');
        tile = std::make_unique<GarminSubImage>(0x3131313131313131ull);
        auto attach = [this](GarminSubfileType type, const std::string& bytes) {
            if (!bytes.empty())
                tile->Attach(type, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        };
        attach(GarminTre, tre);
        attach(GarminRgn, rgn);
        attach(GarminLbl, lbl);
        attach(GarminNet, net);
        return *tile;
    }

    // The object data of the RGN as the tile sees it.
    const std::uint8_t* Objects() const
    {
        return tile->GetRgn()->data + tile->GetRgnHeader().data.begin;
    }
};

} // namespace kvtest::garmin
