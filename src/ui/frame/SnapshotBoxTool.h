#pragma once

#include "mapview/widget/tools/BoxTool.h"

#include <QImage>

// The box whose picture of the map goes to the clipboard (Edit/Copy
// Special); it may be dragged anywhere in the view, and the mode stays for
// the next box.
class CSnapshotBoxTool : public CBoxTool {
public:
    static constexpr int kMode = 22;

    explicit CSnapshotBoxTool(CMapToolSet& tools) : CBoxTool(tools, false) {}

    // The picture of the view inside the rectangle (clipped to the client
    // area), drawn without the item time limit; a null image when empty.
    static QImage Snapshot(CMapView& view, const Rect& rect);

protected:
    void Finish(CMapView& view, const Point& point) override;
};
