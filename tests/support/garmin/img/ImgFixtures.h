#pragma once

// Test maps of the Garmin readers: the committed mkgmap outputs under
// tests/data/garmin and a builder of small hand-made containers.

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest::garmin {

// The bytes of a committed file, e.g. FixtureBytes("town6.img").
std::string FixtureBytes(const std::string& name);
// Its path.
std::string FixturePath(const std::string& name);

// A container with 512-byte blocks: the header, one reserved-area entry that
// covers the header and the directory, then one entry per subfile, each
// subfile starting at a block of its own.
class ImgBuilder {
public:
    struct Subfile {
        std::string tile;   // 8 characters
        std::string type;   // 3 letters
        std::string bytes;
        unsigned part = 0;
        std::uint8_t flag = 1;
    };

    std::string description = "BUILT MAP";
    std::uint8_t e1 = 9, e2 = 0;
    std::vector<Subfile> subfiles;

    ImgBuilder& Add(std::string tile, std::string type, std::string bytes)
    {
        subfiles.push_back({std::move(tile), std::move(type), std::move(bytes)});
        return *this;
    }
    std::string Build() const;
};

// A subfile of the given length with a common header: header length, type
// name and lock flag.
std::string MakeSubfile(std::size_t size, std::uint16_t headerLength, bool locked = false);

} // namespace kvtest::garmin
