#include "platform/decoderclient/DecoderProcess.h"

#include "platform/decoderprotocol/DecoderProtocol.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

extern char** environ;

namespace {

// Whether a variable of the environment ("NAME=value") is the one named.
bool IsVariable(std::string_view variable, std::string_view name)
{
    return variable.starts_with(name) && variable.substr(name.size()).starts_with('=');
}

// The environment of the decoder: this one's, without the variables that
// would make its libraries bind threads to processors or read files of the
// system, and with this process named as its parent; under AddressSanitizer
// with the sanitizer's memory bounds added to its options (later options
// win).
std::vector<std::string> DecoderEnvironment(std::uint64_t memoryBytes)
{
    std::vector<std::string> variables;
    std::string sanitizer;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        if (decoder::AddressSanitizer && std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0)
            sanitizer = *variable + 13;
        else if (!decoder::LibrariesVariable(*variable) && !IsVariable(*variable, decoder::ParentVariable))
            variables.emplace_back(*variable);
    }
    variables.push_back(std::string(decoder::ParentVariable) + "=" + std::to_string(::getpid()));
    if (decoder::AddressSanitizer) {
        const std::uint64_t megabytes = memoryBytes >> 20;
        // The resident size also holds the sanitizer's shadow and the freed
        // blocks it keeps back.
        sanitizer += (sanitizer.empty() ? "" : ":") + std::string("allocator_may_return_null=1:detect_leaks=0") +
                     ":quarantine_size_mb=64:max_allocation_size_mb=" + std::to_string(megabytes) +
                     ":hard_rss_limit_mb=" + std::to_string(megabytes + 512);
        variables.push_back("ASAN_OPTIONS=" + sanitizer);
    }
    return variables;
}

} // namespace

int AboveHandedOn(int fd)
{
    if (fd < 0 || fd > HighestHandedOn)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, HighestHandedOn + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

int DecoderProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<Handed>& handed, std::uint64_t memoryBytes)
{
    End();
    // Never one of the current folder, whatever it holds.
    if (program.empty() || program.front() != '/')
        return ENOENT;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // The descriptors handed on, a pipe as standard error, nothing else of
    // this process. The pipe never holds the decoder back: its end there
    // does not wait (the library's warnings, and whatever a decoder a
    // picture took over writes, are lost once it is full). Without a pipe,
    // nothing as standard error.
    int highest = 2;
    for (const Handed& descriptor : handed) {
        ::posix_spawn_file_actions_adddup2(&actions, descriptor.from, descriptor.to);
        highest = std::max(highest, descriptor.to);
    }
    int errorEnds[2] = {-1, -1};
    if (::pipe2(errorEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        errorEnds[0] = AboveHandedOn(errorEnds[0]);
        errorEnds[1] = AboveHandedOn(errorEnds[1]);
    }
    if (errorEnds[0] >= 0 && errorEnds[1] >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, errorEnds[1], 2);
    } else {
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        for (int& end : errorEnds) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ::posix_spawn_file_actions_addclosefrom_np(&actions, highest + 1);
#endif
    // Default handling of every signal and none blocked, whatever this
    // process set for itself; a process group of its own, so that what it
    // leaves behind ends with it.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = DecoderEnvironment(memoryBytes);
    std::vector<char*> variables;
    for (std::string& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), variables.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (errorEnds[1] >= 0)
        ::close(errorEnds[1]);
    if (spawned != 0) {
        if (errorEnds[0] >= 0)
            ::close(errorEnds[0]);
        return spawned;
    }
    pid_ = pid;
    errors_ = errorEnds[0];
    // The decoder's end wakes a wait through a descriptor of its own where
    // the kernel has them.
    ended_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (ended_ >= 0)
        ::fcntl(ended_, F_SETFD, FD_CLOEXEC);
    return 0;
}

bool DecoderProcess::Ended() const
{
    if (pid_ <= 0)
        return true;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

int DecoderProcess::End()
{
    if (pid_ <= 0)
        return -1;
    // The decoder, when it still runs, and whatever it left in its group;
    // the decoder by its own ID too, for one that left the group, which the
    // wait below would otherwise wait for without end.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    if (ended_ >= 0)
        ::close(ended_);
    if (errors_ >= 0)
        ::close(errors_);
    ended_ = -1;
    errors_ = -1;
    pid_ = -1;
    return status;
}

bool DecoderProcess::NotRun(int status)
{
    return status != -1 && WIFEXITED(status) && (WEXITSTATUS(status) == 127 || WEXITSTATUS(status) == 126);
}

std::string DecoderProcess::Complaint(const std::string& program) const
{
    if (errors_ < 0)
        return {};
    char said[512];
    ssize_t got = -1;
    do
        got = ::read(errors_, said, sizeof said);
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return {};
    std::string line(said, static_cast<std::size_t>(got));
    line = line.substr(0, line.find('\n'));
    // The loader names the program first: "PROGRAM: error while loading ...".
    const std::string named = program + ": ";
    if (line.compare(0, named.size(), named) == 0)
        line.erase(0, named.size());
    for (char& c : line)
        if (c < ' ' || c > '~')
            c = '?';
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
