#include "services/elevation/CreateGeoElevServer.h"

#include "services/elevation/GeoNamesOrgElev.h"
#include "services/elevation/OpenElevationCom.h"
#include "services/elevation/SrtmLocal.h"
#include "services/elevation/Top50Elev.h"
#include "services/elevation/UsgsGovElev.h"

namespace {

template <typename Web>
std::unique_ptr<GeoElevServer> Configure(std::unique_ptr<Web> server, const GeoElevServerArgs& args)
{
    ServiceOptions options;
    options.timeoutSecs = ElevationTimeoutSecs(args.timeoutSecs);
    options.proxyHost = args.proxyHost;
    options.proxyUser = args.proxyUser;
    options.proxyPass = args.proxyPass;
    options.caBundle = args.caBundle;
    options.stop = args.stop;
    server->Configure(options);
    return server;
}

} // namespace

std::unique_ptr<GeoElevServer> CreateGeoElevServer(const GeoElevServerArgs& args)
{
    // The provider is used here only; the copy goes when this returns.
    std::function<Top50dgm*()> provider = args.top50;
    switch (args.source) {
    case ElevSourceTop50: {
        Top50dgm* model = provider ? provider() : nullptr;
        if (model == nullptr)
            return nullptr;
        return std::make_unique<Top50Elev>(model);
    }
    case ElevSourceGeoNamesSrtm3:
    case ElevSourceGeoNamesAster:
    case ElevSourceGeoNamesGtopo30:
        return Configure(std::make_unique<GeoNamesOrgElev>(args.geonamesUser, args.source - ElevSourceGeoNamesSrtm3,
                                                           args.geonamesBaseUrl),
                         args);
    case ElevSourceUsgs:
        return Configure(std::make_unique<UsgsGovElev>(args.usgsBaseUrl), args);
    case ElevSourceSrtm3Files:
        return std::make_unique<Srtm3Local>(args.srtm3Folder);
    case ElevSourceOpenElevation:
        return Configure(std::make_unique<OpenElevationCom>(args.openElevationBaseUrl), args);
    case ElevSourceSrtm1Files:
        return std::make_unique<Srtm1Local>(args.srtm1Folder);
    default:
        return nullptr;
    }
}
