#include "platform/decoderclient/TileWorker.h"

#include "platform/decoderclient/DecoderAnswer.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderprotocol/TileProtocol.h"
#include "platform/files/Descriptor.h"
#include "platform/memory/ProcessStatus.h"
#include "platform/picturebytes/PictureBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// The longest a wait for a worker lasts before the caller's stop is asked
// and the worker's processor time read: a tile that takes too much is ended
// at most this much after its time.
constexpr Milliseconds Tick{25};

// The rows of the largest tile fit where the worker writes them.
static_assert(decoder::TileRowsBytes >= std::uint64_t{PictureBytes::MaxTileSide} * PictureBytes::MaxTileSide * 4);

// Bodies and rows of more than this go back to the system once a tile is
// done: the memory file keeps the pages of the tiles servers send (256² to
// 512²), not those of the largest one it ever held.
constexpr std::uint64_t KeptBytes = std::uint64_t{1} << 20;

// Maps the pages of so many bytes of the memory file from start (where the
// body or the rows begin) in one call rather than a fault each, for bodies
// and rows beyond KeptBytes, whose pages went back to the system: a fault
// is dear on a virtual machine, and a body of 15 MB took 3,800 of them.
// This side writes each body and reads each tile's rows whole; the worker
// reads and writes only as far as a decode goes, and a hostile tile's pages
// populated there would count against it. Refused (an older kernel), the
// pages come by faults.
void FaultInLarge(void* start, std::uint64_t bytes, bool forWriting)
{
#ifdef MADV_POPULATE_WRITE
    // The kernel takes the length up to a whole page itself.
    if (bytes > KeptBytes)
        (void)::madvise(start, static_cast<std::size_t>(bytes), forWriting ? MADV_POPULATE_WRITE : MADV_POPULATE_READ);
#else
    (void)start;
    (void)bytes;
    (void)forWriting;
#endif
}

// The problems a worker may answer; the others are the program's own.
bool WorkerProblem(std::uint32_t problem)
{
    return problem <= static_cast<std::uint32_t>(TileProblem::Damaged);
}

// Refusals a worker gives before any decoder ran, from the header alone:
// the worker is as sound as before.
bool HeaderProblem(TileProblem problem)
{
    return problem == TileProblem::None || problem == TileProblem::NotAPicture || problem == TileProblem::TooLarge;
}

// The processor time of a clock; false when it cannot be read.
bool ProcessorTime(clockid_t clock, Milliseconds& time)
{
    timespec now{};
    if (::clock_gettime(clock, &now) != 0)
        return false;
    time = std::chrono::duration_cast<Milliseconds>(std::chrono::seconds(now.tv_sec) +
                                                    std::chrono::nanoseconds(now.tv_nsec));
    return true;
}

// Reads what the socket holds, up to the bytes still wanted; false once the
// worker's end is closed or the read fails.
bool ReadSome(int socket, std::uint8_t* into, std::size_t wanted, std::size_t& got)
{
    const ssize_t read = ::recv(socket, into + got, wanted - got, MSG_DONTWAIT);
    if (read > 0) {
        got += static_cast<std::size_t>(read);
        return true;
    }
    return read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

} // namespace

struct TileWorker::Session {
    ~Session()
    {
        if (mapped != nullptr)
            ::munmap(mapped, decoder::TileMemoryBytes);
    }
    DecoderProcess process;
    std::string program; // the decoder started
    // A socket each way: a reader that takes a record frees the room it held
    // in the sender's socket, which wakes whoever waits on that socket; with
    // one socket both ways, each side would be woken for nothing on each
    // tile, a dear switch on a virtual machine.
    Descriptor requests; // requests go out
    Descriptor answers;  // answers come in
    Descriptor memory; // the body at its start, the rows at decoder::TileRowsOffset
    // The memory file, mapped once it is sealed and its size checked: no
    // one can shrink it under the mapping any more.
    std::uint8_t* mapped = nullptr;
    clockid_t clock{};
    // The worker's processor time and resident size when the tile began.
    std::chrono::nanoseconds started{0};
    std::uint64_t resident = 0;
};

TileWorker::TileWorker(std::chrono::milliseconds timeAllowance) : timeAllowance_(timeAllowance) {}

TileWorker::~TileWorker()
{
    Stop();
}

int TileWorker::Process() const
{
    return session_ != nullptr ? session_->process.Pid() : -1;
}

