#pragma once

// What every fuzz target shares: the libFuzzer entry point, a reader that
// takes typed values off the front of an input, and a check that stops the
// run at once (libFuzzer keeps the input that stopped it as a crash).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A property the reader must keep for every input.
#define KV_FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);       \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (false)

namespace kvfuzz {

// Reads values off the front of the input; what lies past its end reads as zero bytes.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <class T>
    T Take()
    {
        T value{};
        const std::size_t count = sizeof(T) < m_size ? sizeof(T) : m_size;
        if (count > 0)
            std::memcpy(&value, m_data, count);
        m_data += count;
        m_size -= count;
        return value;
    }
    std::uint8_t Byte() { return Take<std::uint8_t>(); }
    // The bytes not taken yet.
    std::string_view Rest() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

} // namespace kvfuzz
