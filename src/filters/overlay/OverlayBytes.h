#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Little-endian fields off the front of a byte range. Every read checks the
// bytes left first: a length or count read from the file can never make a
// read run past the end or ask for more memory than the file has bytes.
class OverlayByteReader {
public:
    OverlayByteReader(const char* begin, const char* end) : p_(begin), end_(end) {}
    explicit OverlayByteReader(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
    bool AtEnd() const { return p_ == end_; }
    const char* Position() const { return p_; }

    bool U16(std::uint16_t& value)
    {
        if (Left() < 2)
            return false;
        value = static_cast<std::uint16_t>(Byte(0) | (Byte(1) << 8));
        p_ += 2;
        return true;
    }
    bool U32(std::uint32_t& value)
    {
        if (Left() < 4)
            return false;
        value = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (static_cast<std::uint32_t>(Byte(3)) << 24);
        p_ += 4;
        return true;
    }
    bool Double(double& value)
    {
        if (Left() < 8)
            return false;
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | Byte(static_cast<std::size_t>(i));
        std::memcpy(&value, &bits, sizeof value);
        p_ += 8;
        return true;
    }
    // The next n bytes as a view into the range.
    bool Bytes(std::size_t n, std::string_view& bytes)
    {
        if (Left() < n)
            return false;
        bytes = std::string_view(p_, n);
        p_ += n;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (Left() < n)
            return false;
        p_ += n;
        return true;
    }

private:
    std::uint32_t Byte(std::size_t i) const { return static_cast<unsigned char>(p_[i]); }

    const char* p_;
    const char* end_;
};

// Little-endian fields appended to a byte string.
class OverlayByteWriter {
public:
    explicit OverlayByteWriter(std::string& out) : out_(out) {}

    void U16(std::uint16_t value)
    {
        out_.push_back(static_cast<char>(value & 0xFF));
        out_.push_back(static_cast<char>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void Double(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    }
    void Bytes(std::string_view bytes) { out_.append(bytes); }
    void Zeros(std::size_t n) { out_.append(n, '\0'); }
    // A text in a field of the size, cut or padded with NUL bytes.
    void Field(std::string_view text, std::size_t size)
    {
        const std::size_t used = text.size() < size ? text.size() : size;
        out_.append(text.substr(0, used));
        out_.append(size - used, '\0');
    }
    // Overwrites a u32 written before at the offset.
    void PatchU32(std::size_t offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out_[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    std::size_t Size() const { return out_.size(); }

private:
    std::string& out_;
};
