// The command table of the map view's tool modes: one row a mode.

#include "mapview/widget/tools/MapToolTable.h"

#include "mapview/widget/tools/BoxTool.h"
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

#include <map>
#include <memory>

namespace {

// Stands for a mode id no row names: the left button starts nothing.
class CNoTool : public CMapTool {
public:
    int GetMode() const override { return -1; }
    void OnLeftButton(CMapView& /*view*/, const Point& /*point*/) override {}
};

std::map<int, std::unique_ptr<CMapTool>> MakeTools()
{
    std::unique_ptr<CMapTool> rows[] = {
        std::make_unique<CSelectTool>(),
        std::make_unique<CMoveTool>(),
        std::make_unique<CZoomTool>(),
        std::make_unique<CRectSelectTool>(),
        std::make_unique<CBoxTool>(),
        std::make_unique<CDragTool>(),
        std::make_unique<CStencilTool>(),
        std::make_unique<CEraseTool>(),
        std::make_unique<CSplitTool>(),
        std::make_unique<CLinkTool>(),
        std::make_unique<CLinkDragTool>(true),
        std::make_unique<CBranchTool>(),
        std::make_unique<CLinkDragTool>(false),
        std::make_unique<CInsertTool>(),
        std::make_unique<CInsertDragTool>(),
        std::make_unique<CSyncTool>(),
        std::make_unique<CMapSelectTool>(),
        std::make_unique<CRightButtonTool>(),
    };
    std::map<int, std::unique_ptr<CMapTool>> tools;
    for (auto& row : rows) {
        const int mode = row->GetMode();
        tools.emplace(mode, std::move(row));
    }
    return tools;
}

} // namespace

CMapTool& FindMapTool(int mode)
{
    static const std::map<int, std::unique_ptr<CMapTool>> tools = MakeTools();
    static CNoTool none;
    const auto it = tools.find(mode);
    return it != tools.end() ? *it->second : none;
}
