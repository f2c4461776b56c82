#pragma once

#include "app/qt/QtClipboard.h"
#include "mapview/core/CoordinateBox.h"
#include "mapview/widget/tools/BoxTool.h"

// The box whose corner coordinates go to the clipboard as text (Edit/Copy
// Special); the mode stays for the next box.
class CCoordinatesBoxTool : public CBoxTool {
public:
    static constexpr int kMode = 21;

    explicit CCoordinatesBoxTool(CMapToolSet& tools) : CBoxTool(tools, true) {}

protected:
    void Finish(CMapView& view, const Point& point) override
    {
        if (!MoveCorner(view, point))
            return;
        const GeoPos a = Corner1();
        const GeoPos b = Corner2();
        CopyTextToClipboard(FormatCoordinatesBox(a.longitude, a.latitude, b.longitude, b.latitude));
    }
};
