#pragma once

// A mode of the map view made for the tests: the tool writes its press, moves,
// release and cancel into a log and shows the zoom cursor. Its row in a tool
// table (with kMode and kCommand) is all the view needs to offer the mode.

#include "mapview/widget/tools/MapTool.h"

#include <string>
#include <vector>

namespace kvtest {

class CTraceTool : public CMapTool {
public:
    static constexpr int kMode = 40;
    static constexpr unsigned kCommand = 0xA040;
    // Where every trace tool writes; null for nowhere.
    inline static std::vector<std::string>* log = nullptr;
    // The lines of a log in one, " | " between them.
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " | ") + line;
        return text;
    }

    using CMapTool::CMapTool;
    void Press(CMapView& view, const Point& point) override
    {
        PickItemsAt(view, point);
        Log("press " + Where(point) + " picks " + std::to_string(GetPicks().size()));
    }
    void Move(CMapView& /*view*/, const Point& point, bool moved) override
    {
        Log("move " + Where(point) + (moved ? " moved" : ""));
    }
    bool Release(CMapView& /*view*/, const Point& point) override
    {
        Log("release " + Where(point));
        return true;
    }
    void Cancel(CMapView& /*view*/) override { Log("cancel"); }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorZoom; }

private:
    static std::string Where(const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static void Log(const std::string& what)
    {
        if (log)
            log->push_back(what);
    }
};

} // namespace kvtest
