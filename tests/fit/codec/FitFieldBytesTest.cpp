/*
 * Runs the byte container through copy, move, insert, erase and resize, and compares it after each
 * step with a std::vector holding the expected bytes. The sizes are chosen around InlineSize, so
 * that both the inline and the heap storage are used.
 */
#include "fit/codec/FitFieldBytes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const fit::FieldBytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Yields 1, 2, 3 and so on. Up to n = 255 the values are distinct and never zero, so a lost,
// shifted or zero-filled byte shows up.
std::vector<std::uint8_t> Counting(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

// Sizes on both sides of the inline room: copies and moves keep the bytes
// and leave the source usable.
TEST(FitFieldBytes, CopiesAndMovesInlineAndOnTheHeap)
{
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, fit::FieldBytes::InlineSize,
                          fit::FieldBytes::InlineSize + 1, std::size_t{255}}) {
        SCOPED_TRACE(n);
        const std::vector<std::uint8_t> expected = Counting(n);
        fit::FieldBytes original;
        original.assign(expected.data(), expected.data() + n);
        fit::FieldBytes copy = original;
        EXPECT_EQ(Bytes(copy), expected);
        fit::FieldBytes assigned;
        // The target already holds a byte, so the assignment has to replace and not append.
        assigned.push_back(9);
        assigned = original;
        EXPECT_EQ(Bytes(assigned), expected);
        fit::FieldBytes moved = std::move(copy);
        EXPECT_EQ(Bytes(moved), expected);
        EXPECT_TRUE(copy.empty());
        copy.push_back(7);  // a moved-from value takes bytes again
        EXPECT_EQ(Bytes(copy), std::vector<std::uint8_t>{7});
        fit::FieldBytes target;
        // 40 bytes are more than the inline room, so the move has to replace a target that is
        // already on the heap.
        target.resize(40, 0xAA);
        target = std::move(moved);
        EXPECT_EQ(Bytes(target), expected);
        EXPECT_EQ(Bytes(original), expected);
    }
}

TEST(FitFieldBytes, InsertsAndErasesAcrossTheInlineRoom)
{
    fit::FieldBytes bytes;
    const std::vector<std::uint8_t> start = Counting(20);
    bytes.assign(start.data(), start.data() + start.size());
    bytes.insert(bytes.begin() + 5, 10, 0);  // grows onto the heap
    std::vector<std::uint8_t> expected = start;
    expected.insert(expected.begin() + 5, 10, 0);
    EXPECT_EQ(Bytes(bytes), expected);
    // Removes 3, 4, 5 and seven of the ten zeros. What stays is 1, 2, three zeros and 6 to 20, 20
    // bytes again; the resize then adds ten bytes of 0xFF.
    bytes.erase(bytes.begin() + 2, bytes.begin() + 12);
    expected.erase(expected.begin() + 2, expected.begin() + 12);
    EXPECT_EQ(Bytes(bytes), expected);
    bytes.resize(30, 0xFF);
    expected.resize(30, 0xFF);
    EXPECT_EQ(Bytes(bytes), expected);
}

} // namespace
