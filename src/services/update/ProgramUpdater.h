#pragma once

#include "app/docapi/ProgramUpdater.h"
#include "services/update/Update.h"

#include <functional>
#include <memory>
#include <string>

// Help/Updates' updater on the self-update: each run builds an Update with
// the settings' base URL and proxy and a transfer the given maker makes for
// the run's settings (its certificate file). The built-in history tells what
// the running program already knows.
using UpdateTransferMaker = std::function<std::shared_ptr<IUpdateTransfer>(const ProgramUpdaterConfig&)>;
ProgramUpdaterFactory MakeProgramUpdaterFactory(UpdateTransferMaker makeTransfer,
    std::wstring builtInHistory, UpdateProgram program = UpdateProgram::Running());
