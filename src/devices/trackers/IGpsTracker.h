#pragma once

#include "devices/trackers/GpsFix.h"

#include <string>

// A GPS receiver followed live: a worker thread reads the receiver and
// keeps its last fix, which the user-interface thread polls. Every
// operation may be called from the user-interface thread.
class IGpsTracker {
public:
    virtual ~IGpsTracker() = default;

    // The receiver's link is open.
    virtual bool IsConnected() const = 0;
    // The last fix; false while not connected or without a position.
    virtual bool GetFix(GpsFix& fix) const = 0;
    // Closes the current log; with a path, creates "<path>.nmea.txt" for
    // what is received from now on. False when that file exists already or
    // cannot be made (tracking goes on without a log).
    virtual bool SetLogFile(const std::wstring& path) = 0;
};
