#pragma once

// The section table of an MDR subfile held in bytes.

#include "garmin/img/GarminSubImage.h"
#include "garmintools/search/MdrSectionTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace kvtest::search {

struct Table {
    std::vector<std::uint8_t> bytes;
    GarminSubImage tile{0};
    MdrSectionTable table;
    explicit Table(std::vector<std::uint8_t> b) : bytes(std::move(b))
    {
        EXPECT_TRUE(tile.Attach(GarminMdr, bytes.data(), bytes.size()));
        EXPECT_TRUE(table.Read(tile));
    }
};

} // namespace kvtest::search
