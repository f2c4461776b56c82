// The height-file source of relief_shading: the program's SRTM3 source over
// the file's folder, the class the elevation preferences make for it. Made
// directly rather than through the table of every source, which would link
// the web sources and the projections (and load their libraries at start)
// for nothing the shading does.
#include "ReliefShadingSource.h"

#include "services/elevation/SrtmLocal.h"

#include <QString>

#include <cstdio>

std::unique_ptr<GeoElevServer> OpenReliefShadingSource(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    std::unique_ptr<GeoElevServer> source =
        std::make_unique<Srtm3Local>(QString::fromStdString(folder).toStdWString());
    if (!source || !source->IsAvailable()) {
        std::fprintf(stderr, "relief_shading: no SRTM3 height file in %s\n", folder.c_str());
        return nullptr;
    }
    return source;
}
