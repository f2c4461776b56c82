#pragma once

#include "app/commands/CommandHandlers.h"

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class CRouteMapView;
class IGpsTracker;
struct AppSettings;

// The document's map view following a GPS receiver (Device/Start and Stop
// Live Tracking): the tracker the settings name, polled on a timer into the
// map's information box.
class CRouteMapLiveTracking {
public:
    explicit CRouteMapLiveTracking(CRouteMapView& view);
    ~CRouteMapLiveTracking();
    CRouteMapLiveTracking(const CRouteMapLiveTracking&) = delete;
    CRouteMapLiveTracking& operator=(const CRouteMapLiveTracking&) = delete;

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapLiveTracking>& Commands();

    // Follows the receiver the settings name ("NmeaInterface", its port and
    // rate): the information box shows its fix every "NmeaIntervalmsec"
    // (at least kMinLivePollMs) and "NmeaActive" is set while it runs.
    // Nothing when it runs already; a receiver that does not answer is
    // reported and nothing runs.
    void Start();
    // Hides the box, drops the tracker and clears "NmeaActive"; nothing
    // when not running.
    void Stop();
    // Shows the tracker's last fix in the information box.
    void Poll();
    bool IsRunning() const { return m_tracker != nullptr; }
    const QTimer& GetTimer() const { return m_timer; }
    static constexpr int kMinLivePollMs = 200;
    // Makes the tracker of the settings; the default opens the receiver.
    // Tests pose one of their own.
    std::function<std::unique_ptr<IGpsTracker>(const AppSettings&)> createTracker;
    // The current time in seconds since 1970 (UTC); tests pose their own.
    std::function<std::int64_t()> currentTime;

private:
    // The tracker the settings name, opened; null when none could be made.
    std::unique_ptr<IGpsTracker> CreateTracker(const AppSettings& settings) const;

    CRouteMapView& m_view;
    std::unique_ptr<IGpsTracker> m_tracker; // null while live tracking is off
    QTimer m_timer;
};
