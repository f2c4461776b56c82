/*
 * Collects the points of one drag from Begin to Recognise, turns them into angles and asks the
 * gesture set for a command.
 */
#include "app/gestures/MapGestureRecorder.h"

#include <cstdlib>

MapGestureRecorder::MapGestureRecorder() = default;

std::size_t MapGestureRecorder::Begin(Point point)
{
    Clear();
    m_recording = true;
    m_trail.push_back(point);
    return m_trail.size();
}

void MapGestureRecorder::AddPoint(Point point)
{
    if (!m_recording)
        return;
    if (!m_trail.empty()) {
        const Point& last = m_trail.back();
        // Both axes must be near to drop a point: after (10, 10), (13, 7) is dropped and (14, 10)
        // kept.
        if (std::abs(point.x - last.x) <= 3 && std::abs(point.y - last.y) <= 3)
            return;
    }
    m_trail.push_back(point);
}

int32_t MapGestureRecorder::Recognise()
{
    if (!m_recording)
        return GestureSet::kNotRecognised;
    AngleVector angles;
    int32_t result = GestureSet::kNotRecognised;
    // The 16 must equal the angle count m_gestures is built with.
    if (encodeStrokeAngles(m_trail, 16, angles))
        result = m_gestures.Recognise(angles);
    Clear();
    return result;
}

void MapGestureRecorder::Clear()
{
    m_recording = false;
    m_trail.clear();
}

bool MapGestureRecorder::GetCommandName(int32_t command, std::wstring& text) const
{
    return m_catalog.Lookup(command, text);
}
