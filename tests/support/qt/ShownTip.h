#pragma once

#include <QString>

// What the tooltip on screen shows, read from the text document of Qt's
// tooltip label: its characters as the user sees them, and whether the
// document holds a picture (an <img> Qt would load from its source).
struct ShownTip {
    bool visible = false;
    QString text;
    bool hasImage = false;
};

ShownTip CurrentTip();
