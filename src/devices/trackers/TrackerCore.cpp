/*
 * Holds the fix, the log and the connection flag behind lock_ for polling callers, and starts,
 * pauses and stops the worker thread.
 */
#include "devices/trackers/TrackerCore.h"

bool TrackerCore::IsConnected() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    return connected_;
}

bool TrackerCore::GetFix(GpsFix& fix) const
{
    const std::lock_guard<std::mutex> hold(lock_);
    if (!connected_ || !fix_.HasPosition())
        return false;
    fix = fix_;
    return true;
}

bool TrackerCore::SetLogFile(const std::wstring& path)
{
    const std::lock_guard<std::mutex> hold(lock_);
    log_.Close();
    return path.empty() || log_.Create(path);
}

bool TrackerCore::StartWorker(std::function<void()> work)
{
    stop_ = false;
    {
        // Reset before the thread starts, or the worker's first fix could be wiped.
        const std::lock_guard<std::mutex> hold(lock_);
        fix_ = GpsFix{};
        connected_ = true;
    }
    if (worker_.Start(std::move(work)))
        return true;
    const std::lock_guard<std::mutex> hold(lock_);
    connected_ = false;
    return false;
}

void TrackerCore::StopWorker()
{
    {
        // Setting the flag under wakeLock_ keeps the wake-up from falling between PauseAfter's
        // check and its wait.
        const std::lock_guard<std::mutex> hold(wakeLock_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.Wait(ThreadHandle::WaitForever);
    const std::lock_guard<std::mutex> hold(lock_);
    connected_ = false;
}

void TrackerCore::PauseAfter(std::chrono::steady_clock::time_point start)
{
    std::unique_lock<std::mutex> hold(wakeLock_);
    // A try that took 50 ms waits 150 more; one of 1500 ms does not wait.
    wake_.wait_until(hold, start + RetryPause, [this] { return stop_.load(); });
}
