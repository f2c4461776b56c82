#pragma once

#include "app/settings/GarminMapConfig.h"

#include <string>
#include <utility>
#include <vector>

// A saved Garmin map configuration with its title.
using TitledGarminMapConfig = std::pair<std::wstring, GarminMapConfig>;

// The saved configurations as the settings keep them ("GarminRecentMaps"):
// fields each ended by a NUL character, then one more NUL. The first field is
// the version ("4"); then per configuration the title, map path, TYP path,
// TYP filter, tile filter (from version 3), details, font scale (from
// version 4), TYP mode and flags. A title that is empty or only white space
// ends the list.

// The configurations of the text, titles and texts without trailing white
// space. A text that is empty or older than version 2 holds none; one that
// ends inside a configuration yields those complete before it. Numbers that
// are not decimal read as 0.
std::vector<TitledGarminMapConfig> ParseGarminMapConfigs(const std::wstring& text);

// The text of the configurations, as version 4. An untitled configuration (or
// one titled with white space only) is written under the file name of its first map item, so that it does not end
// the list for the ones after it; without a map path it is left out.
std::wstring FormatGarminMapConfigs(const std::vector<TitledGarminMapConfig>& configs);

// The index of the first configuration equal to the given one (texts compared
// case-sensitively), or -1.
int FindGarminMapConfig(const std::vector<TitledGarminMapConfig>& configs, const GarminMapConfig& config);

// Cuts trailing white space.
void TrimRightInPlace(std::wstring& text);
