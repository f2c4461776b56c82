#pragma once

#include <cstddef>
#include <cstdint>

namespace kvtest {

// Failures of the system's file calls, for the code of this test program:
// it is linked with write, fcntl and fdatasync wrapped (see
// tests/CMakeLists.txt), and while a FileCallFaults lives those calls fail
// on regular files the way it was told, as a file system or a full disk
// would. Everything else reaches the system unchanged. One at a time.
class FileCallFaults {
public:
    enum class Direct {
        Taken,          // direct writes work (whatever the file system does)
        FlagRefused,    // setting O_DIRECT fails with EINVAL (as on ramfs)
        WritesRefused,  // O_DIRECT is set, but direct writes fail with EINVAL
    };

    FileCallFaults();
    FileCallFaults(const FileCallFaults&) = delete;
    FileCallFaults& operator=(const FileCallFaults&) = delete;
    ~FileCallFaults();

    Direct direct = Direct::Taken;
    // Bytes the disk still takes: a write past them is cut short (to whole
    // pages on a direct descriptor), and one with none left fails with
    // ENOSPC. Unlimited when negative.
    std::int64_t spaceLeft = -1;
    // errno of every fdatasync; 0: it works.
    int syncErrno = 0;

    // What happened meanwhile.
    std::size_t directSet = 0;        // O_DIRECT was set on a descriptor
    std::size_t directRefusals = 0;   // refused settings of O_DIRECT or direct writes,
                                      // also where the file system refused them
    std::size_t directBytes = 0;      // bytes written through O_DIRECT
};

} // namespace kvtest
