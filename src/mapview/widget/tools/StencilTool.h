#pragma once

#include "mapview/core/MapStencil.h"
#include "mapview/widget/tools/MapTool.h"

// Drawing with the view's stencil: a left press begins the drawing, which the
// view's drawing protocol runs from then on (it is no mouse action).
class CStencilTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void OnLeftButton(CMapView& view, const Point& point) override { view.BeginDrawing(point); }
    int GetCursor(const CMapView& view) const override
    {
        return view.GetStencil() != nullptr ? view.GetStencil()->GetCursor() : CMapView::CursorDefault;
    }
    std::wstring GetStatusText(const CMapView& view) const override
    {
        std::wstring text;
        if (view.GetStencil() != nullptr && !view.GetStencil()->GetStatusText(&text))
            text.clear();
        return text;
    }
    // The view's stencil comes back as SetStencil brings it: the mode is
    // entered again when the stencil is idle.
    bool Recall(CMapView& view) override
    {
        if (view.GetStencil() == nullptr)
            return false;
        if (view.GetStencil()->IsIdle())
            Tools().Enter(CMapView::ModeStencil);
        return true;
    }
};
