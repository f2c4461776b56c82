/*
 * Plays a serial device for a test: the constructor opens and unlocks a terminal pair, the code
 * under test opens the slave by its path, and the test writes bytes in at the master.
 */
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kvtest {

// A pseudo-terminal pair: the far end (master) plays the device, the
// terminal (slave) path is what the code under test opens.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave can be opened only once grantpt and unlockpt have succeeded; when a step fails
        // the path stays empty, which is what IsOpen checks.
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            char name[128];
            if (ptsname_r(master_, name, sizeof name) == 0)
                path_ = name;
        }
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    ~PseudoTerminal() { CloseFarEnd(); }

    bool IsOpen() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    int FarEnd() const { return master_; }

    bool Send(std::string_view bytes) const
    {
        while (!bytes.empty()) {
            const ssize_t put = ::write(master_, bytes.data(), bytes.size());
            if (put <= 0)
                return false;
            // A write may take only part of the bytes; the rest goes in the next round.
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    }
    void CloseFarEnd()
    {
        if (master_ >= 0)
            ::close(master_);
        // Makes a second call, such as the destructor's, do nothing.
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string path_;
};

} // namespace kvtest
