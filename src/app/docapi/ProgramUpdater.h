#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The program update service as Help/Updates drives it: one object for one
// run of the command. Versions are packed as major << 24 | minor << 16 | build.
class IProgramUpdater {
public:
    virtual ~IProgramUpdater() = default;

    // Asked, on the thread the check runs on, at least every 100 ms while the
    // check waits for the server; true stops the check. Empty: never stops.
    using Stop = std::function<bool()>;
    // Asks the update server for the newest version and the release history;
    // false when it cannot be reached within the time or was stopped.
    virtual bool CheckVersion(unsigned timeoutMs, std::uint32_t& newestVersion, std::wstring& history,
                              const Stop& stop) = 0;
    // The lines of the history that are new since the running version, one
    // a line, at most maxLines of them; empty when there are none.
    virtual std::wstring BuildWhatsNew(const std::wstring& history, std::uint32_t runningVersion,
                                       unsigned maxLines) = 0;

    // Told the bytes received and expected (0: not known yet); false cancels.
    using Progress = std::function<bool(std::uint64_t received, std::uint64_t expected)>;
    // 0 when done, DownloadCancelled when the progress cancelled, any other
    // number for a failure (ResultText names it).
    virtual int DownloadUpdate(const Progress& progress) = 0;
    // Replaces the program by the downloaded one; 0 when done.
    virtual int InstallUpdate() = 0;
    virtual std::wstring ResultText(int result) const = 0;

    static constexpr int DownloadCancelled = 1;
};

// Where the updater finds the server.
struct ProgramUpdaterConfig {
    std::wstring baseUrl;
    std::wstring proxyHost;
    std::wstring proxyUser;
    std::wstring proxyPass;
    std::wstring caBundle;  // a certificate file replacing the system's store; empty: the store
};

using ProgramUpdaterFactory = std::function<std::unique_ptr<IProgramUpdater>(const ProgramUpdaterConfig&)>;
