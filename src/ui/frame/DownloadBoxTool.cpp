/*
 * Turns the box the user drew into a map tile query and opens the download dialog with it. The
 * corners are taken to pixels to find the centre and the sides, the zoom level follows from the
 * share of the view the box covers, and the sides are then scaled up to match.
 */
#include "ui/frame/DownloadBoxTool.h"

#include "mapview/core/IMapServer.h"
#include "raster/download/MapTileQuery.h"
#include "raster/download/ZoomScale.h"
#include "ui/frame/RouteMapView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void CDownloadBoxTool::Finish(CMapView& view, const Point& point)
{
    auto* canvas = dynamic_cast<CRouteMapCanvas*>(&view);
    if (canvas == nullptr)
        return;
    CRouteMapDownload& download = canvas->GetOwner().Download();
    IMapServer* server = view.GetMapServer();
    MoveCorner(view, point);
    const GeoPos corner1 = Corner1();
    const GeoPos corner2 = Corner2();
    double latitude = (corner1.latitude + corner2.latitude) / 2;
    double longitude = (corner1.longitude + corner2.longitude) / 2;
    // The mouse positions and the mean of the corners serve when the server cannot convert both
    // corners to pixels.
    int dx = End().x - Start().x;
    int dy = End().y - Start().y;
    Point a;
    Point b;
    if (server->GeoToPixelPt(corner1.longitude, corner1.latitude, &a, false)
        && server->GeoToPixelPt(corner2.longitude, corner2.latitude, &b, false)) {
        double lon = 0, lat = 0;
        // The middle in pixels is the centre as seen on the map, which need not be the mean of the
        // two latitudes.
        if (server->PixelToGeoPt(Point{(a.x + b.x) / 2, (a.y + b.y) / 2}, &lon, &lat, false)) {
            longitude = lon;
            latitude = lat;
        }
        dx = b.x - a.x;
        dy = b.y - a.y;
    }
    const Rect client = server->GetClientRect();
    // A box without width or height gives no region, and an empty client area would make the
    // divisions below divide by zero.
    if (dx == 0 || dy == 0 || client.IsEmpty()) {
        download.OpenMapDownload(nullptr);
        return;
    }
    // The box enlarged until it fills the client area, at the zoom level
    // that keeps its ground size; a box smaller than a hundredth of the view
    // counts as one hundredth.
    const double m = std::max(std::abs(dx) / static_cast<double>(client.Width()),
                              std::abs(dy) / static_cast<double>(client.Height()));
    const int level = ScaleToZoomLevel(server->GetZoomFactor() * server->GetScale() * m);
    // In hundredths of the view: a box of 250 x 100 in a client area of 1000 x 800 gives m = 0.25
    // and d = 25, and the sides become 1000 and 400. Adding d / 2 rounds to the nearest pixel.
    const long long d = std::max(1LL, static_cast<long long>(std::floor(m * 100)));
    const auto enlarged = [d](int side) {
        return static_cast<int>((static_cast<long long>(std::abs(side)) * 100 + d / 2) / d);
    };
    MapTileQuery query;
    query.Set(latitude, longitude, enlarged(dx), enlarged(dy), level);
    download.OpenMapDownload(&query);
}
