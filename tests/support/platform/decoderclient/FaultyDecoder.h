#pragma once

// The picture decoder with planted faults (the test build of
// korvalinde-decoder that KV_DECODER_FAULTS_PROGRAM names) in place of the
// program's, and the processes it notes.

#include "platform/decoderclient/PictureChild.h"
#include "support/TestSupport.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kvtest {

// The decoder with planted faults, for as long as it lives; the processes
// it notes (KV_DECODER_FAULT_NOTE) are written to a file of the folder.
class FaultyDecoder {
public:
    explicit FaultyDecoder(const char* fault, const TempFolder* folder = nullptr)
    {
        PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
        ::setenv("KV_DECODER_FAULT", fault, 1);
        if (folder != nullptr) {
            note_ = folder->Path("noted");
            ::unlink(note_.c_str());
            ::setenv("KV_DECODER_FAULT_NOTE", note_.c_str(), 1);
        }
    }
    ~FaultyDecoder()
    {
        ::unsetenv("KV_DECODER_FAULT");
        ::unsetenv("KV_DECODER_FAULT_NOTE");
        PictureChild::SetProgram({});
        PictureChild::SetLimits(std::chrono::milliseconds(0), 0);
    }
    FaultyDecoder(const FaultyDecoder&) = delete;
    FaultyDecoder& operator=(const FaultyDecoder&) = delete;

    // The processes noted so far.
    std::vector<pid_t> Noted() const
    {
        std::vector<pid_t> noted;
        std::ifstream in(note_);
        for (long id = 0; in >> id;)
            noted.push_back(static_cast<pid_t>(id));
        return noted;
    }

private:
    std::string note_;
};

// Whether the process ends: it is killed rather than left to run on (it
// never ends by itself). True also when it is gone already.
inline bool Ends(pid_t id)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, id, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, 60000);
    ::close(fd);
    return ready == 1;
}

} // namespace kvtest
