#pragma once

#include "app/settings/GarminMapConfig.h"

#include <string>

// What the Garmin map configuration list and the Garmin map preference page
// ask of the document: the current configuration, the saved ones, and making
// one of them current. The document implements it.
class IMapListController {
public:
    virtual ~IMapListController() = default;

    // With a configuration: it becomes the current one and the map view
    // switches to the Garmin map (posted). Without one: the Preferences sheet
    // opens at the "Garmin Map" page once the current message is done.
    // Always true.
    virtual bool ApplyMapConfig(const GarminMapConfig* config) = 0;
    // Copies the current configuration; false without a target.
    virtual bool GetMapConfig(GarminMapConfig* config) const = 0;
    // The saved configurations as one text ("GarminRecentMaps").
    virtual std::wstring GetRecentMapConfigs() const = 0;
};
