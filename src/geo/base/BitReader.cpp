/*
 * Hands out bits in two orders from one shared position: the current byte, its unread bits and the
 * bits left in the buffer. A multi-bit read checks the total first, then empties whole bytes until
 * the rest fits in the current one. Whatever consumes bits lowers bitsLeft_ by the same number and
 * moves on as soon as a byte is used up, so bitsInByte_ stays within 1..8. After the last bit
 * byteIndex_ stands one past the buffer, which is why bitsLeft_ is tested before data_ is touched.
 */
#include "geo/base/BitReader.h"

namespace {

constexpr std::uint8_t Mask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};

} // namespace

bool BitReader::ReadBitsMsb(std::uint64_t& value, unsigned n)
{
    value = 0;
    if (n > 64 || bitsLeft_ < n)
        return false;
    // In this order the unread bits of the current byte are its lowest ones.
    while (n > bitsInByte_) {
        const unsigned take = bitsInByte_;
        // With 3 bits unread and n = 10, the 3 land in bits 9..7 of value and 7 bits are still to
        // come.
        value |= static_cast<std::uint64_t>(data_[byteIndex_] & Mask[take]) << (n - take);
        n -= take;
        bitsLeft_ -= take;
        NextByte();
    }
    // Only a request for 0 bits arrives here with n at 0; at the end of the data the byte read
    // below would lie outside the buffer.
    if (n == 0)
        return true;
    value |= static_cast<std::uint64_t>((data_[byteIndex_] & Mask[bitsInByte_]) >> (bitsInByte_ - n));
    bitsLeft_ -= n;
    bitsInByte_ = static_cast<std::uint8_t>(bitsInByte_ - n);
    if (bitsInByte_ == 0)
        NextByte();
    return true;
}

bool BitReader::ReadBitsMsb8(std::uint8_t& value, unsigned n)
{
    std::uint64_t v = 0;
    // The width is tested first, so that a request for more than 8 bits fails before any are
    // consumed.
    if (n > 8 || !ReadBitsMsb(v, n))
        return false;
    value = static_cast<std::uint8_t>(v);
    return true;
}

unsigned BitReader::ReadBitMsb()
{
    if (bitsLeft_ == 0)
        return 0;
    const unsigned bit = PeekBitMsb();
    --bitsLeft_;
    if (bitsInByte_ == 1)
        NextByte();
    else
        --bitsInByte_;
    return bit;
}

unsigned BitReader::PeekBitMsb() const
{
    if (bitsLeft_ == 0)
        return 0;
    return (data_[byteIndex_] >> (bitsInByte_ - 1)) & 1u;
}

bool BitReader::ReadBitsLsb(std::uint64_t& value, unsigned n)
{
    value = 0;
    if (n > 64 || bitsLeft_ < n)
        return false;
    // In this order the unread bits of the current byte are its highest ones.
    unsigned shift = 0;
    while (n > bitsInByte_) {
        const unsigned take = bitsInByte_;
        value |= static_cast<std::uint64_t>(data_[byteIndex_] >> (8 - take)) << shift;
        shift += take;
        n -= take;
        bitsLeft_ -= take;
        NextByte();
    }
    if (n == 0)
        return true;
    // With 5 bits unread and n = 2, the shift by 3 drops the bits already read and the mask 3
    // keeps the next two.
    const unsigned bits = (data_[byteIndex_] >> (8 - bitsInByte_)) & ((1u << n) - 1u);
    value |= static_cast<std::uint64_t>(bits) << shift;
    bitsLeft_ -= n;
    bitsInByte_ = static_cast<std::uint8_t>(bitsInByte_ - n);
    if (bitsInByte_ == 0)
        NextByte();
    return true;
}

bool BitReader::ReadBitsLsb8(std::uint8_t& value, unsigned n)
{
    std::uint64_t v = 0;
    if (n > 8 || !ReadBitsLsb(v, n))
        return false;
    value = static_cast<std::uint8_t>(v);
    return true;
}

unsigned BitReader::ReadBitLsb()
{
    if (bitsLeft_ == 0)
        return 0;
    const unsigned bit = PeekBitLsb();
    --bitsLeft_;
    if (bitsInByte_ == 1)
        NextByte();
    else
        --bitsInByte_;
    return bit;
}

unsigned BitReader::PeekBitLsb() const
{
    if (bitsLeft_ == 0)
        return 0;
    return (data_[byteIndex_] >> (8 - bitsInByte_)) & 1u;
}

void BitReader::AlignToByte()
{
    if (bitsLeft_ == 0 || bitsInByte_ == 8)
        return;
    bitsLeft_ -= bitsInByte_;
    NextByte();
}

bool BitReader::SeekBack(std::uint64_t n)
{
    const std::uint64_t consumed = byteLength_ * 8 - bitsLeft_;
    if (consumed < n)
        return false;
    // After 20 bits, going back 7 gives c = 13: byte 1 with 3 bits unread. On a byte border c % 8
    // is 0 and all 8 are unread.
    const std::uint64_t c = consumed - n;
    byteIndex_ = c / 8;
    bitsInByte_ = static_cast<std::uint8_t>(8 - c % 8);
    bitsLeft_ += n;
    return true;
}
