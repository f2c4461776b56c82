#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct AppSettings;

// What every web client of the program is set up with. The clients are made
// from it by their own folders (places, elevation, tiles, update), never by
// the windows that use them.
struct ServiceOptions {
    // The whole-transfer time limit in seconds; 0: none.
    std::uint32_t timeoutSecs = 60;
    // The proxy (host[:port]; empty: none) and its credentials.
    std::wstring proxyHost;
    std::wstring proxyUser;
    std::wstring proxyPass;
    // A certificate file (PEM) that replaces the system's store; empty: the store.
    std::wstring caBundle;
    // Replaces the common user agent when not empty.
    std::string userAgent;
    // Asked while a transfer runs; true ends it, which then fails. Empty:
    // every transfer runs to its end or time-out.
    std::function<bool()> stop;
};

// The clients whose time-out the settings give.
enum class ServiceKind {
    Places,    // "SearchTimeoutSecs"
    Elevation, // "ElevTimeoutSecs", at most MaxElevLookupSecs (also for 0 or less)
    Tiles,     // "TileTimeoutSecs" of section "Diagnostic" (60 unless set)
    Update,    // no setting: UpdateCheckTimeoutSecs
};

// The longest a web elevation lookup may wait. Lookups run on the window
// thread between steps of their progress window, so one that waited without
// end would freeze the program with no way to cancel.
constexpr int MaxElevLookupSecs = 60;

// How long the update check waits for the server's version file.
constexpr std::uint32_t UpdateCheckTimeoutSecs = 10;

// The options of the settings for a kind of client: the proxy, the
// certificate file and the kind's time-out; no stop, the common user agent.
ServiceOptions MakeServiceOptions(const AppSettings& settings, ServiceKind kind);

// The elevation time-out for a setting: the setting when it lies in
// 1..MaxElevLookupSecs-1, else MaxElevLookupSecs.
std::uint32_t ElevationTimeoutSecs(int setting);
