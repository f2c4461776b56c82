#pragma once

#include "mapview/widget/tools/LinkTool.h"

// Branch: a drag from a point of an item starts a branch there that joins the
// item it is dropped on (see CBranchDragTool); a click selects as a select
// click does.
class CBranchTool : public CLinkTool {
public:
    explicit CBranchTool(CMapToolSet& tools) : CLinkTool(tools, false) {}
};
