#include "fit/codec/FitBaseType.h"

#include <bit>

namespace fit {

namespace {

constexpr std::uint8_t kSizes[NumBaseTypes] = {1, 1, 1, 2, 2, 4, 4, 1, 4, 8, 1, 2, 4, 1, 8, 8, 8};

// Eight bytes per row, of which the first BaseTypeSize count.
constexpr std::uint8_t kInvalid[NumBaseTypes][8] = {
    {0xFF},                                           // enum
    {0x7F},                                           // sint8
    {0xFF},                                           // uint8
    {0xFF, 0x7F},                                     // sint16
    {0xFF, 0xFF},                                     // uint16
    {0xFF, 0xFF, 0xFF, 0x7F},                         // sint32
    {0xFF, 0xFF, 0xFF, 0xFF},                         // uint32
    {0x00},                                           // string
    {0xFF, 0xFF, 0xFF, 0xFF},                         // float32
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // float64
    {0x00},                                           // uint8z
    {0x00, 0x00},                                     // uint16z
    {0x00, 0x00, 0x00, 0x00},                         // uint32z
    {0xFF},                                           // byte
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, // sint64
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // uint64
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // uint64z
};

} // namespace

std::uint8_t BaseTypeSize(std::uint8_t type)
{
    const std::size_t index = type & BaseTypeNumMask;
    return index < NumBaseTypes ? kSizes[index] : 0;
}

const std::uint8_t* BaseTypeInvalidBytes(std::uint8_t type)
{
    const std::size_t index = type & BaseTypeNumMask;
    return index < NumBaseTypes ? kInvalid[index] : nullptr;
}

double Float64Invalid()
{
    return std::bit_cast<double>(~std::uint64_t{0});
}

float Float32Invalid()
{
    return std::bit_cast<float>(~std::uint32_t{0});
}

bool IsFloat64Invalid(double value)
{
    return std::bit_cast<std::uint64_t>(value) == ~std::uint64_t{0};
}

bool IsFloat32Invalid(float value)
{
    return std::bit_cast<std::uint32_t>(value) == ~std::uint32_t{0};
}

} // namespace fit
