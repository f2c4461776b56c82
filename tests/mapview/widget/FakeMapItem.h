/*
 * Gives widget tests a map item whose pixels and answers are known in advance. The rectangle set
 * at construction decides both painting and hit testing, and the map server is not asked, so the
 * item keeps its painter coordinates wherever the map lies. Tests watch it through the painted
 * pixels, through the log, which keeps the order of calls across items that share it, and through
 * the hooks destroyed and onDraw. Links, dragging, inserting and snapping are answered with no or
 * do nothing.
 */
#pragma once

// A map item that is a filled rectangle: it is hit inside its rectangle, draws
// it in its colour, draws a halo (the rectangle grown by 6 pixels) while
// selected, and writes what it does into a shared log.

#include "mapview/draw/MapItem.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <functional>
#include <string>
#include <vector>

namespace kvtest {

class FakeMapItem : public CMapItem {
public:
    // The log is borrowed and has to outlive the item; null turns logging off. The colour has red
    // in its low byte, so 0x0000FF is pure red.
    FakeMapItem(std::string name, Rect rect, COLORREF colour, std::vector<std::string>* log)
        : m_name(std::move(name)), m_rect(rect), m_colour(colour), m_log(log)
    {
    }
    ~FakeMapItem() override
    {
        if (destroyed)
            *destroyed = true;
    }

    // Set by a test to learn when the item is deleted. The flag it points to must still exist
    // then.
    bool* destroyed = nullptr;
    // Runs after the rectangle is painted, while the caller is still inside Draw, so a test can
    // act in the middle of drawing.
    std::function<void()> onDraw;

    MetaItem GetMetaItem() const override { return MetaItem{}; }
    // Returns the state before the call, not the new one.
    bool SetSelected(bool selected) override { return std::exchange(m_selected, selected); }
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override { return std::exchange(m_radius, radius); }
    int GetHitRadius() const override { return m_radius; }
    COLORREF GetColor() const override { return m_colour; }
    COLORREF GetHaloColor() const override { return 0x7FFF7F; }
    bool GetFirstPosition(double*) const override { return false; }
    Waypoint* GetFirstPoint() const override { return nullptr; }
    Waypoint* GetLastPoint() const override { return nullptr; }
    bool GetCaption(std::wstring*) const override { return false; }

    bool DrawHalo(QPainter* overlay, IMapServer*, MapSymbolServer*, bool*) override
    {
        // Leaves before logging, so a "halo" entry means that a halo was painted.
        if (!m_selected)
            return false;
        Log("halo");
        // A rectangle {40, 30, 50, 40} gets the halo {34, 24, 56, 46}, 22 pixels each way.
        overlay->fillRect(ToQRect(Rect{m_rect.left - 6, m_rect.top - 6, m_rect.right + 6, m_rect.bottom + 6}),
                          ToQColor(GetHaloColor()));
        return true;
    }
    bool Draw(QPainter* painter, IMapServer*, MapSymbolServer*, bool*, LabelRectList*) override
    {
        Log("draw");
        painter->fillRect(ToQRect(m_rect), ToQColor(m_colour));
        if (onDraw)
            onDraw();
        return true;
    }
    bool HitTest(IMapServer*, Point pt) override
    {
        // Right and bottom are exclusive: {40, 30, 50, 40} is hit at 49,39 but not at 50,40, and
        // an empty rectangle is not hit at all. The hit radius plays no part.
        return pt.x >= m_rect.left && pt.x < m_rect.right && pt.y >= m_rect.top && pt.y < m_rect.bottom;
    }
    bool IsInsideRect(IMapServer*, const Rect*) override { return false; }
    bool GetLink(std::wstring*) const override { return false; }
    void OnClickSelected(IMapServer*, Point) override { Log("clickSelected"); }
    bool CanDragAt(IMapServer*, Point, bool*) override { return false; }
    void DragTo(IMapServer*, Point, bool) override {}
    void EndDrag(IMapServer*, Point) override {}
    void CancelDrag() override {}
    void EndInsert(IMapServer*, Point) override {}
    void CancelInsert() override {}
    bool CanInsertAt2(IMapServer*, Point) override { return false; }
    bool HitTestBranchStart(IMapServer*, Point, Waypoint**) override { return false; }
    bool CanSyncAt(IMapServer*, Point) override { return false; }
    bool IsSnapTarget() const override { return false; }
    bool DrawPointMarker(QPainter*, const Point*, MapSymbolServer*, int) override { return false; }
    unsigned ProjectPoint(IMapServer*, Waypoint*, Point*, std::size_t) override { return 0; }

    const std::string& Name() const { return m_name; }

private:
    void Log(const char* what)
    {
        // Entries read like "item:draw", so items sharing a log can be told apart.
        if (m_log)
            m_log->push_back(m_name + ":" + what);
    }

    std::string m_name;
    Rect m_rect;
    COLORREF m_colour;
    std::vector<std::string>* m_log;
    bool m_selected = false;
    int m_radius = 5;
};

} // namespace kvtest
