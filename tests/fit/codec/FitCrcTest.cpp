/*
 * Checks the CRC-16 routines against known sums, against the property that a block plus its own
 * CRC sums to zero, and the block update against the byte-wise one.
 */
#include "fit/codec/FitCrc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The length comes from strlen, so the text ends at its first zero byte and "" is summed as zero
// bytes.
std::uint16_t crcOf(const char* text)
{
    return fit::FitCrc16(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

TEST(FitCrc, MatchesTheCrc16ArcCheckValues)
{
    EXPECT_EQ(crcOf("123456789"), 0xBB3D);
    EXPECT_EQ(crcOf("abc"), 0x9738);
    EXPECT_EQ(crcOf(""), 0x0000);
}

TEST(FitCrc, ABlockFollowedByItsCrcSumsToZero)
{
    std::vector<std::uint8_t> bytes = {0x0E, 0x10, 0x82, 0x08, 0x64, 0x00, 0x00, 0x00,
                                       '.', 'F', 'I', 'T'};
    const std::uint16_t crc = fit::FitCrc16(bytes.data(), bytes.size());
    // The low byte has to go first: swapped, the two bytes would not cancel the running CRC.
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    EXPECT_EQ(fit::FitCrc16(bytes.data(), bytes.size()), 0);
}

} // namespace

namespace {

// Eight or four bytes a step or one at a time, from any start: the same CRC.
TEST(FitCrc, BlocksSumLikeSingleBytes)
{
    // 37 = 4 × 8 + 4 + 1, so the longest block can use each step width.
    std::vector<std::uint8_t> bytes(37);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        for (std::uint16_t start : {std::uint16_t{0}, std::uint16_t{0xBEEF}}) {
            std::uint16_t single = start;
            for (std::size_t i = 0; i < length; ++i)
                single = fit::FitCrc16Update(single, bytes[i]);
            EXPECT_EQ(fit::FitCrc16Update(start, bytes.data(), length), single) << length;
        }
    }
}

} // namespace
