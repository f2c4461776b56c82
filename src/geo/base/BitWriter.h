#pragma once

#include <cstdint>

// Writes bit fields of up to 64 bits, most significant bit first, into a
// byte buffer it does not own. Bytes beyond the capacity are dropped while the
// position still advances, so a writer without a buffer measures the length
// of an encoding.
class BitWriter {
public:
    // Fills the buffer with zero bytes: bits are ORed in.
    BitWriter(std::uint8_t* buffer, std::uint64_t capacity);

    bool WriteBits(std::uint64_t value, unsigned n);
    // Closes a partly written byte.
    void AlignToByte();
    // Bytes written so far, a partly written one included.
    std::uint64_t GetByteCount() const { return byteIndex_ + (freeBits_ != 8 ? 1 : 0); }

private:
    void Put(std::uint8_t bits)
    {
        if (buffer_ && byteIndex_ < capacity_)
            buffer_[byteIndex_] = static_cast<std::uint8_t>(buffer_[byteIndex_] | bits);
    }

    std::uint8_t* buffer_;
    std::uint64_t capacity_;
    std::uint64_t byteIndex_ = 0;
    std::uint8_t freeBits_ = 8;  // bits of the current byte not yet written, 1..8
};
