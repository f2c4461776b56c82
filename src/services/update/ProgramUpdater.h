#pragma once

#include "app/docapi/ProgramUpdater.h"
#include "services/http/ServiceOptions.h"
#include "services/update/Update.h"

#include <functional>
#include <memory>
#include <string>

struct AppSettings;

// Help/Updates' updater on the self-update: each run builds an Update with
// the settings' base URL and proxy and a transfer the given maker makes for
// the run's settings (its certificate file). The built-in history tells what
// the running program already knows.
using UpdateTransferMaker = std::function<std::shared_ptr<IUpdateTransfer>(const ProgramUpdaterConfig&)>;
ProgramUpdaterFactory MakeProgramUpdaterFactory(UpdateTransferMaker makeTransfer,
    std::wstring builtInHistory, UpdateProgram program = UpdateProgram::Running());

// The updater's configuration for the settings: their update address (the
// built-in one while none is set), and the proxy and certificate file of
// options (MakeServiceOptions gives them for ServiceKind::Update, with the
// time-out of the version check).
ProgramUpdaterConfig MakeProgramUpdaterConfig(const AppSettings& settings, const ServiceOptions& options);

// The program's transfer: libcurl with the options' certificate file. The
// proxy and the time-outs come with each transfer from the Update.
std::shared_ptr<IUpdateTransfer> MakeUpdateTransfer(const ServiceOptions& options);
// The maker of the program's transfers for a run's settings.
UpdateTransferMaker ProgramUpdateTransfers();
