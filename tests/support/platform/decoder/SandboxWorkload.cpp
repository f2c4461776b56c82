// The picture decoder's start and sandbox alone, around a workload of the
// size and kind of a picture's decoding, for a build of another
// architecture than the program's (a 32-bit one, -m32): the filter is built
// from the calls that architecture has, and the C library of 32-bit systems
// makes other calls than the 64-bit one for the same work (mmap2, _llseek,
// fstatat64 or statx, the 64-bit time calls, socketcall).
//
//     sandbox-workload [harm] < FILE
//
// It enters the sandbox, reads the file (its standard input) whole, fills
// 64 MiB from it on four threads and sums them, sleeps a moment, asks
// about the machine as libraries do (each fails with an error), and writes
//     sum S threads 4 open E
// with the sum and the error an open was answered with, then exits with 0.
// "harm" signals its parent from inside the sandbox, which ends it with
// SIGSYS. It exits with 5 when the sandbox could not be entered.
#include "platform/decoder/DecoderSandbox.h"
#include "platform/decoder/DecoderStart.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Bytes = std::size_t{64} << 20;
constexpr int Threads = 4;

struct Share {
    const std::uint8_t* file = nullptr;
    std::size_t fileBytes = 0;
    std::uint8_t* block = nullptr;
    std::size_t first = 0;
    std::size_t end = 0;
    std::uint64_t sum = 0;
};

void* Fill(void* argument)
{
    auto* share = static_cast<Share*>(argument);
    for (std::size_t i = share->first; i < share->end; ++i) {
        share->block[i] = static_cast<std::uint8_t>(share->file[i % share->fileBytes] + i);
        share->sum += share->block[i];
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (!DecoderStart::Begin({0, 1, 2}) || !DecoderSandbox::Enter())
        return 5;
    if (argc > 1 && std::strcmp(argv[1], "harm") == 0)
        ::kill(::getppid(), SIGCONT);

    struct stat info {};
    if (::fstat(0, &info) != 0 || info.st_size <= 0)
        return 2;
    std::vector<std::uint8_t> file(static_cast<std::size_t>(info.st_size));
    if (::lseek(0, 0, SEEK_SET) != 0 || ::pread(0, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        return 2;

    auto* block = static_cast<std::uint8_t*>(std::malloc(Bytes));
    if (block == nullptr)
        return 3;
    Share shares[Threads];
    pthread_t threads[Threads];
    for (int t = 0; t < Threads; ++t) {
        shares[t] = {file.data(), file.size(), block, Bytes / Threads * t, Bytes / Threads * (t + 1), 0};
        if (::pthread_create(&threads[t], nullptr, Fill, &shares[t]) != 0)
            return 3;
    }
    std::uint64_t sum = 0;
    for (int t = 0; t < Threads; ++t) {
        ::pthread_join(threads[t], nullptr);
        sum += shares[t].sum;
    }
    std::free(block);

    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const timespec moment{0, 1000000};
    ::nanosleep(&moment, nullptr);
    (void)::sysconf(_SC_NPROCESSORS_ONLN);
    const int opened = ::open("/proc/cpuinfo", O_RDONLY | O_CLOEXEC);
    const int error = opened < 0 ? errno : 0;

    const std::string said = "sum " + std::to_string(sum) + " threads " + std::to_string(Threads) + " open " +
                             std::to_string(error) + "\n";
    return ::write(1, said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 4;
}
