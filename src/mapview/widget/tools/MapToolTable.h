#pragma once

#include <memory>
#include <span>

class CMapTool;
class CMapToolSet;

// One mode of the map view: its id, the tool that answers its input, the
// command that enters it and the rule of that command's radio entry. A new
// mode is one new file with its tool and one row: the view gives the tool
// the row's id and answers the row's command (RunModeCommand).
struct MapToolRow {
    // The mode id: one of CMapView::ToolMode for the view's own modes, any
    // other for a mode a table adds.
    int mode = -1;
    // Makes the tool of the mode for one view.
    std::unique_ptr<CMapTool> (*make)(CMapToolSet& tools) = nullptr;
    // The command that enters the mode (CmdId::MapMode…); 0 for a mode that
    // only an action enters.
    unsigned commandId = 0;
    // A mode inside an action in which the command stays checked (the drag
    // of the mode's own action); -1 for none.
    int checkedAlsoIn = -1;
};

// Makes a tool whose constructor takes the view's tool set alone.
template <class Tool>
std::unique_ptr<CMapTool> MakeMapTool(CMapToolSet& tools)
{
    return std::make_unique<Tool>(tools);
}

// The rows of the map view's modes, in the order of the mode ids.
std::span<const MapToolRow> MapToolRows();
