#include "prefs/pages/WebTestMakers.h"

#include "services/update/ProgramUpdater.h"

ProgramUpdaterFactory MakeUpdateCheckFactory()
{
    // The check reads the version file only; the history it would compare
    // with is not needed.
    return MakeProgramUpdaterFactory(ProgramUpdateTransfers(), std::wstring());
}
