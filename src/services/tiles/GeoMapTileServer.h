#pragma once

#include "services/http/GeoServerBase.h"
#include "services/tiles/TileClient.h"
#include "platform/decoderprotocol/TileProtocol.h"
#include "platform/decoderclient/TileWorker.h"
#include "services/tiles/TileImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Map tiles from a web tile server named by a URL template with "{{x}}",
// "{{y}}" and "{{z}}", decoded by a tile worker of the client's own
// (TileWorker), which lives as long as the client; the decoded tiles used
// last are kept, at most 32 and at most CacheBytes of them, each held once:
// the cache and its callers share it.
class GeoMapTileServer : public GeoServerBase, public TileClient {
public:
    struct TileCacheEntry {
        std::shared_ptr<const TileImage> image;
        int zoom = 0;
        int y = 0;
        int x = 0;
    };
    static constexpr std::size_t CacheCapacity = 32;
    // The bytes of the tiles kept: 160 MiB. With the most a tile being
    // decoded holds here (its body as it came, and its pixels as they are
    // read from the worker) the tiles of a server take at most 192 MiB of
    // this process, and the worker what its address space allows.
    static constexpr std::uint64_t CacheBytes = std::uint64_t{160} << 20;
    static_assert(MaxBinaryReplyBytes <= decoder::TileBodyBytes, "a tile body the worker's memory file cannot take");

    explicit GeoMapTileServer(std::wstring urlTemplate);

    const wchar_t* GetName() const override { return m_template.c_str(); }

    // The tile, from the cache or the server; false when it cannot be had.
    bool GetTile(std::shared_ptr<const TileImage>& tile, int x, int y, int zoom) override;
    const std::wstring& GetFailure() const override { return GeoServerBase::GetFailure(); }
    // The template with the numbers put in; false for a negative number.
    bool BuildTileUrl(int x, int y, int zoom, std::string& url) const;
    // The bytes the kept tiles hold.
    std::uint64_t GetCachedBytes() const { return m_cachedBytes; }

private:
    // Lets go of the least recently used tiles until at most count tiles of
    // at most bytes are kept.
    void Trim(std::size_t count, std::uint64_t bytes);

    std::wstring m_template;
    TileWorker m_worker;
    std::vector<TileCacheEntry> m_cache; // from the least to the most recently used
    std::uint64_t m_cachedBytes = 0;
};
