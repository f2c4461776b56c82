#pragma once

#include <string>
#include <string_view>

// The NMEA log of a live tracker: a new file, never one that exists. Not
// locked: its tracker writes it under the tracker's lock.
class TrackerLog {
public:
    TrackerLog() = default;
    TrackerLog(const TrackerLog&) = delete;
    TrackerLog& operator=(const TrackerLog&) = delete;
    ~TrackerLog() { Close(); }

    // Creates "<path>.nmea.txt"; false when it exists or cannot be made.
    bool Create(const std::wstring& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Failed writes are ignored: the fix matters more than the log.
    void Write(std::string_view text);

private:
    int fd_ = -1;
};
