#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The MD5 message digest (RFC 1321), fed in pieces.
class Md5 {
public:
    Md5();
    void Update(const void* data, std::size_t size);
    // The 16 digest bytes; the object is spent afterwards.
    std::array<std::uint8_t, 16> Final();
    // The digest as 32 lower-case hexadecimal digits.
    std::string FinalHex();

private:
    void Block(const std::uint8_t* block);

    std::uint32_t state_[4];
    std::uint64_t length_ = 0;
    std::uint8_t buffer_[64];
    std::size_t used_ = 0;
};
