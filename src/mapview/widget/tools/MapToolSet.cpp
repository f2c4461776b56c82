/*
 * Builds the tools of a view from its table rows and keeps the mode through an action. BeginAction
 * saves the current mode, SetMode may pass the action on to other tools, and EndAction restores
 * the saved mode. Lookups by mode fall back to a tool that ignores the left button, so callers
 * need no null check.
 */
#include "mapview/widget/tools/MapToolSet.h"

#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/RightButtonTool.h"

#include <algorithm>

namespace {

// Stands for a mode id no row names: the left button starts nothing.
class CNoTool : public CMapTool {
public:
    using CMapTool::CMapTool;
    void OnLeftButton(CMapView& /*view*/, const Point& /*point*/) override {}
};

} // namespace

CMapToolSet::CMapToolSet(CMapView& view, std::span<const MapToolRow> rows)
    : m_view(view), m_rows(rows.begin(), rows.end()), m_none(std::make_unique<CNoTool>(*this))
{
    for (const MapToolRow& row : m_rows) {
        std::unique_ptr<CMapTool> tool = row.make(*this);
        // The mode is set after construction, so a tool's constructor still sees -1. For a
        // repeated mode emplace keeps the first tool, which matches FindRow, where the first row
        // wins too.
        tool->m_mode = row.mode;
        m_tools.emplace(row.mode, std::move(tool));
    }
    // The right button's action is the view's own: a table without it still
    // gets the tool.
    m_right = Get<CRightButtonTool>(CMapView::ModeRightButton);
    if (m_right == nullptr) {
        auto right = std::make_unique<CRightButtonTool>(*this);
        m_right = right.get();
        right->m_mode = CMapView::ModeRightButton;
        // Assignment by index also replaces a tool of another class that a row made for this mode.
        m_tools[CMapView::ModeRightButton] = std::move(right);
    }
}

// Defined here because the header only declares CMapTool, and unique_ptr needs the complete type
// to delete it.
CMapToolSet::~CMapToolSet() = default;

CMapTool& CMapToolSet::Find(int mode) const
{
    const auto it = m_tools.find(mode);
    return it != m_tools.end() ? *it->second : *m_none;
}

const MapToolRow* CMapToolSet::FindRow(int mode) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [mode](const MapToolRow& r) { return r.mode == mode; });
    return it != m_rows.end() ? &*it : nullptr;
}

const MapToolRow* CMapToolSet::FindCommand(unsigned id) const
{
    // 0 marks a row without a command; without this test it would match the first such row.
    if (id == 0)
        return nullptr;
    const auto it =
        std::find_if(m_rows.begin(), m_rows.end(), [id](const MapToolRow& r) { return r.commandId == id; });
    return it != m_rows.end() ? &*it : nullptr;
}

void CMapToolSet::Enter(int mode)
{
    // The cancel comes first because ending an action restores the earlier mode, which would
    // overwrite the new one.
    m_view.CancelToolAction();
    m_view.StopDrawing();
    m_view.SetToolMode(mode);
    if (Find(mode).PicksSheets())
        m_view.HighlightSheetline(nullptr);
    m_view.UpdateCursor();
}

void CMapToolSet::Forget(const CMapItem* item)
{
    for (auto& [mode, tool] : m_tools)
        tool->Forget(item);
}

void CMapToolSet::BeginAction(int mode, const Point& start)
{
    // What the last action picked or linked is dropped, whichever tool had it.
    for (auto& [toolMode, tool] : m_tools)
        tool->Reset();
    // Saved before m_mode is overwritten, or the action would end in its own mode.
    m_before = m_mode;
    m_start = start;
    m_mode = mode;
    m_running = true;
}

void CMapToolSet::EndAction()
{
    m_running = false;
    m_mode = m_before;
}
