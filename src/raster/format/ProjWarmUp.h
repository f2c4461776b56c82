#pragma once

#include <thread>

// PROJ opens its database when the process makes its first projection and
// keeps it open for every later context, on any thread: the first projection
// pays for opening it and reading its schema (tens of milliseconds), later
// ones do not. A warm-up makes that first projection on a thread of its own,
// so that a thread that must answer quickly (the window's, at start) finds
// the database open. A projection made meanwhile elsewhere waits for PROJ's
// database lock at most and gives the same result. The destructor waits for
// the warm-up to end.
class ProjWarmUp {
public:
    ProjWarmUp();
    ~ProjWarmUp();
    ProjWarmUp(const ProjWarmUp&) = delete;
    ProjWarmUp& operator=(const ProjWarmUp&) = delete;

private:
    std::thread m_thread;
};
