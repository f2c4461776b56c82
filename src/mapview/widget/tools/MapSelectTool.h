#pragma once

#include "mapview/core/Sheetline.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>

// Map select: a click highlights the next sheet outline under it (none beside
// them), Tab steps through the outlines, Enter or a double click opens the
// highlighted one; Delete deletes nothing.
class CMapSelectTool : public CMapTool {
public:
    int GetMode() const override { return CMapView::ModeMapSelect; }
    bool AnchorsUnbounded() const override { return true; }
    bool HighlightsSheets(const CMapView& /*view*/) const override { return true; }
    void Press(CMapView& view, const Point& point) override
    {
        if (!view.AreSheetlinesShown())
            return;
        const auto& sheets = view.GetSheetlines();
        for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
            if ((*it)->HitTest(view.GetMapServer(), point, view.GetHitRadius()))
                SheetPickList(view).push_back(it->get());
        }
    }
    void Move(CMapView& view, const Point& /*point*/, bool moved) override
    {
        if (moved)
            SheetPickList(view).clear();
    }
    bool Release(CMapView& view, const Point& /*point*/) override
    {
        const std::vector<Sheetline*>& picks = SheetPickList(view);
        Sheetline*& highlighted = HighlightedSheet(view);
        if (picks.empty()) {
            highlighted = nullptr;
        } else {
            auto it = std::find(picks.begin(), picks.end(), highlighted);
            highlighted = (it == picks.end() || it + 1 == picks.end()) ? picks.front() : *(it + 1);
        }
        view.update();
        return true;
    }
    bool Step(CMapView& view, bool previous) override
    {
        return previous ? view.HighlightPreviousSheetline() : view.HighlightNextSheetline();
    }
    void Activate(CMapView& view) override { view.ActivateSheetline(view.GetHighlightedSheetline()); }
    void DeleteKey(CMapView& /*view*/) override {}
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorMapSelect; }
    bool Recall(CMapView& view) override
    {
        view.SetModeMapSelect();
        return true;
    }
};
