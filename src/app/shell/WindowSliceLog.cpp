/*
 * Measures the gaps between turns of the window thread's event loop with a short repeating timer.
 * Each tick compares wall time and thread CPU time with those of the tick before, and logs the gap
 * when it is long enough.
 */
#include "app/shell/WindowSliceLog.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int TurnIntervalMs = 5;
constexpr std::int64_t ReportedFromUs = 16'000; // a frame at 60 Hz

std::int64_t WallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t ThreadCpuMicroseconds()
{
    timespec now{};
    // This clock counts the calling thread only, so two readings can be subtracted only when both
    // come from the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

void WindowSliceLog::InstallIfAsked()
{
    const char* path = std::getenv("KV_SLICE_LOG");
    if (path == nullptr || *path == '\0' || QCoreApplication::instance() == nullptr)
        return;
    std::FILE* file = std::fopen(path, "ae");
    if (file == nullptr)
        return;
    auto* log = new WindowSliceLog(file);
    log->setParent(QCoreApplication::instance());
    log->startTimer(TurnIntervalMs, Qt::PreciseTimer);
}

WindowSliceLog::WindowSliceLog(std::FILE* file)
    : m_file(file), m_lastWall(WallMicroseconds()), m_lastCpu(ThreadCpuMicroseconds())
{
}

WindowSliceLog::~WindowSliceLog() { std::fclose(m_file); }

void WindowSliceLog::timerEvent(QTimerEvent* /*event*/)
{
    const std::int64_t wall = WallMicroseconds();
    const std::int64_t cpu = ThreadCpuMicroseconds();
    // A tick 21 ms after the last one, with 4 ms of CPU used, logs 21.0 and 4.0: the thread was
    // mostly waiting, not computing.
    if (wall - m_lastWall >= ReportedFromUs) {
        std::fprintf(m_file, "%lld %.1f %.1f\n", static_cast<long long>(wall), (wall - m_lastWall) / 1000.0,
                     (cpu - m_lastCpu) / 1000.0);
        std::fflush(m_file);
    }
    // Moved on at short gaps too, so that they do not add up to a reported one.
    m_lastWall = wall;
    m_lastCpu = cpu;
}
