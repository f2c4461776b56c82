#pragma once

#include "platform/core/Geometry.h"

#include <QFont>

#include <string>

class IMapServer;
class QPainter;
class QRegion;
class TabbedTextTable;

// The record of the information box: a position with a course (degrees
// clockwise from north) and a text of LF-separated lines of TAB-separated
// cells. 1e25 marks an unset value.
struct MapInfoBox {
    double longitude = 1e25;
    double latitude = 1e25;
    double course = 1e25;
    std::wstring text;
};

// The information box of a map view with its kind (0 none, 1 the symbol in
// the middle, 2 and 3 the symbol at the box's position): the text box in a
// corner of the view, moved away from the symbol, and the position symbol.
class CInfoBoxOverlay {
public:
    static constexpr int kSymbolSize = 75;

    CInfoBoxOverlay();

    // Stores the box and its kind; true when either changed.
    bool Set(const MapInfoBox& info, int kind);
    // No box any more (kind 0, every value unset).
    void Clear();
    const MapInfoBox& GetInfo() const { return m_info; }
    int GetKind() const { return m_kind; }
    // The corner the text box went to in the last paint: 2 right, 8 bottom.
    int GetPlacement() const { return m_placement; }

    // Draws the text box and the symbol over the server's client area; true
    // when the symbol is shown.
    bool Draw(QPainter* painter, IMapServer& server);
    // Where the box may be drawn now: its symbol and its text box in every
    // corner it may move to.
    void AddFootprint(QRegion* region, IMapServer& server) const;

private:
    // Where the symbol stands (the middle for kind 1); false when it is not shown.
    bool GetSymbolPosition(IMapServer& server, Point* p) const;
    // The text as a table, its second column right-aligned.
    void SetTable(TabbedTextTable* table) const;
    void DrawSymbol(QPainter* painter, const Point& p) const;

    MapInfoBox m_info;
    int m_kind = 0;
    int m_placement = 0;
    QFont m_font;
};
