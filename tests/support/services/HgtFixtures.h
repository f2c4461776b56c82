#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// SRTM height files for the elevation tests: N × N big-endian 16-bit samples,
// row 0 at the northern edge.
namespace kvtest {

// The test plane in sample steps: rising one metre a row northwards and two
// a column eastwards from 100 m at the south-west corner, so that bilinear
// interpolation reproduces it exactly: z = 100 + M fy + 2 M fx (M = N - 1).
inline int PlaneSample(int samplesPerRow, int row, int column)
{
    return 100 + (samplesPerRow - 1 - row) + 2 * column;
}

inline double PlaneElevation(int samplesPerRow, double fy, double fx)
{
    const double m = samplesPerRow - 1;
    return 100.0 + m * fy + 2.0 * m * fx;
}

// Writes a height file whose sample (row, column) is sample(row, column).
inline bool WriteHgt(const std::string& path, int samplesPerRow, const std::function<int(int, int)>& sample)
{
    std::vector<char> bytes(static_cast<std::size_t>(samplesPerRow) * samplesPerRow * 2);
    std::size_t at = 0;
    for (int row = 0; row < samplesPerRow; ++row) {
        for (int column = 0; column < samplesPerRow; ++column) {
            const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(row, column)));
            bytes[at++] = static_cast<char>(value >> 8);
            bytes[at++] = static_cast<char>(value & 0xFF);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool WritePlaneHgt(const std::string& path, int samplesPerRow)
{
    return WriteHgt(path, samplesPerRow, [samplesPerRow](int row, int column) {
        return PlaneSample(samplesPerRow, row, column);
    });
}

} // namespace kvtest
