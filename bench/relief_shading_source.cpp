// The height-file source of relief_shading: the program's SRTM3 source over
// the file's folder, as the elevation preferences make it.
#include "ReliefShadingSource.h"

#include "services/elevation/CreateGeoElevServer.h"

#include <QString>

#include <cstdio>

std::unique_ptr<GeoElevServer> OpenReliefShadingSource(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    GeoElevServerArgs args;
    args.source = ElevSourceSrtm3Files;
    args.srtm3Folder = QString::fromStdString(folder).toStdWString();
    std::unique_ptr<GeoElevServer> source = CreateGeoElevServer(args);
    if (!source || !source->IsAvailable()) {
        std::fprintf(stderr, "relief_shading: no SRTM3 height file in %s\n", folder.c_str());
        return nullptr;
    }
    return source;
}
