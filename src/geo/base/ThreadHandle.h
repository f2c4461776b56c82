#pragma once

#include <functional>
#include <memory>
#include <thread>

// One worker thread held by its owner. The owner keeps the thread's stop
// flag, wake-up signals and locks itself; to stop the worker it sets its flag,
// wakes it and calls Wait. A thread is never ended from outside: a worker
// must notice its owner's stop flag, and blocking reads must be bounded or
// unblocked by closing what they read.
class ThreadHandle {
public:
    // Wait without a time limit.
    static constexpr int WaitForever = -1;

    // Holds no thread.
    ThreadHandle();
    ThreadHandle(const ThreadHandle&) = delete;
    ThreadHandle& operator=(const ThreadHandle&) = delete;
    // A thread still held is waited for without limit: its owner must have
    // asked it to stop before the handle goes.
    ~ThreadHandle();

    // Runs the function on a new thread at once. False when a thread is
    // already held (it is left alone), for an empty function, or when no
    // thread can be created.
    bool Start(std::function<void()> function);

    // True at once when no thread is held. Otherwise waits at most the given
    // milliseconds (WaitForever, or any negative value: without limit) for
    // the thread to end; true when it ended, and the thread is then
    // forgotten, so Start may run a new one. False on time-out, with the
    // thread still held.
    bool Wait(int milliseconds);

    // Whether a thread is held (it may have finished its work already).
    bool IsHeld() const { return m_thread.joinable(); }

private:
    struct State;

    std::thread m_thread;
    std::shared_ptr<State> m_state;
};