void TileWorker::TakeCost()
{
    if (!measuring_ || session_ == nullptr)
        return;
    measuring_ = false;
    timespec now{};
    if (::clock_gettime(session_->clock, &now) == 0)
        cost_.processorTime =
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) - session_->started;
    const std::uint64_t peak = ProcessStatusBytes(session_->process.Pid(), "VmHWM");
    cost_.grownBytes = peak > session_->resident ? peak - session_->resident : 0;
    cost_.measured = peak != 0;
}

DecoderEnd TileWorker::Stop(DecoderEnd::Seen seen)
{
    if (session_ == nullptr)
        return {};
    TakeCost();
    const DecoderEnd end = DecoderEnd::Take(session_->process, session_->program, seen);
    session_.reset();
    return end;
}

bool TileWorker::GiveUp(TileRefusal& refusal, WorkerAct act, std::chrono::milliseconds waited)
{
    // A worker that did anything but end is ended by the program. It said
    // who it is: the system ran it.
    const DecoderEnd end = Stop({.givenUp = act != WorkerAct::Ended, .said = true});
    refusal = TileRefusal();
    refusal.problem = TileProblem::DecoderStopped;
    refusal.act = act;
    refusal.seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(waited).count());
    if (end.cause == DecoderEnd::Cause::Signalled)
        refusal.signal = end.signal;
    return false;
}

