#pragma once

#include "app/docapi/ElevationSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FileFindData;

// One SRTM height file. The scan remembers its path and size only; the
// file is read into memory at its first query (its descriptor closed right
// after), so a folder of thousands of tiles never holds thousands of open
// files, and a file cut short or rewritten meanwhile is a failed read rather
// than a fault in a mapping. Moved by Swap, never copied.
class SrtmTileFile {
public:
    SrtmTileFile() = default;
    SrtmTileFile(const SrtmTileFile&) = delete;
    SrtmTileFile& operator=(const SrtmTileFile&) = delete;
    SrtmTileFile(SrtmTileFile&& other) noexcept { Swap(other); }
    SrtmTileFile& operator=(SrtmTileFile&& other) noexcept
    {
        SrtmTileFile(std::move(other)).Swap(*this);
        return *this;
    }
    ~SrtmTileFile() { Close(); }

    // Remembers the file (UTF-8 path) after checking that it is a readable
    // regular file of expectedSize bytes (any size when 0). False (with errno
    // as the failing call set it) otherwise; the record is then closed.
    bool Open(const std::string& path, std::uint64_t expectedSize);
    // The file's bytes, read on the first call; null (with errno) when the
    // file cannot be read or no longer has the size the scan saw.
    const std::uint8_t* Load();
    // Lets go of the bytes read; the next Load reads the file again.
    void Release();
    // Releases and forgets the file.
    void Close();
    void Swap(SrtmTileFile& other) noexcept;

    std::uint64_t GetSize() const { return m_size; }
    bool IsLoaded() const { return m_bytes != nullptr; }
    // When the tile was used last, on its owner's count of lookups.
    std::uint64_t GetLastUse() const { return m_lastUse; }
    void SetLastUse(std::uint64_t use) { m_lastUse = use; }

private:
    std::string m_path;
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::uint64_t m_size = 0;
    std::uint64_t m_lastUse = 0;
};

// Elevations from a folder of SRTM height files ("N47E008.hgt": N × N
// big-endian 16-bit samples in metres, row 0 at the northern edge, -32768
// void), interpolated bilinearly between the four samples around a position.
class SrtmLocal : public GeoElevServer {
public:
    SrtmLocal(const std::wstring& folder, std::uint64_t samplesPerRow);
    ~SrtmLocal() override;

    bool IsOffline() const override { return true; }
    bool GetElevation(double& elevation, double latitude, double longitude) override;
    bool IsAvailable() override { return !m_tiles.empty(); }
    // True where a height file of the folder holds the position.
    bool Covers(double latitude, double longitude) override;

    const std::wstring& GetFolder() const { return m_folder; }
    std::size_t GetTileCount() const { return m_tiles.size(); }

    // The tile key of a south-west corner in whole degrees.
    static std::uint32_t MakeKey(std::int16_t latitude, std::int16_t longitude)
    {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(latitude)) << 16
               | static_cast<std::uint16_t>(longitude);
    }
    bool HasTile(int latitude, int longitude) const { return m_tiles.count(MakeKey(static_cast<std::int16_t>(latitude), static_cast<std::int16_t>(longitude))) != 0; }

    // Bilinear elevation within one tile's samples (view: N × N × 2 bytes),
    // fy and fx the position's fractions north and east of the south-west
    // corner. False outside the sample grid or when one of the four samples
    // around the position is void.
    static bool InterpolateTile(double& elevation, const std::uint8_t* view, std::uint64_t samplesPerRow, double fy,
                                double fx);

protected:
    // The key of the tile that holds the position; false for a position
    // that no key can name.
    static bool TileKey(double latitude, double longitude, std::uint32_t& key);
    // The key of a south-west corner in whole degrees; false beyond the keys.
    static bool CornerKey(double south, double west, std::uint32_t& key);
    void ScanFolder(const std::wstring& folder);
    void AddTileFile(const std::wstring& folder, const FileFindData& file);
    bool LookupElevation(double& elevation, double latitude, double longitude);
    void Clear();

private:
    // The bytes of tiles kept read at most (at least one tile): tiles used
    // least recently are let go beyond it.
    static constexpr std::uint64_t LoadedBudget = std::uint64_t{128} << 20;

    std::uint64_t m_samplesPerRow;
    std::uint64_t m_fileSize;
    std::wstring m_folder;
    std::unordered_map<std::uint32_t, SrtmTileFile> m_tiles;
    // Keys of the tiles read, and the count of lookups.
    std::vector<std::uint32_t> m_loaded;
    std::uint64_t m_lookups = 0;
    // The tile of the last lookup and its key (null for none).
    SrtmTileFile* m_lastTile = nullptr;
    std::uint32_t m_lastKey = 0;
};

// One arc-second height files (3601 × 3601).
class Srtm1Local : public SrtmLocal {
public:
    explicit Srtm1Local(const std::wstring& folder) : SrtmLocal(folder, 3601) {}
    const wchar_t* GetDisplayName() const override { return L"SRTM1 offline data"; }
    double GetGridSpacing() const override { return 1.0 / 3600.0; }
};

// Three arc-second height files (1201 × 1201).
class Srtm3Local : public SrtmLocal {
public:
    explicit Srtm3Local(const std::wstring& folder) : SrtmLocal(folder, 1201) {}
    const wchar_t* GetDisplayName() const override { return L"SRTM3 offline data"; }
    double GetGridSpacing() const override { return 1.0 / 1200.0; }
};
