#pragma once

#include "services/http/GeoServerBase.h"
#include "services/tiles/TileClient.h"
#include "services/tiles/TileImage.h"

#include <cstdint>
#include <string>
#include <vector>

// Map tiles from a web tile server named by a URL template with "{{x}}",
// "{{y}}" and "{{z}}"; the 32 decoded tiles used last are kept.
class GeoMapTileServer : public GeoServerBase, public TileClient {
public:
    struct TileCacheEntry {
        TileImage image;
        int zoom = 0;
        int y = 0;
        int x = 0;
    };
    static constexpr std::size_t CacheCapacity = 32;

    explicit GeoMapTileServer(std::wstring urlTemplate);

    const wchar_t* GetName() const override { return m_template.c_str(); }

    // The tile, from the cache or the server; false when it cannot be had.
    bool GetTile(TileImage& image, int x, int y, int zoom) override;
    // The template with the numbers put in; false for a negative number.
    bool BuildTileUrl(int x, int y, int zoom, std::string& url) const;
    // The body of the URL; false when the transfer fails.
    bool DownloadBytes(const std::string& url, std::vector<std::uint8_t>& bytes);

private:
    std::wstring m_template;
    std::vector<TileCacheEntry> m_cache;
};
