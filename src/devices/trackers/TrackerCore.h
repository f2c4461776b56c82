#pragma once

#include "devices/trackers/IGpsTracker.h"
#include "devices/trackers/TrackerLog.h"
#include "geo/base/ThreadHandle.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// What both live trackers share: the fix and the log under one lock, the
// worker thread and its stop flag. A worker that keeps failing at once is
// held back between tries so an unplugged receiver does not make it spin.
class TrackerCore : public IGpsTracker {
public:
    // How long a worker waits before it tries again after a read that failed at once.
    static constexpr std::chrono::milliseconds RetryPause{200};

    bool IsConnected() const override;
    bool GetFix(GpsFix& fix) const override;
    bool SetLogFile(const std::wstring& path) override;

protected:
    TrackerCore() = default;
    ~TrackerCore() override = default;

    // Runs the worker; false (not connected) when no thread starts.
    bool StartWorker(std::function<void()> work);
    // Sets the stop flag, wakes the worker and waits for it to end.
    void StopWorker();
    bool Stopping() const { return stop_; }
    // Waits out the rest of RetryPause after a try that began at start;
    // returns early when the tracker stops.
    void PauseAfter(std::chrono::steady_clock::time_point start);

    mutable std::mutex lock_;  // guards everything below
    GpsFix fix_;
    TrackerLog log_;
    bool connected_ = false;

private:
    std::atomic<bool> stop_{false};
    std::mutex wakeLock_;
    std::condition_variable wake_;
    ThreadHandle worker_;
};
