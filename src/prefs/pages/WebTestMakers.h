#pragma once

#include "app/docapi/ElevationSource.h"
#include "app/docapi/ProgramUpdater.h"

#include <functional>
#include <memory>
#include <string>

#include "services/places/PlaceSources.h"

// The program's update check over libcurl with the configuration's
// certificate file.
ProgramUpdaterFactory MakeUpdateCheckFactory();
