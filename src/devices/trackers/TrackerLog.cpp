/*
 * Writes log text straight to a file descriptor, where a negative value means no log is open.
 */
#include "devices/trackers/TrackerLog.h"

#include "platform/files/PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool TrackerLog::Create(const std::wstring& path)
{
    Close();
    const std::string file = WideToPath(path + L".nmea.txt");
    // O_EXCL makes the call fail on an existing file instead of opening it.
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

void TrackerLog::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void TrackerLog::Write(std::string_view text)
{
    while (fd_ >= 0 && !text.empty()) {
        const ssize_t put = ::write(fd_, text.data(), text.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        // A write may take only part of the text; the loop sends the rest.
        text.remove_prefix(static_cast<std::size_t>(put));
    }
}
