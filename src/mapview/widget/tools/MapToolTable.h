#pragma once

class CMapTool;

// The tool of a mode id (CMapView::ToolMode); for an id no row names, a tool
// that does nothing. The tools are made once and shared by every view.
CMapTool& FindMapTool(int mode);
