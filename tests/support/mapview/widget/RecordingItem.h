/*
 * Stands in for a map item whose place is a fixed rectangle in client pixels; the map server
 * passed to its methods is ignored. Plain hits and link or branch targets depend on that
 * rectangle, while the other answers come from fields or are constant. For a link or branch, the
 * source hands out its end point, the target is asked whether it accepts, and the target then logs
 * the source's name. Several items can share one log, which shows the order of calls across them.
 */
#pragma once

// A map item that is a rectangle and writes every tool call it receives into a
// shared log as "<name>:<call>", so a test sees which calls a mouse action
// made and in what order. What the item answers is set by its fields.

#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <string>
#include <vector>

namespace kvtest {

class RecordingItem : public CMapItem {
public:
    RecordingItem(std::string name, Rect rect, std::vector<std::string>* log)
        : m_name(std::move(name)), m_rect(rect), m_log(log)
    {
        end.lon = 1.5;
        end.lat = 2.5;
    }

    // The answers.
    bool draggable = false;   // CanDragAt
    bool exclusive = false;   // its out value
    bool hasEnd = false;      // HitTestEnd and HitTestBranchStart hit `end`
    bool acceptsLink = false; // CanLinkTo and CanBranchTo
    bool insertable = false;  // BeginInsert
    bool inside = false;      // IsInsideRect
    Waypoint end;             // the end point handed out
    Waypoint first;           // GetFirstPoint
    // Set to true by the destructor when not null, so a test can see when the item dies; the
    // variable must outlive the item.
    bool* destroyed = nullptr;

    ~RecordingItem() override
    {
        if (destroyed)
            *destroyed = true;
    }

    const std::string& Name() const { return m_name; }

