#pragma once

#include <QObject>

#include <cstdint>
#include <cstdio>

// For measuring how long the window's thread stays away from its events: when
// the environment variable KV_SLICE_LOG names a file, a timer on that thread
// asks for a turn every few milliseconds, and every wait between two turns of
// 16 ms (a frame) or more is written there as one line,
// "<microseconds since 1970 at its end> <wall ms> <thread CPU ms>".
// The first line covers the start up to the first turn of an event loop.
// Off (nothing installed) when the variable is not set.
class WindowSliceLog : public QObject {
public:
    // Installs the log on the application when the variable asks for it.
    static void InstallIfAsked();
    ~WindowSliceLog() override;
    WindowSliceLog(const WindowSliceLog&) = delete;
    WindowSliceLog& operator=(const WindowSliceLog&) = delete;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit WindowSliceLog(std::FILE* file);
    std::FILE* m_file;
    std::int64_t m_lastWall = 0; // microseconds
    std::int64_t m_lastCpu = 0;  // microseconds of this thread
};
