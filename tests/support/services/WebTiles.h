#pragma once

// Web-map tiles for the download tests: PNG pictures whose pixels tell the
// zoom, the tile and the pixel, served by the local test server.

#include "support/services/LocalWebServer.h"

#include <QBuffer>
#include <QImage>

#include <string>

namespace webtiles {

// The colour of global pixel (gx, gy) at a zoom: red and green the low bytes
// of x and y, blue the zoom and the low two bits of the tile column and row.
inline QRgb PixelColour(int zoom, int gx, int gy)
{
    return qRgb(gx & 0xFF, gy & 0xFF, (zoom * 16 + ((gx >> 8) & 3) * 4 + ((gy >> 8) & 3)) & 0xFF);
}

inline std::string TilePng(int zoom, int x, int y, int size = 256)
{
    QImage tile(size, size, QImage::Format_RGB32);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
            tile.setPixel(px, py, PixelColour(zoom, x * 256 + px, y * 256 + py));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline std::string TilePath(int zoom, int x, int y)
{
    return "/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
}

// The URL template of the server's tiles.
inline std::wstring UrlTemplate(const LocalWebServer& server)
{
    const std::string base = server.BaseUrl();
    return std::wstring(base.begin(), base.end()) + L"{{z}}/{{x}}/{{y}}.png";
}

// Routes every tile of a zoom's columns [x0, x1) and rows [y0, y1).
inline void ServeTiles(LocalWebServer& server, int zoom, int x0, int x1, int y0, int y1)
{
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            server.Route(TilePath(zoom, x, y), LocalWebServer::Reply().Body(TilePng(zoom, x, y)).Header("Content-Type: image/png"));
}

} // namespace webtiles
