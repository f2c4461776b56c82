#pragma once

#include "mapview/widget/tools/BoxTool.h"

// The box that picks the region of a map download (the download dialog
// enters the mode): the region fills the view at the zoom level that keeps
// the box's ground size, and the dialog opens again with it.
class CDownloadBoxTool : public CBoxTool {
public:
    static constexpr int kMode = 20;

    explicit CDownloadBoxTool(CMapToolSet& tools) : CBoxTool(tools, true) {}

protected:
    void Finish(CMapView& view, const Point& point) override;
};
