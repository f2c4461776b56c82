/*
 * Each saver owns a worker thread that writes whole files in the background. Save leaves a job in
 * a single slot and wakes the worker; Run takes the job out, writes it with the lock released and
 * records the outcome. One mutex guards the slot and the flags, and waiters sleep until the slot
 * is empty and no write is running. A process-wide list of live savers lets WaitForAll visit them
 * in turn.
 */
#include "app/profile/ProfileSaver.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The savers alive in the process, for WaitForAll.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<ProfileSaver*>& Registry()
{
    static std::vector<ProfileSaver*> savers;
    return savers;
}

bool WriteWhole(const std::string& path, const std::string& bytes, mode_t mode)
{
    AtomicFile file;
    if (!file.Open(path, mode))
        return false;
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.Commit();
}

} // namespace

ProfileSaver::ProfileSaver()
{
    {
        std::lock_guard<std::mutex> guard(RegistryMutex());
        Registry().push_back(this);
    }
    // Started last, so that the members Run uses are already constructed.
    m_thread = std::thread([this] { Run(); });
}

ProfileSaver::~ProfileSaver()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    // The saver leaves the list only after the join. WaitForAll holds the list's mutex while it
    // waits, so this line blocks until it is done and the members it waits on stay alive.
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& savers = Registry();
    savers.erase(std::remove(savers.begin(), savers.end(), this), savers.end());
}

void ProfileSaver::Save(std::string path, std::string bytes, mode_t mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending = Job{std::move(path), std::move(bytes), mode};
    }
    m_wake.notify_one();
}

void ProfileSaver::WaitIdle(std::unique_lock<std::mutex>& lock)
{
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

bool ProfileSaver::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitIdle(lock);
    return !m_failed;
}

bool ProfileSaver::LastSaveFailed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

void ProfileSaver::WaitForAll()
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    for (ProfileSaver* saver : Registry()) {
        std::unique_lock<std::mutex> lock(saver->m_mutex);
        saver->WaitIdle(lock);
    }
}

void ProfileSaver::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        // A stop with a job still in the slot does not end the loop: the job is written first, and
        // the next pass finds the slot empty and returns.
        if (!m_pending)
            return;
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_writing = true;
        // The disk work runs unlocked so that Save can fill the slot meanwhile; m_writing keeps
        // waiters from taking the emptied slot for idle.
        lock.unlock();
        const bool written = WriteWhole(job.path, job.bytes, job.mode);
        lock.lock();
        m_writing = false;
        m_failed = !written;
        m_idle.notify_all();
    }
}
