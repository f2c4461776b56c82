#pragma once

#include <QString>

// Where the compiled-in resources live.

// The toolbar image of that name: ":/toolbar/<name>.png".
QString ToolbarImagePath(const char* name);
