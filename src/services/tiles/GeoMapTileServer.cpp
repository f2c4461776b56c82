#include "services/tiles/GeoMapTileServer.h"

#include "geo/base/TextConvert.h"

namespace {

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& value)
{
    std::size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::string::npos) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

} // namespace

GeoMapTileServer::GeoMapTileServer(std::wstring urlTemplate) : m_template(std::move(urlTemplate))
{
    m_cache.reserve(CacheCapacity);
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

bool GeoMapTileServer::DownloadBytes(const std::string& url, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    CURL* handle = CreateCurlHandle();
    if (handle == nullptr)
        return false;
    CURLcode code = SetupRequest(handle, url, GetTimeout(), AppendResponseBytes, &bytes);
    if (code == CURLE_OK)
        code = Perform(handle);
    ReleaseCurlHandle(handle);
    return code == CURLE_OK;
}

bool GeoMapTileServer::GetTile(TileImage& image, int x, int y, int zoom)
{
    for (const TileCacheEntry& entry : m_cache) {
        if (entry.x == x && entry.y == y && entry.zoom == zoom) {
            image = entry.image;
            return true;
        }
    }
    std::string url;
    if (!BuildTileUrl(x, y, zoom, url))
        return false;
    std::vector<std::uint8_t> bytes;
    if (!DownloadBytes(url, bytes))
        return false;
    if (!DecodeTileImage(bytes.data(), bytes.size(), image))
        return false;
    TileCacheEntry entry {image, zoom, y, x};
    if (m_cache.size() < CacheCapacity)
        m_cache.push_back(std::move(entry));
    else
        m_cache.front() = std::move(entry);
    return true;
}
