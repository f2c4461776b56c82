/*
 * Serves decoded map tiles from a small least-recently-used cache and asks the web server on a
 * miss. A miss builds the address, fetches the bytes and has the worker decode them, and a failure
 * at any of these steps returns before the cache is touched. The byte total has to change together
 * with the entries, since trimming relies on it.
 */
#include "services/tiles/GeoMapTileServer.h"

#include "geo/base/TextConvert.h"

#include <algorithm>

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value)
{
    std::size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        // Searching resumes behind the inserted value, so a value that contained the placeholder
        // could not loop forever.
        at += value.size();
    }
}

} // namespace

GeoMapTileServer::GeoMapTileServer(std::wstring urlTemplate) : m_template(std::move(urlTemplate))
{
    // One place more than the capacity, because a new tile is added before the oldest is trimmed.
    m_cache.reserve(CacheCapacity + 1);
}

bool GeoMapTileServer::BuildTileUrl(int x, int y, int zoom, std::string& url) const
{
    if (x < 0 || y < 0 || zoom < 0)
        return false;
    // Addresses are UTF-8 here; a template's non-ASCII text is sent as such.
    url = WideToUtf8(m_template);
    ReplaceAll(url, "{{x}}", std::to_string(x));
    ReplaceAll(url, "{{y}}", std::to_string(y));
    ReplaceAll(url, "{{z}}", std::to_string(zoom));
    return true;
}

void GeoMapTileServer::Trim(std::size_t count, std::uint64_t bytes)
{
    std::size_t gone = 0;
    // Counts what must go from the front, then erases it in one step: 33 small tiles against a
    // count of 32 give gone = 1.
    while (gone < m_cache.size() && (m_cache.size() - gone > count || m_cachedBytes > bytes))
        m_cachedBytes -= m_cache[gone++].image->Bytes();
    m_cache.erase(m_cache.begin(), m_cache.begin() + static_cast<std::ptrdiff_t>(gone));
}

bool GeoMapTileServer::GetTile(std::shared_ptr<const TileImage>& tile, int x, int y, int zoom)
{
    tile.reset();
    SetFailure({});
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->x == x && it->y == y && it->zoom == zoom) {
            // Moves the hit to the back, the most recently used place, and shifts the later
            // entries one forward.
            std::rotate(it, it + 1, m_cache.end());
            tile = m_cache.back().image;
            return true;
        }
    }
    std::string url;
    if (!BuildTileUrl(x, y, zoom, url)) {
        SetFailure(L"no such tile");
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!RequestBytes(url, bytes))
        return false;
    if (bytes.empty()) {
        SetFailure(L"empty reply");
        return false;
    }
    auto image = std::make_shared<TileImage>();
    TileRefusal refusal;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!m_worker.Decode(bytes.data(), bytes.size(), width, height, image->pixels, refusal, Stop())) {
        SetFailure(DescribeTileRefusal(refusal));
        return false;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    m_cachedBytes += image->Bytes();
    m_cache.push_back({image, zoom, y, x});
    // The local image still shares the tile, so the caller gets it even if trimming drops its
    // entry.
    Trim(CacheCapacity, CacheBytes);
    tile = std::move(image);
    return true;
}

std::unique_ptr<TileClient> MakeTileClient(std::wstring urlTemplate, const ServiceOptions& options)
{
    auto client = std::make_unique<GeoMapTileServer>(std::move(urlTemplate));
    client->Configure(options);
    return client;
}
