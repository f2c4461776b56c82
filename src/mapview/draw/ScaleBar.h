#pragma once

#include "geo/calc/Units.h"

#include <QFont>

class IMapServer;
class QPainter;

// The scale bar drawn in the lower-left corner of the map, on screen and on
// printed pages.
class CScaleBar {
public:
    virtual ~CScaleBar() = default;
    // Draws the bar for the server's current view; false when none is drawn.
    virtual bool Draw(QPainter* painter, IMapServer* server) = 0;
    // 0 metric, 1 imperial.
    virtual void SetUnitSystem(int system) = 0;
};

// Measures the ground length along 100 pixels of the horizontal line through
// the middle of the view, rounds
// it to a nice length of the unit system and draws a ruler of that length in a
// box filled with the painter's brush, labelled in the application font.
class CSimpleScaleBar : public CScaleBar {
public:
    // Ground lengths from this many metres up show more than half the earth
    // per 100 pixels: no bar is drawn.
    static constexpr double LongestMeasuredLength = 20000000.0;

    // The application font, metric units. Needs the GUI application.
    CSimpleScaleBar();

    // False, with nothing drawn, when a point of the measured line cannot be converted,
    // when the view shows LongestMeasuredLength or more per 100 pixels, or when
    // the two points give no ground length (a degenerate view).
    bool Draw(QPainter* painter, IMapServer* server) override;
    void SetUnitSystem(int system) override { m_units.Init(system); }

private:
    QFont m_font;
    UnitSystem m_units;
};
