#pragma once

#include <cstdint>
#include <vector>

class GarminSubImage;

// The map records ('L', type 0x4C) of a tile's MPS subfile. The walk ends at
// the first record whose length reaches the end of the subfile.
class MpsRecordList {
public:
    explicit MpsRecordList(const GarminSubImage& tile);
    // False when the tile has no MPS subfile.
    bool GetMapNumbers(std::vector<std::uint32_t>& numbers) const;

private:
    bool hasMps_ = false;
    std::vector<std::uint32_t> numbers_;
};
