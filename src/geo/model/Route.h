#pragma once

#include "geo/model/Wpts.h"
#include "platform/core/Colour.h"

#include <string>

// Colour value that stands for "the default colour of the settings".
inline constexpr COLORREF DefaultItemColour = 0xFF000000;

class Route : public Wpts {
public:
    std::wstring name;
    std::wstring comment;
    COLORREF colour = DefaultItemColour;

    Route() = default;
    Route(const Route&) = default;
    Route& operator=(const Route&) = default;
};
