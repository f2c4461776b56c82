// The height-file source of relief_shading. Until the program's SRTM file
// sources are at hand this is a small stand-in: the whole file in memory,
// the four samples around a position interpolated bilinearly, as the SRTM
// sources answer. Replace the body of OpenReliefShadingSource by the
// program's SRTM3 source over the file's folder.
#include "ReliefShadingSource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class HgtFileStandIn : public GeoElevServer {
public:
    HgtFileStandIn(std::vector<std::int16_t> samples, int size, int latitude, int longitude)
        : m_samples(std::move(samples)), m_size(size), m_latitude(latitude), m_longitude(longitude)
    {
    }
    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"SRTM3 offline data"; }
    double GetGridSpacing() const override { return 1.0 / (m_size - 1); }
    bool IsAvailable() override { return true; }
    bool GetElevation(double& elevation, double latitude, double longitude) override
    {
        const double x = (longitude - m_longitude) * (m_size - 1);
        const double y = (m_latitude + 1 - latitude) * (m_size - 1);
        if (!(x >= 0.0 && y >= 0.0 && x <= m_size - 1 && y <= m_size - 1))
            return false;
        const int c = std::min(static_cast<int>(x), m_size - 2);
        const int r = std::min(static_cast<int>(y), m_size - 2);
        const double fx = x - c;
        const double fy = y - r;
        const std::int16_t* top = &m_samples[static_cast<std::size_t>(r) * m_size + c];
        const std::int16_t* bottom = top + m_size;
        if (top[0] == -32768 || top[1] == -32768 || bottom[0] == -32768 || bottom[1] == -32768)
            return false;
        elevation = (top[0] * (1 - fx) + top[1] * fx) * (1 - fy) + (bottom[0] * (1 - fx) + bottom[1] * fx) * fy;
        return true;
    }

private:
    std::vector<std::int16_t> m_samples;
    int m_size;
    int m_latitude;
    int m_longitude;
};

} // namespace

std::unique_ptr<GeoElevServer> OpenReliefShadingSource(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    char ns = 0;
    char ew = 0;
    int lat = 0;
    int lon = 0;
    if (name.size() < 11 || std::sscanf(name.c_str(), "%c%2d%c%3d", &ns, &lat, &ew, &lon) != 4) {
        std::fprintf(stderr, "relief_shading: %s is not named like N47E008.hgt\n", path.c_str());
        return nullptr;
    }
    if (ns == 'S' || ns == 's')
        lat = -lat;
    if (ew == 'W' || ew == 'w')
        lon = -lon;
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int size = static_cast<int>(std::lround(std::sqrt(bytes.size() / 2.0)));
    if (size < 2 || static_cast<std::size_t>(size) * size * 2 != bytes.size()) {
        std::fprintf(stderr, "relief_shading: %s is not a square height file\n", path.c_str());
        return nullptr;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto hi = static_cast<unsigned char>(bytes[2 * i]);
        const auto lo = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>((hi << 8) | lo);
    }
    return std::make_unique<HgtFileStandIn>(std::move(samples), size, lat, lon);
}
