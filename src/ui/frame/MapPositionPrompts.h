#pragma once

// The two map commands that ask for a position: Goto Position and Set Home.

#include "platform/core/Geometry.h"

#include <string>

class CAppDoc;
class CDlgInput;
class CMapView;
class Profile;
class QWidget;

// The validator of the position boxes: reads the text as a typed position
// (ParsePosition) into the ParsedPosition that data points to; otherwise
// warns "Invalid position value." and keeps the box open.
bool ValidatePositionInput(CDlgInput& dialog, void* data, const std::wstring& text);

enum class GotoPositionResult {
    Cancelled,
    Shown,
    NotCovered, // the current map does not show the position: the caller warns
};

// Map/Goto Position: asks for a position (the box remembers its value and
// the "center map" check box in "Appearance\DlgGotoPos"); on OK centres the
// current map there when the box is checked, else sets the marker (kind 1)
// there and brings it into view.
GotoPositionResult GotoPosition(QWidget* parent, CMapView& map, Profile& profile);

// Map/Set Home: proposes the position under the client point (or under the
// middle of the view) in the user's coordinate formats; on OK the settings
// take the confirmed position as home (CAppDoc::ApplySettings). False when
// the point names no position or the box was cancelled.
bool SetHomeAt(QWidget* parent, CMapView& map, CAppDoc& document, const Point* clientPoint);
