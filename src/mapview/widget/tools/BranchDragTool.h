#pragma once

#include "mapview/widget/tools/LinkDragTool.h"

// The drag of a branch (see CLinkDragTool). Only inside an action, which the
// branch tool hands on.
class CBranchDragTool : public CLinkDragTool {
public:
    explicit CBranchDragTool(CMapToolSet& tools) : CLinkDragTool(tools, false) {}
};
