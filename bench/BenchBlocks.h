#pragma once

// Blocks of memory for the benchmarks of the prefault thread: each of its
// own pages, on huge pages where the system grants them, as the program's
// large blocks are.
#include "platform/memory/AnonymousPages.h"

#include <cstddef>
#include <vector>

// count blocks of bytes each; none when the system refuses one.
inline std::vector<AnonymousPages> MakeBenchBlocks(std::size_t count, std::size_t bytes)
{
    std::vector<AnonymousPages> blocks;
    for (std::size_t i = 0; i < count; ++i) {
        AnonymousPages block(bytes);
        if (block.Empty())
            return {};
        blocks.push_back(std::move(block));
    }
    return blocks;
}
