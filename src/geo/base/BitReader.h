#pragma once

#include <cstdint>

// Reads bit fields of up to 64 bits from a byte buffer it does not own, in
// one of two orders: most significant bit first (label texts, raster codes)
// or least significant bit first (coordinate and house-number streams). One
// stream is read in one order only. Nothing is read outside the buffer; a
// read that asks for more bits than are left fails and consumes nothing.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::uint64_t byteLength)
        : data_(data), byteLength_(byteLength), bitsLeft_(byteLength * 8)
    {
    }

    std::uint64_t GetBitsLeft() const { return bitsLeft_; }
    std::uint64_t GetByteIndex() const { return byteIndex_; }

    // Most significant bit first: the first bit read is the highest of value.
    bool ReadBitsMsb(std::uint64_t& value, unsigned n);
    // The low 8 bits of a read of n <= 8 bits; value is unchanged on failure.
    bool ReadBitsMsb8(std::uint8_t& value, unsigned n);
    // The next bit, 0 when none is left.
    unsigned ReadBitMsb();
    unsigned PeekBitMsb() const;

    // Least significant bit first: the first bit read is the lowest of value.
    bool ReadBitsLsb(std::uint64_t& value, unsigned n);
    bool ReadBitsLsb8(std::uint8_t& value, unsigned n);
    unsigned ReadBitLsb();
    unsigned PeekBitLsb() const;

    // Skips the unread rest of a partly read byte.
    void AlignToByte();
    // Moves back by n bits; false (and no move) when fewer were read.
    bool SeekBack(std::uint64_t n);

private:
    void NextByte()
    {
        ++byteIndex_;
        bitsInByte_ = 8;
    }

    const std::uint8_t* data_;
    std::uint64_t byteLength_;
    std::uint64_t bitsLeft_;
    std::uint64_t byteIndex_ = 0;
    std::uint8_t bitsInByte_ = 8;  // unread bits of the current byte, 1..8
};
