/*
 * Makes and tests the float invalid values by bit pattern, so a NaN with any other bits is not
 * taken for invalid.
 */
#include "fit/codec/FitBaseType.h"

#include <bit>

namespace fit {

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
