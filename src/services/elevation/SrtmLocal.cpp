/*
 * Answers elevation queries from a folder of height files on disk. The scan records each file
 * whose name and size fit, without reading it, under a key made of its south-west corner. A query
 * rounds the position down to that corner, reads the tile if it is not in memory, and interpolates
 * between four samples. Tiles in memory share one budget, and those used least recently leave
 * first. Lookups change the tile map's records, the list of loaded keys and the last-tile pointer
 * without a lock, so calls on one object must not overlap.
 */
#include "services/elevation/SrtmLocal.h"

#include "geo/base/FolderWalk.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int VoidSample = -32768;

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Reads one big-endian sample. With 1201 samples a row, row 1, column 2 starts at byte 2 * (1201 +
// 2) = 2406. The step through 16 bits restores the sign: bytes FF FE are 65534 unsigned and become
// -2.
int Sample(const std::uint8_t* view, std::uint64_t samplesPerRow, std::uint64_t row, std::uint64_t column)
{
    const std::uint8_t* p = view + 2 * (row * samplesPerRow + column);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

} // namespace

bool SrtmTileFile::Open(const std::string& path, std::uint64_t expectedSize)
{
    Close();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        // stat has succeeded here and set no cause, so one is given by hand.
        errno = EINVAL;
        return false;
    }
    if (access(path.c_str(), R_OK) != 0)
        return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (expectedSize != 0 && size != expectedSize) {
        errno = EINVAL;
        return false;
    }
    m_path = path;
    m_size = size;
    return true;
}

