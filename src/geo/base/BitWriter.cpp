/*
 * Cuts each field at byte borders, highest bits first, and ORs the pieces into the buffer through
 * Put.
 */
#include "geo/base/BitWriter.h"

#include <cstring>

namespace {

constexpr std::uint8_t Mask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

} // namespace

BitWriter::BitWriter(std::uint8_t* buffer, std::uint64_t capacity) : buffer_(buffer), capacity_(capacity)
{
    if (buffer_ && capacity_ > 0)
        std::memset(buffer_, 0, static_cast<std::size_t>(capacity_));
}

bool BitWriter::WriteBits(std::uint64_t value, unsigned n)
{
    // The limit keeps the shift in the loop at 63 or less.
    if (n > 64)
        n = 64;
    while (n > freeBits_) {
        const unsigned take = freeBits_;
        Put(static_cast<std::uint8_t>((value >> (n - take)) & Mask[take]));
        n -= take;
        ++byteIndex_;
        freeBits_ = 8;
    }
    if (n == 0)
        return true;
    // With 5 bits free and n = 2, value moves up by 3; the mask 0x1F keeps its higher bits off
    // those already written.
    Put(static_cast<std::uint8_t>((value << (freeBits_ - n)) & Mask[freeBits_]));
    freeBits_ = static_cast<std::uint8_t>(freeBits_ - n);
    if (freeBits_ == 0) {
        ++byteIndex_;
        freeBits_ = 8;
    }
    return true;
}

void BitWriter::AlignToByte()
{
    if (freeBits_ != 8) {
        ++byteIndex_;
        freeBits_ = 8;
    }
}
