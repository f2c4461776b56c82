#pragma once

#include "mapview/core/Sheetline.h"
#include "mapview/widget/tools/MapTool.h"

#include <algorithm>
#include <vector>

// Map select: a click highlights the next sheet outline under it (none beside
// them), Tab steps through the outlines, Enter or a double click opens the
// highlighted one; Delete deletes nothing.
class CMapSelectTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    bool AnchorsUnbounded() const override { return true; }
    bool HighlightsSheets() const override { return true; }
    bool PicksSheets() const override { return true; }
    void Press(CMapView& view, const Point& point) override
    {
        if (!view.AreSheetlinesShown())
            return;
        const auto& sheets = view.GetSheetlines();
        for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
            if ((*it)->HitTest(view.GetMapServer(), point, CMapView::kHitRadius))
                m_sheetPicks.push_back(it->get());
        }
    }
    void Move(CMapView& /*view*/, const Point& /*point*/, bool moved) override
    {
        if (moved)
            m_sheetPicks.clear();
    }
    bool Release(CMapView& view, const Point& /*point*/) override
    {
        Sheetline* highlighted = view.GetHighlightedSheetline();
        if (m_sheetPicks.empty()) {
            highlighted = nullptr;
        } else {
            auto it = std::find(m_sheetPicks.begin(), m_sheetPicks.end(), highlighted);
            highlighted = (it == m_sheetPicks.end() || it + 1 == m_sheetPicks.end()) ? m_sheetPicks.front() : *(it + 1);
        }
        view.HighlightSheetline(highlighted);
        view.update();
        return true;
    }
    bool Step(CMapView& view, bool previous) override
    {
        return previous ? view.HighlightPreviousSheetline() : view.HighlightNextSheetline();
    }
    void Activate(CMapView& view) override { view.GetHost().ActivateSheetline(view.GetHighlightedSheetline()); }
    void DeleteKey(CMapView& /*view*/) override {}
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorMapSelect; }
    void Reset() override
    {
        CMapTool::Reset();
        m_sheetPicks.clear();
    }
    // The outlines go (cleared or loaded anew): none may stay picked.
    void ForgetSheets() { m_sheetPicks.clear(); }

private:
    std::vector<Sheetline*> m_sheetPicks;
};
