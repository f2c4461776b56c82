/*
 * Reads coastline outlines from the Qt resources and registers them with a map server as layers
 * limited by scale. AddCoastlineLayers loads each one through LoadOutlineMap.
 */
#include "mapview/draw/OutlineResources.h"

#include "mapview/draw/ProjMapServer.h"
#include "mapview/core/TrackOutline.h"

#include <QFile>

#include <limits>
#include <memory>

bool LoadOutlineMap(int resourceId, TrackOutline* outline)
{
    QFile file(QStringLiteral(":/outlines/coast%1.bin").arg(resourceId));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return LoadOutlineMap(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()), outline);
}

int AddCoastlineLayers(ProjMapServer& server)
{
    constexpr COLORREF grey = 0xBFBFBF;
    const struct {
        int resource;
        double largest;
    } layers[] = {
        {CoastlineResourceAllScales, std::numeric_limits<double>::max()},
        {CoastlineResourceDetail, CoastlineDetailMaxMetresPerPixel},
    };
    int added = 0;
    for (const auto& layer : layers) {
        // Each layer needs its own outline because ownership passes to the server; one that fails
        // to load is freed here.
        auto outline = std::make_unique<TrackOutline>();
        if (!LoadOutlineMap(layer.resource, outline.get()))
            continue;
        // The two ranges overlap: 5,000 metres per pixel lies within both, 30,000 only within the
        // first.
        server.AddOutlineLayer(std::move(outline), 0.0, layer.largest, grey);
        ++added;
    }
    return added;
}
