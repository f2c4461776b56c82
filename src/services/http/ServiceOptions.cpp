/*
 * Turns the program's settings into the options a web client starts with: the proxy and the
 * certificate file are copied alike for each kind, while the time limit depends on the kind.
 */
#include "services/http/ServiceOptions.h"

#include "app/settings/AppSettings.h"

#include <algorithm>

std::uint32_t ElevationTimeoutSecs(int setting)
{
    return static_cast<std::uint32_t>(setting > 0 && setting < MaxElevLookupSecs ? setting : MaxElevLookupSecs);
}

ServiceOptions MakeServiceOptions(const AppSettings& settings, ServiceKind kind)
{
    ServiceOptions options;
    options.proxyHost = settings.ProxyHost;
    options.proxyUser = settings.ProxyUser;
    options.proxyPass = settings.ProxyPass;
    options.caBundle = settings.CaBundle;
    switch (kind) {
    case ServiceKind::Places:
        // A negative setting becomes 0, which means no limit; cast as it is, -1 would turn into
        // 4294967295 seconds.
        options.timeoutSecs = static_cast<std::uint32_t>(std::max(0, settings.SearchTimeoutSecs));
        break;
    case ServiceKind::Elevation: options.timeoutSecs = ElevationTimeoutSecs(settings.ElevTimeoutSecs); break;
    case ServiceKind::Tiles:
        options.timeoutSecs = static_cast<std::uint32_t>(std::max(0, settings.TileTimeoutSecs));
        break;
    case ServiceKind::Update: options.timeoutSecs = UpdateCheckTimeoutSecs; break;
    }
    return options;
}