const std::uint8_t* SrtmTileFile::Load()
{
    if (m_bytes != nullptr)
        return m_bytes.get();
    if (m_path.empty() || m_size == 0) {
        errno = EBADF;
        return nullptr;
    }
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // The file may have changed since the scan: read only what the scan saw,
    // and only when it is still all there.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != m_size) {
        // close may change errno, so the cause is saved before it.
        const int error = errno;
        ::close(fd);
        errno = error == 0 ? EINVAL : error;
        return nullptr;
    }
    // A failed allocation becomes ENOMEM, an ordinary failed read for the caller, and not an
    // exception.
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[m_size]);
    std::uint64_t done = 0;
    int error = bytes ? 0 : ENOMEM;
    while (error == 0 && done < m_size) {
        // pread may deliver less than was asked; the loop goes on at the offset reached, and a
        // call interrupted by a signal is simply repeated.
        const ssize_t n = ::pread(fd, bytes.get() + done, static_cast<std::size_t>(m_size - done), static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO; // cut short since the check
        else
            done += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    if (error != 0) {
        errno = error;
        return nullptr;
    }
    // Set only after the last byte is in, so IsLoaded is never true for a tile read in part.
    m_bytes = std::move(bytes);
    return m_bytes.get();
}

void SrtmTileFile::Release()
{
    m_bytes.reset();
}

void SrtmTileFile::Close()
{
    Release();
    m_path.clear();
    m_size = 0;
}

// Move construction and move assignment both rest on this, so a new member must be swapped here
// too or it is lost when a tile moves into the map.
void SrtmTileFile::Swap(SrtmTileFile& other) noexcept
{
    m_path.swap(other.m_path);
    m_bytes.swap(other.m_bytes);
    std::swap(m_size, other.m_size);
    std::swap(m_lastUse, other.m_lastUse);
}

// Two bytes a sample: 1201 samples a row make files of 2884802 bytes, 3601 make 25934402.
SrtmLocal::SrtmLocal(const std::wstring& folder, std::uint64_t samplesPerRow)
    : m_samplesPerRow(samplesPerRow), m_fileSize(samplesPerRow * samplesPerRow * 2)
{
    ScanFolder(folder);
}

SrtmLocal::~SrtmLocal()
{
    Clear();
}

void SrtmLocal::Clear()
{
    // This points into m_tiles and would dangle once the map is emptied.
    m_lastTile = nullptr;
    m_tiles.clear();
    m_loaded.clear();
    m_lookups = 0;
    m_folder.clear();
}

void SrtmLocal::ScanFolder(const std::wstring& folder)
{
    Clear();
    if (folder.empty())
        return;
    std::wstring stored = folder;
    // Stops at one character so that the root "/" survives, while "/data/srtm//" becomes
    // "/data/srtm".
    while (stored.size() > 1 && (stored.back() == L'/' || stored.back() == L'\\'))
        stored.pop_back();
    m_folder = stored;
    EnumerateFiles(
        [this](const std::wstring& walked, const FileFindData& file) {
            AddTileFile(walked, file);
            return true;
        },
        m_folder, false);
}

void SrtmLocal::AddTileFile(const std::wstring& folder, const FileFindData& file)
{
    const std::wstring& name = file.name;
    // Seven characters for the corner and four for the extension, as in "N47E008.hgt".
    if (name.size() != 11)
        return;
    const std::wstring extension = name.substr(7);
    if (extension.size() != 4 || extension[0] != L'.' || (extension[1] | 0x20) != L'h' || (extension[2] | 0x20) != L'g'
        || (extension[3] | 0x20) != L't')
        return;
    const wchar_t ns = name[0];
    const wchar_t ew = name[3];
    if (ns != L'N' && ns != L'n' && ns != L'S' && ns != L's')
        return;
    if (ew != L'E' && ew != L'e' && ew != L'W' && ew != L'w')
        return;
    if (!IsDigit(name[1]) || !IsDigit(name[2]) || !IsDigit(name[4]) || !IsDigit(name[5]) || !IsDigit(name[6]))
        return;
    // The size tells the resolutions apart: in a folder that mixes both, each source takes only
    // the files of its own grid.
    if (file.size != m_fileSize)
        return;
    // The name gives the south-west corner: "S05W070.hgt" becomes -5 and -70. Two and three digits
    // stay far inside 16 bits, so the casts for the key lose nothing.
    int latitude = (name[1] - L'0') * 10 + (name[2] - L'0');
    int longitude = (name[4] - L'0') * 100 + (name[5] - L'0') * 10 + (name[6] - L'0');
    if (ns == L'S' || ns == L's')
        latitude = -latitude;
    if (ew == L'W' || ew == L'w')
        longitude = -longitude;
    std::wstring path = folder;
    if (path.empty() || path.back() != L'/')
        path += L'/';
    path += name;
    SrtmTileFile tile;
    if (!tile.Open(WideToPath(path), m_fileSize))
        return;
    // A later file of the same key takes the place of the earlier one.
    m_tiles[MakeKey(static_cast<std::int16_t>(latitude), static_cast<std::int16_t>(longitude))] = std::move(tile);
}

bool SrtmLocal::GetElevation(double& elevation, double latitude, double longitude)
{
    if (m_tiles.empty())
        return false;
    return LookupElevation(elevation, latitude, longitude);
}

bool SrtmLocal::TileKey(double latitude, double longitude, std::uint32_t& key)
{
    // A position that is not finite has no tile.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    // Rounds down rather than towards zero: latitude -4.3 lies in the tile whose corner is -5,
    // where a plain cast would give -4.
    return CornerKey(std::floor(latitude), std::floor(longitude), key);
}

bool SrtmLocal::CornerKey(double south, double west, std::uint32_t& key)
{
    // A corner far outside any 16-bit key has no tile.
    if (south < -32768.0 || south > 32767.0 || west < -32768.0 || west > 32767.0)
        return false;
    // The range was tested first because converting a double that does not fit the integer type is
    // undefined. Corner 47, 8 gives 47 * 65536 + 8 = 3080200.
    key = MakeKey(static_cast<std::int16_t>(south), static_cast<std::int16_t>(west));
    return true;
}

bool SrtmLocal::Covers(double latitude, double longitude)
{
    std::uint32_t key = 0;
    return TileKey(latitude, longitude, key) && m_tiles.count(key) != 0;
}

bool SrtmLocal::LookupElevation(double& elevation, double latitude, double longitude)
{
    // NaN would pass the range test in CornerKey, since each of its comparisons is false for NaN,
    // so it has to be stopped here.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    const double south = std::floor(latitude);
    const double west = std::floor(longitude);
    std::uint32_t key = 0;
    if (!CornerKey(south, west, key))
        return false;
    // A run of lookups mostly stays within one tile: the last one found is
    // asked first, while it is still read.
    SrtmTileFile* tile = m_lastTile;
    // The loaded test matters even for the same key: if tiles were released to make room and the
    // new one then failed to load, m_lastTile may still point to a released tile.
    if (tile == nullptr || key != m_lastKey || !tile->IsLoaded()) {
        // Uses find and not the index operator, which would add an empty record for a missing
        // tile.
        const auto found = m_tiles.find(key);
        if (found == m_tiles.end())
            return false;
        tile = &found->second;
        // The budget of 134217728 bytes holds 5 tiles of 3601 samples a row or 46 of 1201. Room is
        // made before the read, so the tile buffers stay within it.
        if (!tile->IsLoaded()) {
            // Tiles used least recently make room for this one.
            while (!m_loaded.empty() && (m_loaded.size() + 1) * m_fileSize > LoadedBudget) {
                // Keys in m_loaded all come from m_tiles, so the index operator adds nothing here.
                const auto oldest = std::min_element(m_loaded.begin(), m_loaded.end(), [this](std::uint32_t a, std::uint32_t b) {
                    return m_tiles[a].GetLastUse() < m_tiles[b].GetLastUse();
                });
                m_tiles[*oldest].Release();
                m_loaded.erase(oldest);
            }
            // A tile that fails to load is not entered in m_loaded but stays in the map, so the
            // next query for it tries again.
            if (tile->Load() == nullptr)
                return false;
            m_loaded.push_back(found->first);
        }
        m_lastKey = key;
        m_lastTile = tile;
    }
    // Counted on the quick path as well, or the tile in constant use would look like the oldest.
    tile->SetLastUse(++m_lookups);
    // The tile is in memory by now, so this only returns the bytes held and cannot be null.
    const std::uint8_t* view = tile->Load();
    return InterpolateTile(elevation, view, m_samplesPerRow, latitude - south, longitude - west);
}

bool SrtmLocal::InterpolateTile(double& elevation, const std::uint8_t* view, std::uint64_t samplesPerRow, double fy,
                                double fx)
{
    // Sizes and cells as signed numbers: their conversions to and from
    // floating point are single instructions, the unsigned ones are not.
    const auto m = static_cast<std::int64_t>(samplesPerRow - 1);
    // N samples span N - 1 intervals: 1201 samples give 1200, so a fraction of 0.50025 lies at
    // 600.3.
    const auto last = static_cast<double>(m);
    const double my = last * fy;
    const double mx = last * fx;
    // Within [0, m): the cell's floor is the whole part, below m.
    if (!(my >= 0.0) || !(mx >= 0.0) || !(my < last) || !(mx < last))
        return false;
    const auto r = static_cast<std::int64_t>(my);
    const auto c = static_cast<std::int64_t>(mx);
    // Rows count from the north but fy from the south, hence the flip: with m = 1200 and r = 600
    // the southern row is 600 and the northern 599. As r and c are below m, s is at least 1 and
    // column + 1 at most m, so the four reads stay inside the grid.
    const auto s = static_cast<std::uint64_t>(m - r);
    const auto column = static_cast<std::uint64_t>(c);
    const int s0 = Sample(view, samplesPerRow, s, column);
    const int s1 = Sample(view, samplesPerRow, s, column + 1);
    const int n0 = Sample(view, samplesPerRow, s - 1, column);
    const int n1 = Sample(view, samplesPerRow, s - 1, column + 1);
    // A void mixed in would wreck the result: three samples of 400 and one void at equal weights
    // would give -7892.
    if (s0 == VoidSample || s1 == VoidSample || n0 == VoidSample || n1 == VoidSample)
        return false;
    const double tx = mx - static_cast<double>(c);
    const double ty = my - static_cast<double>(r);
    const double southValue = s0 + (s1 - s0) * tx;
    const double northValue = n0 + (n1 - n0) * tx;
    // For southern samples 400 and 410, northern 420 and 430, tx 0.5 and ty 0.25, the rows give
    // 405 and 425, and the result is 410.
    elevation = southValue + (northValue - southValue) * ty;
    return true;
}
