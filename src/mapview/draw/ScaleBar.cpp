#include "mapview/draw/ScaleBar.h"

#include "geo/base/Geodesy.h"
#include "mapview/core/IMapServer.h"
#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <string>

CSimpleScaleBar::CSimpleScaleBar() : m_font(QGuiApplication::font()) {}

bool CSimpleScaleBar::Draw(QPainter* painter, IMapServer* server)
{
    const Rect& client = server->GetClientRect();
    const Point middle = client.Centre();
    // The ground length along the 100 pixels, summed over short steps: far
    // out, the ends may lie more than half the earth apart, and the geodesic
    // between them alone would take the short way round.
    constexpr int Steps = 20;
    constexpr int StepPixels = 100 / Steps;
    double distance = 0.0;
    double lon1 = 0.0, lat1 = 0.0;
    if (!server->PixelToGeoPt({middle.x - 50, middle.y}, &lon1, &lat1, true))
        return false;
    for (int step = 1; step <= Steps; ++step) {
        double lon2 = 0.0, lat2 = 0.0;
        if (!server->PixelToGeoPt({middle.x - 50 + step * StepPixels, middle.y}, &lon2, &lat2, true))
            return false;
        GeodesicSolution solution;
        if (!SolveInverse(solution, lon1, lat1, lon2, lat2, GeodesyMethod::Ellipsoid))
            return false;
        distance += solution.distance;
        lon1 = lon2;
        lat1 = lat2;
    }
    // No length (both points on one position) or none at all: nothing to scale.
    if (!(distance > 0.0) || distance >= LongestMeasuredLength)
        return false;

    std::wstring label;
    const double ratio = m_units.NiceScaleLength(distance, &label);
    const int length = static_cast<int>(std::floor(ratio * 100.0));
    if (length <= 0)
        return false;

    painter->save();
    painter->setFont(m_font);
    const QString text = ToQString(label);
    const int labelHeight = painter->fontMetrics().height();

    const int left = client.left + 10;
    const int bottom = client.bottom - 10;
    const int top = bottom - std::max(labelHeight, 10) - 12;
    const int right = left + length + 10;

    // The box covers left..right-1 and top..bottom-1, outline included.
    painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));

    painter->setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    const int x0 = (left + right) / 2 - length / 2;
    const int x1 = x0 + length;
    painter->drawLine(x0, bottom - 11, x1, bottom - 11);
    painter->drawLine(x0, bottom - 6, x0, bottom - 17);
    painter->drawLine(x1, bottom - 6, x1, bottom - 17);

    painter->setPen(Qt::black);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(QRect(left, top, right - left, bottom - top), Qt::AlignHCenter | Qt::AlignTop, text);
    painter->restore();
    return true;
}