bool TileWorker::Start(TileRefusal& refusal, const std::function<bool()>& stop)
{
    auto session = std::make_unique<Session>();
    refusal.program = PictureChild::Program();
    session->program = refusal.program;
    const auto noDecoder = [&refusal](int error) {
        refusal.problem = TileProblem::NoDecoder;
        refusal.error = error;
        return false;
    };
    // The memory file at its size, sealed against shrinking and growing by
    // anyone before the worker sees it, and its size checked.
    session->memory.Reset(AboveHandedOn(::memfd_create("tiles", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (session->memory.Get() < 0 ||
        ::ftruncate(session->memory.Get(), static_cast<off_t>(decoder::TileMemoryBytes)) != 0)
        return noDecoder(errno);
    constexpr int Seals = F_SEAL_SHRINK | F_SEAL_GROW;
    ::fcntl(session->memory.Get(), F_ADD_SEALS, Seals | F_SEAL_SEAL);
    struct stat info {};
    const int sealed = ::fcntl(session->memory.Get(), F_GET_SEALS);
    if (sealed < 0 || (sealed & Seals) != Seals || ::fstat(session->memory.Get(), &info) != 0 ||
        static_cast<std::uint64_t>(info.st_size) != decoder::TileMemoryBytes)
        return noDecoder(sealed < 0 ? errno : EIO);
    void* mapped = ::mmap(nullptr, decoder::TileMemoryBytes, PROT_READ | PROT_WRITE, MAP_SHARED,
                          session->memory.Get(), 0);
    if (mapped == MAP_FAILED)
        return noDecoder(errno);
    session->mapped = static_cast<std::uint8_t*>(mapped);
    // Sockets, not pipes: a request to a worker that ended fails here as an
    // error, not as a signal that ends this process. The answers' reads here
    // wait a tick at most; requests go out without waiting (a worker that
    // leaves them unread fills its socket).
    const auto socketPair = [](Descriptor& ours, Descriptor& workers) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        ours.Reset(AboveHandedOn(ends[0]));
        workers.Reset(AboveHandedOn(ends[1]));
        return ours.Get() >= 0 && workers.Get() >= 0;
    };
    Descriptor workerRequests;
    Descriptor workerAnswers;
    const timeval tick{0, static_cast<suseconds_t>(std::chrono::microseconds(Tick).count())};
    if (!socketPair(session->requests, workerRequests) || !socketPair(session->answers, workerAnswers) ||
        ::setsockopt(session->answers.Get(), SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick) != 0)
        return noDecoder(errno);
    const int started =
        session->process.Start(refusal.program, {refusal.program, "tiles", "tile", "0"},
                               {{workerRequests.Get(), 0}, {workerAnswers.Get(), 1}, {session->memory.Get(), 3}},
                               decoder::TileMemoryBytes + decoder::TileMemoryAllowance);
    if (started != 0)
        return noDecoder(started);
    // It answers its error; errno is not set.
    if (const int error = ::clock_getcpuclockid(session->process.Pid(), &session->clock); error != 0)
        return noDecoder(error);
    workerRequests.Close();
    workerAnswers.Close();

    // Who it is, before anything else: the answers of a decoder of another
    // build are not read. Its head says how long the name of its build is;
    // that name is read whole and compared with this build's: the name of
    // a later build may begin as this one's does.
    std::uint8_t hello[sizeof(decoder::HelloHead) + decoder::MaxBuildName];
    std::size_t wanted = sizeof(decoder::HelloHead);
    std::size_t got = 0;
    bool open = true;
    bool cancelled = false;
    DecoderAnswer answer(0, 0);
    const Clock::time_point deadline = Clock::now() + startWait_;
    while (!answer.Greeted() && answer.GetState() == DecoderAnswer::State::Reading) {
        const std::size_t before = got;
        if (open)
            open = ReadSome(session->answers.Get(), hello, wanted, got);
        if (got > before) {
            answer.Take(hello + before, got - before);
            // DecoderAnswer refuses a name longer than any build's.
            if (got == sizeof(decoder::HelloHead) && answer.GetState() == DecoderAnswer::State::Reading) {
                decoder::HelloHead head;
                std::memcpy(&head, hello, sizeof head);
                wanted += head.length;
            }
            continue;
        }
        // A worker whose end of the socket closed is waited for until it
        // ends (its end follows at once when it exits), as a silent one is.
        if (stop && stop()) {
            cancelled = true;
            break;
        }
        if (session->process.Ended() || Clock::now() >= deadline)
            break;
        pollfd watched[2] = {};
        nfds_t count = 0;
        if (open)
            watched[count++] = {session->answers.Get(), POLLIN, 0};
        if (session->process.EndDescriptor() >= 0)
            watched[count++] = {session->process.EndDescriptor(), POLLIN, 0};
        ::poll(watched, count, static_cast<int>(Tick.count()));
    }
    if (answer.Greeted()) {
        session_ = std::move(session);
        return true;
    }
    if (answer.GetState() == DecoderAnswer::State::OtherBuild) {
        refusal.problem = TileProblem::WrongDecoder;
        refusal.decoderBuild = answer.OtherBuildName();
        session->process.End();
        return false;
    }
    // A worker that did not end of itself within its time, or whose start
    // the caller stopped, is ended by the program.
    const DecoderEnd end =
        DecoderEnd::Take(session->process, refusal.program, {.givenUp = cancelled, .said = got != 0});
    const std::string program = refusal.program;
    refusal = TileRefusal();
    refusal.program = program;
    if (end.cause == DecoderEnd::Cause::EndedByProgram) {
        refusal.problem = TileProblem::DecoderStopped;
        refusal.act = cancelled ? WorkerAct::Cancelled : open ? WorkerAct::Idle : WorkerAct::Closed;
        if (!cancelled)
            refusal.seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(startWait_).count());
        return false;
    }
    if (end.cause == DecoderEnd::Cause::NotRun) {
        refusal.problem = TileProblem::DecoderNotRun;
        refusal.exitStatus = end.exitStatus;
        refusal.complaint = end.complaint;
        return false;
    }
    // A decoder that ends of itself without saying who it is is of a
    // build older than the hello, which knows no tiles.
    if (got == 0 && end.cause == DecoderEnd::Cause::Exited) {
        refusal.problem = TileProblem::WrongDecoder;
        return false;
    }
    refusal.problem = TileProblem::DecoderStopped;
    if (end.cause == DecoderEnd::Cause::Signalled)
        refusal.signal = end.signal;
    return false;
}

bool TileWorker::Decode(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                        std::vector<std::uint32_t>& pixels, TileRefusal& refusal, const std::function<bool()>& stop)
{
    width = height = 0;
    pixels.clear();
    refusal = TileRefusal();
    cost_ = Cost();
    // What is of no format tile servers send needs no worker: an error page,
    // most often.
    if (PictureBytes::WebFormat(data, size) == FIF_UNKNOWN) {
        refusal.problem = TileProblem::NotAPicture;
        return false;
    }
    if (size > decoder::TileBodyBytes) {
        refusal.problem = TileProblem::TooLarge;
        return false;
    }
    if (session_ == nullptr && !Start(refusal, stop))
        return false;
    Session& session = *session_;
    FaultInLarge(session.mapped, size, true);
    std::memcpy(session.mapped, data, size);
    if (measure_) {
        // The peak starts afresh at what the worker holds now.
        ResetResidentPeak(session.process.Pid());
        session.resident = ProcessStatusBytes(session.process.Pid(), "VmRSS");
        timespec now{};
        ::clock_gettime(session.clock, &now);
        session.started = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
        measuring_ = true;
    }
    decoder::TileRequest request;
    request.serial = ++serial_;
    request.bytes = static_cast<std::uint32_t>(size);
    Milliseconds start{0};
    if (!ProcessorTime(session.clock, start))
        return GiveUp(refusal, WorkerAct::Ended);

    // The request goes out without waiting, and the answer comes, while the
    // worker's processor time for this tile lasts. The answer's reads wait
    // a tick at most, other waits watch the room for the request and the
    // worker's end as well: after each the caller's stop is asked, the
    // worker's end looked for, its processor time read and its idle time
    // weighed. A worker whose end of a socket closed has said all it will:
    // it is given the idle time to end (its end follows at once when it
    // exits). A byte more than an answer is nonsense: nothing comes after it
    // before the next request.
    const auto* const requestBytes = reinterpret_cast<const std::uint8_t*>(&request);
    std::size_t sent = 0;
    bool sending = true;
    bool refused = false; // the worker's end of the requests closed
    decoder::TileAnswer answer;
    std::uint8_t answerBytes[sizeof answer + 1];
    std::size_t got = 0;
    bool open = true;
    const Clock::time_point idleEnd = Clock::now() + idleWait_;
    for (;;) {
        if (sending) {
            const ssize_t went =
                ::send(session.requests.Get(), requestBytes + sent, sizeof request - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (went > 0)
                sent += static_cast<std::size_t>(went);
            else if (went < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                refused = true;
            sending = !refused && sent < sizeof request;
        }
        if (open) {
            const ssize_t read = ::recv(session.answers.Get(), answerBytes + got, sizeof answerBytes - got,
                                        sending ? MSG_DONTWAIT : 0);
            if (read > 0) {
                got += static_cast<std::size_t>(read);
                if (got > sizeof answer)
                    return GiveUp(refusal, WorkerAct::MoreThanAnAnswer);
                if (got == sizeof answer && (sending || refused))
                    return GiveUp(refusal, WorkerAct::Nonsense); // an answer to no request
                if (got == sizeof answer)
                    break;
                continue;
            }
            // The worker's end closed: it said too little.
            if (read == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                open = false;
        }
        if (stop && stop())
            return GiveUp(refusal, WorkerAct::Cancelled);
        if (session.process.Ended())
            return GiveUp(refusal, WorkerAct::Ended);
        if (Clock::now() >= idleEnd)
            return GiveUp(refusal, open && !refused ? WorkerAct::Idle : WorkerAct::Closed, idleWait_);
        Milliseconds now{0};
        if (!ProcessorTime(session.clock, now))
            return GiveUp(refusal, WorkerAct::Ended);
        if (now - start >= timeAllowance_) {
            Stop();
            refusal.problem = TileProblem::TooMuchWork;
            return false;
        }
        if (!open || sending) {
            pollfd watched[3] = {};
            nfds_t count = 0;
            if (open)
                watched[count++] = {session.answers.Get(), POLLIN, 0};
            if (sending)
                watched[count++] = {session.requests.Get(), POLLOUT, 0};
            if (session.process.EndDescriptor() >= 0)
                watched[count++] = {session.process.EndDescriptor(), POLLIN, 0};
            ::poll(watched, count, static_cast<int>(Tick.count()));
        }
    }
    TakeCost();
    std::memcpy(&answer, answerBytes, sizeof answer);
    if (answer.magic != decoder::Magic || answer.kind != static_cast<std::uint32_t>(decoder::TileRecordKind::Answer) ||
        answer.serial != request.serial || !WorkerProblem(answer.problem))
        return GiveUp(refusal, WorkerAct::Nonsense);
    if (size > KeptBytes)
        ::fallocate(session.memory.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    const auto problem = static_cast<TileProblem>(answer.problem);
    if (problem != TileProblem::None) {
        refusal.problem = problem;
        refusal.width = answer.width;
        refusal.height = answer.height;
        // A decoder ran on it: whatever it left in the worker goes with it.
        if (!HeaderProblem(problem))
            Stop();
        return false;
    }
    if (answer.width == 0 || answer.height == 0 || answer.width > PictureBytes::MaxTileSide ||
        answer.height > PictureBytes::MaxTileSide)
        return GiveUp(refusal, WorkerAct::Nonsense);
    // The rows as they are now: what a worker a tile took over writes there
    // meanwhile can only be pixels.
    const std::size_t count = std::size_t{answer.width} * answer.height;
    const auto* const rows = reinterpret_cast<const std::uint32_t*>(session.mapped + decoder::TileRowsOffset);
    FaultInLarge(session.mapped + decoder::TileRowsOffset, count * 4, false);
    pixels.assign(rows, rows + count);
    width = answer.width;
    height = answer.height;
    if (count * 4 > KeptBytes)
        ::fallocate(session.memory.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(decoder::TileRowsOffset), static_cast<off_t>(count * 4));
    return true;
}
