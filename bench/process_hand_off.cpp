// What it costs to hand work to another process and wait for its answer,
// as the program hands a tile to the picture decoder's tile worker: the
// processor time of both sides for each round trip, beyond the work the
// answerer does, through one socket pair both ways, through a socket pair
// each way (as the tile worker is asked) and through a futex word in shared
// memory (the least the kernel offers), between two processes and, for
// comparison, between two threads of one process. The floor under what a
// tile decoded in another process costs beyond its decode.
//
//     process_hand_off [ROUNDS [same|apart|free [WORK_US]]]
//
// ROUNDS round trips of each kind (default 20000); with same or apart the
// two sides are pinned to one processor or to two (the first two this
// process may run on), with free (or none) the system places them. WORK_US
// is the processor time the answerer spends on each request before it
// answers (default 0), a tile's decode: the asker waits that long, and on a
// virtual machine a processor left idle that long costs more to wake.
#include "ClockSeconds.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

// The processors this process may run on, the first two of them.
int s_processors[2] = {-1, -1};

// The processor time the answerer spends on each request.
double s_workSeconds = 0;

// Spends the work's processor time on nothing the other side sees.
void Work()
{
    if (s_workSeconds <= 0)
        return;
    const double end = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) + s_workSeconds;
    volatile std::uint32_t sink = 0;
    while (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) < end) {
        for (std::uint32_t i = 0; i < 256; ++i)
            sink = sink + i;
    }
}

void Pin(int side)
{
    if (s_processors[side] < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(s_processors[side], &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

long Futex(std::atomic<std::uint32_t>* word, int operation, std::uint32_t value)
{
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), operation, value, nullptr, nullptr, 0);
}

// The word is odd while a request waits, even once it is answered.
void AnswerByFutex(std::atomic<std::uint32_t>* word, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        const auto request = static_cast<std::uint32_t>(2 * i + 1);
        while (word->load() != request)
            Futex(word, FUTEX_WAIT, request - 1);
        Work();
        word->store(request + 1);
        Futex(word, FUTEX_WAKE, 1);
    }
}

void AskByFutex(std::atomic<std::uint32_t>* word, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        const auto request = static_cast<std::uint32_t>(2 * i + 1);
        word->store(request);
        Futex(word, FUTEX_WAKE, 1);
        while (word->load() != request + 1)
            Futex(word, FUTEX_WAIT, request);
    }
}

// Requests come in on one socket, answers go out on another (the same one
// for a socket both ways).
void AnswerBySocket(int requests, int answers, int rounds)
{
    char record[24];
    for (int i = 0; i < rounds; ++i) {
        if (::read(requests, record, sizeof record) != static_cast<ssize_t>(sizeof record))
            return;
        Work();
        if (::write(answers, record, sizeof record) != static_cast<ssize_t>(sizeof record))
            return;
    }
}

void AskBySocket(int requests, int answers, int rounds)
{
    char record[24] = {};
    for (int i = 0; i < rounds; ++i) {
        if (::send(requests, record, sizeof record, 0) != static_cast<ssize_t>(sizeof record) ||
            ::recv(answers, record, sizeof record, MSG_WAITALL) != static_cast<ssize_t>(sizeof record))
            return;
    }
}

// Runs ask and reports the processor time it took this thread and the
// answerer (its clock) for each round trip.
template <typename Ask>
void Measure(const char* what, int rounds, clockid_t answerer, Ask ask)
{
    const double mine = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double its = ClockSeconds(answerer);
    ask();
    const double asker = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - mine;
    const double answering = ClockSeconds(answerer) - its - s_workSeconds * rounds;
    std::printf("%-22s asker %6.1f us  answerer %6.1f us  together %6.1f us a round trip\n", what,
                asker / rounds * 1e6, answering / rounds * 1e6, (asker + answering) / rounds * 1e6);
}

void BetweenProcesses(int rounds)
{
    // A socket both ways, and a socket of answers beside it for a socket
    // each way.
    int ends[2];
    int answers[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, answers) != 0)
        return;
    void* shared = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return;
    auto* word = new (shared) std::atomic<std::uint32_t>(0);
    const pid_t answerer = ::fork();
    if (answerer == 0) {
        ::close(ends[0]);
        ::close(answers[0]);
        Pin(1);
        AnswerBySocket(ends[1], ends[1], rounds);
        AnswerBySocket(ends[1], answers[1], rounds);
        AnswerByFutex(word, rounds);
        // Its clock is read before it ends.
        char end = 0;
        (void)!::read(ends[1], &end, 1);
        ::_exit(0);
    }
    clockid_t clock{};
    ::clock_getcpuclockid(answerer, &clock);
    Measure("processes, socket", rounds, clock, [&] { AskBySocket(ends[0], ends[0], rounds); });
    Measure("processes, sockets", rounds, clock, [&] { AskBySocket(ends[0], answers[0], rounds); });
    Measure("processes, futex", rounds, clock, [&] { AskByFutex(word, rounds); });
    ::close(ends[0]);
    ::close(answers[0]);
    ::waitpid(answerer, nullptr, 0);
    ::munmap(shared, 4096);
    ::close(ends[1]);
    ::close(answers[1]);
}

void BetweenThreads(int rounds)
{
    int ends[2];
    int answers[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, answers) != 0)
        return;
    std::atomic<std::uint32_t> word{0};
    std::atomic<clockid_t> clock{};
    std::atomic<bool> ready{false};
    std::atomic<bool> measured{false};
    std::thread answerer([&] {
        Pin(1);
        clockid_t own{};
        ::pthread_getcpuclockid(::pthread_self(), &own);
        clock = own;
        ready = true;
        AnswerBySocket(ends[1], ends[1], rounds);
        AnswerBySocket(ends[1], answers[1], rounds);
        AnswerByFutex(&word, rounds);
        // Its clock is read before it ends.
        while (!measured)
            std::this_thread::yield();
    });
    while (!ready)
        std::this_thread::yield();
    Measure("threads, socket", rounds, clock, [&] { AskBySocket(ends[0], ends[0], rounds); });
    Measure("threads, sockets", rounds, clock, [&] { AskBySocket(ends[0], answers[0], rounds); });
    Measure("threads, futex", rounds, clock, [&] { AskByFutex(&word, rounds); });
    measured = true;
    answerer.join();
    for (const int end : {ends[0], ends[1], answers[0], answers[1]})
        ::close(end);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string placement = argc > 2 ? argv[2] : "free";
    const double workMicroseconds = argc > 3 ? std::atof(argv[3]) : 0;
    if (rounds <= 0 || (placement != "same" && placement != "apart" && placement != "free") ||
        !(workMicroseconds >= 0 && workMicroseconds <= 1e6) || argc > 4) {
        std::fprintf(stderr, "usage: process_hand_off [ROUNDS [same|apart|free [WORK_US]]]\n");
        return 2;
    }
    s_workSeconds = workMicroseconds * 1e-6;
    if (placement != "free") {
        cpu_set_t allowed;
        ::sched_getaffinity(0, sizeof allowed, &allowed);
        for (int processor = 0, found = 0; processor < CPU_SETSIZE && found < 2; ++processor)
            if (CPU_ISSET(processor, &allowed))
                s_processors[found++] = processor;
        if (s_processors[1] < 0 && placement == "apart") {
            std::fprintf(stderr, "process_hand_off: one processor only\n");
            return 2;
        }
        if (placement == "same")
            s_processors[1] = s_processors[0];
        Pin(0);
    }
    BetweenProcesses(rounds);
    BetweenThreads(rounds);
    return 0;
}
