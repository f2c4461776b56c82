#pragma once

#include "app/docapi/ProgramUpdater.h"
#include "services/update/Update.h"

#include <functional>
#include <memory>
#include <string>

// Help/Updates' updater on the self-update: each run builds an Update with
// the settings' base URL and proxy and a transfer made by the given maker.
// The built-in history tells what the running program already knows.
ProgramUpdaterFactory MakeProgramUpdaterFactory(std::function<std::shared_ptr<IUpdateTransfer>()> makeTransfer,
    std::wstring builtInHistory, UpdateProgram program = UpdateProgram::Running());
