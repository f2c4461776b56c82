#include "geo/base/ThreadHandle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <utility>

// What the worker shares with its handle: set once the function has returned.
struct ThreadHandle::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

ThreadHandle::ThreadHandle() = default;

ThreadHandle::~ThreadHandle()
{
    Wait(WaitForever);
}

bool ThreadHandle::Start(std::function<void()> function)
{
    if (m_thread.joinable() || !function)
        return false;
    auto state = std::make_shared<State>();
    try {
        m_thread = std::thread([state, work = std::move(function)]() {
            work();
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_state = std::move(state);
    return true;
}

bool ThreadHandle::Wait(int milliseconds)
{
    if (!m_thread.joinable())
        return true;
    if (milliseconds >= 0) {
        std::unique_lock lock(m_state->mutex);
        if (!m_state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [this] { return m_state->done; }))
            return false;
    }
    // The function has returned (or the wait is unbounded): the join ends at once or when it does.
    m_thread.join();
    m_state.reset();
    return true;
}
