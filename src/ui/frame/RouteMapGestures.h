#pragma once

#include "platform/core/Geometry.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class CRouteMapView;
class MapGestureRecorder;

// Right-button gestures on the document's map: the canvas hands the drag to
// the recorder, a recognised gesture runs its menu command, and the main
// window's status line tells what happened.
class CRouteMapGestures {
public:
    explicit CRouteMapGestures(CRouteMapView& view);
    ~CRouteMapGestures();
    CRouteMapGestures(const CRouteMapGestures&) = delete;
    CRouteMapGestures& operator=(const CRouteMapGestures&) = delete;

    // The recorder's set from "GesturesV2" (the built-in set when empty).
    void Load();
    // "Mouse Gesture: <text>" in the main window's status line; null
    // restores its idle text. With clearLater the idle text comes back after
    // kGestureStatusMs.
    void SetStatus(const std::wstring* text, bool clearLater);
    MapGestureRecorder& GetRecorder() { return *m_recorder; }
    const QTimer& GetStatusTimer() const { return m_statusTimer; }
    static constexpr int kGestureStatusMs = 2000;
    // Runs a recognised gesture's command; the main window sets it so that
    // the command takes its routing and its rule. Without it the view, then
    // the document, answers the command while it is enabled.
    std::function<void(unsigned id)> runCommand;

    // The canvas's drag.
    void Begin(const Point& point);
    void Track(const Point& point);
    void End();
    void Cancel();

private:
    CRouteMapView& m_view;
    std::unique_ptr<MapGestureRecorder> m_recorder;
    QTimer m_statusTimer;
};
