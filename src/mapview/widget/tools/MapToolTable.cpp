// The map view's tool modes: one row a mode.

#include "mapview/widget/tools/MapToolTable.h"

#include "app/commands/CommandIds.h"
#include "mapview/widget/tools/BranchDragTool.h"
#include "mapview/widget/tools/BranchTool.h"
#include "mapview/widget/tools/DragTool.h"
#include "mapview/widget/tools/EraseTool.h"
#include "mapview/widget/tools/InsertDragTool.h"
#include "mapview/widget/tools/InsertTool.h"
#include "mapview/widget/tools/LinkDragTool.h"
#include "mapview/widget/tools/LinkTool.h"
#include "mapview/widget/tools/MapSelectTool.h"
#include "mapview/widget/tools/MoveTool.h"
#include "mapview/widget/tools/RectSelectTool.h"
#include "mapview/widget/tools/RightButtonTool.h"
#include "mapview/widget/tools/SelectTool.h"
#include "mapview/widget/tools/SplitTool.h"
#include "mapview/widget/tools/StencilTool.h"
#include "mapview/widget/tools/SyncTool.h"
#include "mapview/widget/tools/ZoomTool.h"

// The tool set copies these rows when it is built and calls each row's make once, so every view
// gets tools of its own while the table is shared. Lookups by mode or by command take the first
// match, so both should stay unique among the rows, apart from the command 0.
std::span<const MapToolRow> MapToolRows()
{
    using V = CMapView;
    // Fields left out take their defaults: no command (0) and no further checked mode (-1).
    // ModeLink, for example, names ModeLinkDrag, so its command stays checked during the drag,
    // while the ModeLinkDrag row has no command and cannot be recalled. Each class must be
    // constructible from the tool set alone.
    static const MapToolRow rows[] = {
        // mode, its tool, the command that enters it, the drag in which that stays checked
        {V::ModeSelect, &MakeMapTool<CSelectTool>, CmdId::MapModeSelect, V::ModeRectSelect},
        {V::ModeMove, &MakeMapTool<CMoveTool>, CmdId::MapModeMove},
        {V::ModeZoom, &MakeMapTool<CZoomTool>, CmdId::MapModeZoom},
        {V::ModeRectSelect, &MakeMapTool<CRectSelectTool>},
        {V::ModeDrag, &MakeMapTool<CDragTool>},
        {V::ModeStencil, &MakeMapTool<CStencilTool>},
        {V::ModeErase, &MakeMapTool<CEraseTool>, CmdId::MapModeErase},
        {V::ModeSplit, &MakeMapTool<CSplitTool>, CmdId::MapModeSplit},
        {V::ModeLink, &MakeMapTool<CLinkTool>, CmdId::MapModeLink, V::ModeLinkDrag},
        {V::ModeLinkDrag, &MakeMapTool<CLinkDragTool>},
        {V::ModeBranch, &MakeMapTool<CBranchTool>, CmdId::MapModeBranch, V::ModeBranchDrag},
        {V::ModeBranchDrag, &MakeMapTool<CBranchDragTool>},
        {V::ModeInsert, &MakeMapTool<CInsertTool>, CmdId::MapModeInsert, V::ModeInsertDrag},
        {V::ModeInsertDrag, &MakeMapTool<CInsertDragTool>},
        {V::ModeSync, &MakeMapTool<CSyncTool>, CmdId::MapModeSync},
        {V::ModeMapSelect, &MakeMapTool<CMapSelectTool>, CmdId::MapModeMapSelect},
        {V::ModeRightButton, &MakeMapTool<CRightButtonTool>},
    };
    // The array is static, so the returned span stays valid after the call.
    return rows;
}