    MetaItem GetMetaItem() const override { return MetaItem{}; }
    // Gives back the previous state: selecting a fresh item twice answers false, then true.
    // SetHitRadius works the same way.
    bool SetSelected(bool selected) override { return std::exchange(m_selected, selected); }
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override { return std::exchange(m_radius, radius); }
    int GetHitRadius() const override { return m_radius; }
    COLORREF GetColor() const override { return 0x00C000; }
    COLORREF GetHaloColor() const override { return 0xFFFFFF; }
    bool GetFirstPosition(double*) const override { return false; }
    // Hands out the item's own field for writing although the method is const; the pointer is good
    // only while the item lives.
    Waypoint* GetFirstPoint() const override { return const_cast<Waypoint*>(&first); }
    Waypoint* GetLastPoint() const override { return const_cast<Waypoint*>(&end); }
    bool GetCaption(std::wstring*) const override { return false; }
    bool DrawHalo(QPainter*, IMapServer*, MapSymbolServer*, bool*) override { return false; }
    bool Draw(QPainter* painter, IMapServer*, MapSymbolServer*, bool*, LabelRectList*) override
    {
        painter->fillRect(ToQRect(m_rect), ToQColor(GetColor()));
        return true;
    }
    // The hit radius plays no part: with left at 10, x = 9 misses even though the radius is 5.
    bool HitTest(IMapServer*, Point pt) override { return Contains(pt); }
    bool IsInsideRect(IMapServer*, const Rect*) override
    {
        Log("inside");
        // The rectangle passed in is not looked at; the field alone decides.
        return inside;
    }
    bool GetLink(std::wstring*) const override { return false; }
    void OnClickSelected(IMapServer*, Point) override { Log("clickSelected"); }
    bool CanDragAt(IMapServer*, Point, bool* isExclusive) override
    {
        // Logged before the answer is known, so a refused drag shows as well. The out value is
        // written in both cases and the pointer must not be null; the point is not checked against
        // the rectangle.
        Log("canDrag");
        *isExclusive = exclusive;
        return draggable;
    }
    bool BeginDrag(IMapServer*, Point, std::unique_ptr<RoutingContext>&) override
    {
        Log("beginDrag");
        // The routing context is left with the caller, as in BeginInsert.
        return true;
    }
    void DragTo(IMapServer*, Point, bool) override { Log("dragTo"); }
    void EndDrag(IMapServer*, Point) override { Log("endDrag"); }
    void CancelDrag() override { Log("cancelDrag"); }
    bool BeginInsert(IMapServer*, Point, std::unique_ptr<RoutingContext>&) override
    {
        Log("beginInsert");
        // A refused insert is in the log too.
        return insertable;
    }
    void InsertDragTo(IMapServer*, Point, bool) override { Log("insertTo"); }
    void EndInsert(IMapServer*, Point) override { Log("endInsert"); }
    void CancelInsert() override { Log("cancelInsert"); }
    bool EraseInRect(IMapServer*, const Rect*) override
    {
        Log("eraseInRect");
        return true;
    }
    bool EraseAt(IMapServer*, const Point*) override
    {
        Log("eraseAt");
        return true;
    }
    bool CanInsertAt2(IMapServer*, Point) override { return false; }
    bool SplitAt(IMapServer*, Point) override
    {
        Log("splitAt");
        return true;
    }
    bool HitTestEnd(IMapServer*, Point, Waypoint** out) override
    {
        Log("hitEnd");
        // On a miss the caller's pointer keeps its old value.
        if (hasEnd)
            *out = &end;
        return hasEnd;
    }
    bool CanLinkTo(IMapServer*, Point pt, CMapItem* source, Waypoint*) override
    {
        // Not logged, unlike LinkTo. An item refuses itself as source, and otherwise needs both
        // acceptsLink and a point inside its rectangle.
        return source != this && acceptsLink && Contains(pt);
    }
    bool LinkTo(IMapServer*, Point, CMapItem* source, Waypoint*) override
    {
        // The source must be a RecordingItem, as the cast is unchecked. The entry carries the
        // target's name first: linking a to b gives "b:linkFrom:a".
        Log("linkFrom:" + static_cast<RecordingItem*>(source)->Name());
        return true;
    }
    bool HitTestBranchStart(IMapServer*, Point, Waypoint** out) override
    {
        Log("hitBranch");
        // Hands out the same point as HitTestEnd, so one field switches both on; only the log
        // entry tells them apart.
        if (hasEnd)
            *out = &end;
        return hasEnd;
    }
    bool CanBranchTo(IMapServer*, Point pt, CMapItem* source) override
    {
        // Same conditions as for a link, so a test cannot allow one and refuse the other.
        return source != this && acceptsLink && Contains(pt);
    }
    bool BranchTo(IMapServer*, Point, CMapItem* source, Waypoint*) override
    {
        Log("branchFrom:" + static_cast<RecordingItem*>(source)->Name());
        return true;
    }
    bool CanSyncAt(IMapServer*, Point) override { return false; }
    bool SyncAt(IMapServer*, Point) override
    {
        Log("syncAt");
        return true;
    }
    bool IsSnapTarget() const override { return false; }
    bool DrawPointMarker(QPainter*, const Point*, MapSymbolServer*, int) override { return false; }
    unsigned ProjectPoint(IMapServer*, Waypoint*, Point*, std::size_t) override { return 0; }

private:
    bool Contains(Point pt) const
    {
        // The right and bottom edges are outside: left 10 and right 20 take x from 10 to 19, so
        // rectangles that touch share no pixel and an empty one is never hit.
        return pt.x >= m_rect.left && pt.x < m_rect.right && pt.y >= m_rect.top && pt.y < m_rect.bottom;
    }
    void Log(const std::string& what)
    {
        // Without a log the item still answers as usual and only the entries are lost.
        if (m_log)
            m_log->push_back(m_name + ":" + what);
    }

    std::string m_name;
    Rect m_rect;
    std::vector<std::string>* m_log;
    bool m_selected = false;
    int m_radius = 5;
};

} // namespace kvtest
