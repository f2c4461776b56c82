#pragma once

// The address town of tests/data/garmin with its west tile damaged as a
// fuzzed copy may be: the undamaged east tile beside a tile whose objects
// lie off the globe.

#include "garmin/img/ImgBytes.h"
#include "garmin/img/TreFile.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvtest::search {

// The west tile (54000001, the first TRE of the container) has one
// subdivision of level 0, which holds all its objects. Its coordinate unit
// made 2^14 times larger moves their points up to hundreds of degrees from
// its centre (some stay on the globe, most do not); its centre moved to
// latitude 100 puts all of them past the pole.
enum class Damage { UnitsTooLarge, CentrePastThePole };

// The bytes of the container so damaged.
inline std::string DamagedTown(Damage damage)
{
    std::string bytes = ReadFileBytes(TestDataPath("data/garmin/address_town.img").string());
    const std::size_t tre = bytes.find("GARMIN TRE") - 2;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (damage == Damage::UnitsTooLarge) {
        // Level records of 4 bytes: the level in the low nibble, then its bits.
        const std::size_t levels = tre + ReadU32(data + tre + 0x21);
        const std::size_t end = levels + ReadU32(data + tre + 0x25);
        for (std::size_t at = levels; at + 4 <= end; at += 4) {
            if ((bytes[at] & 0xF) == 0) {
                EXPECT_EQ(bytes[at + 1], 24);
                bytes[at + 1] = 10;
            }
        }
    } else {
        const TreFile parsed(data + tre, bytes.size() - tre);
        EXPECT_EQ(parsed.GetSubdivisionCount(0), 1u);
        const std::size_t at = static_cast<std::size_t>(parsed.GetSubdivision(0, 0) - data);
        const auto latitude = static_cast<std::uint32_t>(std::lround(100.0 / 360.0 * (1 << 24)));
        for (std::size_t i = 0; i < 3; ++i)
            bytes[at + 7 + i] = static_cast<char>(latitude >> (8 * i));
    }
    return bytes;
}

} // namespace kvtest::search
