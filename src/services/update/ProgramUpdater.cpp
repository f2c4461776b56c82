/*
 * Adapts the Update class to the updater interface and builds the factory, configuration and
 * transfer maker around it. The factory keeps the maker, the built-in history and the program
 * description, and creates a fresh Update with its own transfer for each configuration it is
 * called with. Calls then go straight through to that Update, with time-outs and callbacks
 * converted on the way.
 */
#include "services/update/ProgramUpdater.h"

#include "app/settings/AppSettings.h"
#include "services/update/CurlUpdateTransfer.h"
#include "services/update/UpdateHistory.h"

namespace {

// Owns one Update for one configuration; the Update copies the texts handed to it as pointers, so
// the configuration need not outlive the constructor.
class ProgramUpdater : public IProgramUpdater {
public:
    ProgramUpdater(const ProgramUpdaterConfig& config, std::shared_ptr<IUpdateTransfer> transfer,
        const std::wstring& builtInHistory, const UpdateProgram& program)
        : m_update(config.baseUrl.c_str(), config.proxyHost.c_str(), config.proxyUser.c_str(),
              config.proxyPass.c_str(), std::move(transfer), program),
          m_builtInHistory(builtInHistory)
    {
    }

    bool CheckVersion(unsigned timeoutMs, std::uint32_t& newestVersion, std::wstring& history,
        const Stop& stop) override
    {
        // Rounds up to whole seconds so that a short time-out does not become 0, which would mean
        // none: 1 ms gives 1 s, 1500 ms gives 2499 / 1000 = 2 s, and 0 stays 0.
        return m_update.CheckVersion((timeoutMs + 999) / 1000, &newestVersion, &history, stop);
    }
    std::wstring BuildWhatsNew(const std::wstring& history, std::uint32_t, unsigned maxLines) override
    {
        // The leading colons in the call below pick the free function; without them the name would
        // find this member. The version argument is not used.
        std::wstring text;
        ::BuildWhatsNew(m_builtInHistory, history, maxLines, text);
        return text;
    }
    int DownloadUpdate(const Progress& progress) override
    {
        // Calling an empty std::function throws, so no progress is passed on as a null callback.
        if (!progress)
            return m_update.DownloadUpdate(nullptr, nullptr);
        // A lambda without captures converts to the plain function pointer that Update takes, so
        // the progress object travels as the context. Its address stays valid because the download
        // finishes before this call returns. The const_cast only fits it into void*; the lambda
        // restores the const.
        return m_update.DownloadUpdate(
            [](std::uint64_t received, std::uint64_t total, void* context) {
                return (*static_cast<const Progress*>(context))(received, total);
            },
            const_cast<Progress*>(&progress));
    }
    int InstallUpdate() override { return m_update.InstallUpdate(); }
    std::wstring ResultText(int result) const override { return UpdateResultText(result); }

private:
    Update m_update;
    std::wstring m_builtInHistory;
};

} // namespace

ProgramUpdaterFactory MakeProgramUpdaterFactory(UpdateTransferMaker makeTransfer,
    std::wstring builtInHistory, UpdateProgram program)
{
    return [makeTransfer = std::move(makeTransfer), builtInHistory = std::move(builtInHistory),
               program = std::move(program)](const ProgramUpdaterConfig& config) -> std::unique_ptr<IProgramUpdater> {
        // Without a maker the Update gets a null transfer: its version check then returns false
        // and its download InternalError, while InstallUpdate needs no transfer.
        return std::make_unique<ProgramUpdater>(config, makeTransfer ? makeTransfer(config) : nullptr, builtInHistory, program);
    };
}

ProgramUpdaterConfig MakeProgramUpdaterConfig(const AppSettings& settings, const ServiceOptions& options)
{
    ProgramUpdaterConfig config;
    // An address set by the user wins over the default.
    config.baseUrl = settings.UpdateBaseUrl.empty() ? settings.DefaultUpdateBaseUrl : settings.UpdateBaseUrl;
    config.proxyHost = options.proxyHost;
    config.proxyUser = options.proxyUser;
    config.proxyPass = options.proxyPass;
    config.caBundle = options.caBundle;
    return config;
}

std::shared_ptr<IUpdateTransfer> MakeUpdateTransfer(const ServiceOptions& options)
{
    return std::make_shared<CurlUpdateTransfer>(options.caBundle);
}

UpdateTransferMaker ProgramUpdateTransfers()
{
    // Captures nothing: the certificate file is read from the configuration of the run that asks
    // for a transfer.
    return [](const ProgramUpdaterConfig& config) {
        // Only the certificate file: the proxy travels with each transfer.
        ServiceOptions options;
        options.caBundle = config.caBundle;
        return MakeUpdateTransfer(options);
    };
}
