// tile_mosaic_map DIR OUT [URL]
// DIR holds one zoom level's web-map tiles as DIR/<z>/<x>/<y>.png, a full
// rectangle of columns and rows (bench/make_web_tiles.py writes such a set).
// Builds their mosaic in the download dialog's tile control through the
// download's tile job (each tile read from its file in place of the web and
// decoded by a tile worker, as the download decodes it; or, with URL, a
// template with {{x}}, {{y}} and {{z}} of a server that serves DIR, fetched
// and decoded by the download's tile client) and saves it as a 24-bit raster
// map OUT.mph / OUT.mpr through the download's source picture and the map
// creator, geo-referenced as the download would. Prints the time of each
// step (mosaic, map) on stderr; exits 1 on failure.
#include "dialogs/raster/MapDownloadImage.h"
#include "dialogs/raster/TileCtrl.h"
#include "dialogs/raster/TilePicture.h"
#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/download/MapTileInfo.h"
#include "raster/download/TileDownloadJob.h"
#include "raster/download/ZoomScale.h"
#include "raster/georef/GeoRefWebMercator.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderclient/TileWorker.h"
#include "services/http/ServiceOptions.h"
#include "services/tiles/TileClient.h"
#include "services/tiles/TileImage.h"

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The numbers named by the entries of a folder (files by their stem).
std::vector<int> Numbers(const fs::path& folder)
{
    std::vector<int> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().stem().string();
        char* end = nullptr;
        const long v = std::strtol(name.c_str(), &end, 10);
        if (!name.empty() && end && *end == '\0')
            out.push_back(static_cast<int>(v));
    }
    std::sort(out.begin(), out.end());
    return out;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tile_mosaic_map DIR OUT [URL]\n");
        return 2;
    }
#ifdef KV_PICTURE_DECODER
    if (std::getenv("KV_PICTURE_DECODER") == nullptr)
        PictureChild::SetProgram(KV_PICTURE_DECODER);
#endif
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const fs::path dir(argv[1]);
    const std::vector<int> zooms = Numbers(dir);
    if (zooms.size() != 1) {
        std::fprintf(stderr, "%s must hold one zoom folder\n", argv[1]);
        return 1;
    }
    const int zoom = zooms[0];
    const std::vector<int> columns = Numbers(dir / std::to_string(zoom));
    if (columns.empty())
        return 1;
    const std::vector<int> rows = Numbers(dir / std::to_string(zoom) / std::to_string(columns.front()));
    if (rows.empty())
        return 1;
    const int x0 = columns.front();
    const int y0 = rows.front();
    const int across = columns.back() - x0 + 1;
    const int down = rows.back() - y0 + 1;
    const int width = across * 256;
    const int height = down * 256;

    // The window the download would have asked for: centred on the mosaic.
    const double k = 256.0 * std::ldexp(1.0, zoom) / (2 * std::numbers::pi);
    const double gx = x0 * 256.0 + width / 2.0;
    const double gy = y0 * 256.0 + height / 2.0;
    const double longitude = (gx / k - std::numbers::pi) * 180 / std::numbers::pi;
    const double latitude = std::atan(std::sinh(std::numbers::pi - gy / k)) * 180 / std::numbers::pi;
    int error = 0;
    const MapTileInfoWebMercator window(latitude, longitude, width, height, zoom, &error);
    if (!window.IsValid()) {
        std::fprintf(stderr, "no geo-reference (%d)\n", error);
        return 1;
    }
    if (window.GetLeft() != x0 * 256 || window.GetTop() != y0 * 256 || window.GetTileCount() != across * down) {
        std::fprintf(stderr, "the window is not the tiles' rectangle\n");
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    CTileCtrl mosaic;
    mosaic.SetMosaic(width, height, 0.05, 20.0);
    TileDownloadJob job(window, 0);
    TileWorker worker;
    std::unique_ptr<TileClient> client;
    if (argc == 4) {
        const std::string url = argv[3];
        client = MakeTileClient(std::wstring(url.begin(), url.end()), ServiceOptions());
    }
    using Tile = std::shared_ptr<const TileImage>;
    job.Run<Tile>(
        [&dir, &worker, &client](Tile& tile, const TileDownloadPlace& place) {
            if (client != nullptr) {
                if (client->GetTile(tile, place.x, place.y, place.zoom))
                    return true;
                std::fprintf(stderr, "cannot fetch %d/%d/%d\n", place.zoom, place.x, place.y);
                return false;
            }
            const fs::path file = dir / std::to_string(place.zoom) / std::to_string(place.x)
                                  / (std::to_string(place.y) + ".png");
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto image = std::make_shared<TileImage>();
            std::uint32_t width = 0;
            std::uint32_t height = 0;
            TileRefusal refusal;
            if (worker.Decode(bytes.data(), bytes.size(), width, height, image->pixels, refusal)) {
                image->width = static_cast<int>(width);
                image->height = static_cast<int>(height);
                tile = std::move(image);
                return true;
            }
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return false;
        },
        [&mosaic](Tile&& tile, const TileDownloadPlace& place) {
            mosaic.AddTile(TilePicture(*tile), place.left, place.top);
        });
    if (job.GetMissed() > 0)
        return 1;
    const double mosaicTime = Seconds(start);

    const auto mapStart = std::chrono::steady_clock::now();
    const MapDownloadImage image(mosaic, width, height, static_cast<int>(ZoomLevelToScale(zoom)), L"tile mosaic");
    Top50MapCreator creator;
    if (!creator.Create(PathToWide(argv[2]), &image, window.GetGeoRef(), false, nullptr, nullptr)) {
        std::fprintf(stderr, "map creator error %d\n", creator.GetError());
        return 1;
    }
    const double mapTime = Seconds(mapStart);
    std::fprintf(stderr, "%d tiles, %dx%d px: mosaic %.3f s, map %.3f s, total %.3f s\n", across * down, width,
                 height, mosaicTime, mapTime, mosaicTime + mapTime);
    return 0;
}
