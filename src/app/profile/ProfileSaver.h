#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

// Writes a profile's file on a thread of its own, so that the thread that
// changes a setting never waits for the disk. Each save replaces the whole
// file through AtomicFile (temporary file, data sync, rename, folder sync),
// so the file on disk is always one complete text that was handed over.
// Texts are written in the order they were handed over; a text still waiting
// when a newer one arrives is dropped, the newer one holding all of it.
class ProfileSaver {
public:
    ProfileSaver();
    ProfileSaver(const ProfileSaver&) = delete;
    ProfileSaver& operator=(const ProfileSaver&) = delete;
    // Writes what was handed over, then ends the thread.
    ~ProfileSaver();

    // Hands over the whole file: bytes to be written at the path (UTF-8). A
    // new file gets the mode (less the umask). Returns at once.
    void Save(std::string path, std::string bytes, mode_t mode);

    // Waits until every text handed over is on disk or has failed. True when
    // the last save succeeded or nothing was saved yet.
    bool Wait();

    // Whether the last finished save failed; does not wait.
    bool LastSaveFailed() const;

    // Waits for every saver of the process to write what it was handed: for
    // readers of a profile file that another profile object may be writing.
    static void WaitForAll();

private:
    struct Job {
        std::string path;
        std::string bytes;
        mode_t mode = 0600;
    };

    void Run();
    // Waits until nothing is waiting or being written; the lock is held.
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // a job arrived, or the saver ends
    std::condition_variable m_idle; // a job finished
    std::optional<Job> m_pending;
    bool m_writing = false;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};
