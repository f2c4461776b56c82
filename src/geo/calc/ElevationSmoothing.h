#pragma once

// Numeric routines over a series of values measured along a way: x is the
// cumulative distance in metres (it must not decrease along the series), y an
// elevation, a heart rate or a power. Each column is read (and written) in
// place through a base address and a byte stride, so the routines work on the
// columns of a table of records as well as on a plain array. Values equal to
// the none marker never count as input.

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

// One column of doubles: base address and distance between entries in bytes.
// T is double (a writable column) or const double.
template <class T>
struct BasicSeriesColumn {
    static_assert(std::is_same_v<std::remove_const_t<T>, double>);
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;

    T* base = nullptr;
    std::ptrdiff_t stride = 0; // bytes

    BasicSeriesColumn() = default;
    BasicSeriesColumn(T* first, std::ptrdiff_t strideBytes) : base(first), stride(strideBytes) {}
    // A writable column reads as a constant one.
    template <class U, class = std::enable_if_t<std::is_const_v<T> && !std::is_const_v<U>>>
    BasicSeriesColumn(const BasicSeriesColumn<U>& other) : base(other.base), stride(other.stride)
    {
    }

    T& operator[](std::size_t i) const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(i) * stride);
    }
    // No base, or a zero stride for a series of two or more values.
    bool IsMissing(std::size_t count) const { return base == nullptr || (stride == 0 && count >= 2); }
};

using SeriesColumn = BasicSeriesColumn<double>;
using ConstSeriesColumn = BasicSeriesColumn<const double>;

inline SeriesColumn ColumnOf(std::vector<double>& values) { return {values.data(), sizeof(double)}; }
inline ConstSeriesColumn ColumnOf(const std::vector<double>& values) { return {values.data(), sizeof(double)}; }

enum class SmoothMode : int {
    Copy = 0,
    WeightedSamples = 3, // weighted seven samples within the radius
};

enum class AverageMode : int {
    Copy = 0,
    Resample = 2, // resample on an even grid, moving average, back to the rows
};

// Writes a smoothed copy of `in` to `out` (which may be the same column as
// `in` or `x`).
// WeightedSamples: every value that is not none becomes the weighted sum of its
// seven samples from SampleAround over the width 2·radius; none stays none.
// A radius that is not positive, and any other mode, copy. Linear in the
// number of values.
void SmoothSeries(SeriesColumn out, ConstSeriesColumn in, ConstSeriesColumn x, std::size_t count,
                  SmoothMode mode, double radius, double none);

// The seven samples around value j: positions evenly from x[j] − width/2 to
// x[j] + width/2, each interpolated linearly between the nearest valid values
// at or below and at or above it; beyond the first or last valid value that
// value; none when no value is valid.
void SampleAround(std::array<double, 7>& samples, ConstSeriesColumn in, ConstSeriesColumn x,
                  std::size_t count, std::size_t j, double width, double none);

// Averages the series over distance: the valid values (x strictly increasing)
// are resampled on an even grid along a cubic spline, each sample replaced by
// the mean over about 2·halfWidth, and a cubic spline through the averages
// gives the value at every row (none outside the valid range). Both splines
// are kept from overshooting (each piece runs monotonically between its
// knots), so every result lies within the range of the valid values, however
// close together or far apart the values lie. The grid step
// is the smallest x step of the values but at least halfWidth/10, and the grid
// may not grow beyond a bound proportional to the number of values.
// Returns false, leaving `out` as it was, for an unknown mode, missing
// columns, fewer than two usable values, a grid that would exceed its bound,
// or a failure of the spline library. Copy copies and returns true.
bool ResampleAndAverage(SeriesColumn out, ConstSeriesColumn in, ConstSeriesColumn x, std::size_t count,
                        AverageMode mode, double halfWidth, double none);

// Douglas–Peucker simplification of the profile (x, y), x and y taken as
// Cartesian coordinates each in its own unit. Values equal to *none are left
// out when none is given. Fewer than three values, or a negative tolerance,
// keep every value; two kept values that coincide give one. Missing columns
// give empty outputs.
void SimplifyProfile(ConstSeriesColumn x, ConstSeriesColumn y, std::size_t count, const double* none,
                     double tolerance, std::vector<double>& outX, std::vector<double>& outY);
