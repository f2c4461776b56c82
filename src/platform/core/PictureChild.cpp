#include "platform/core/PictureChild.h"

#include "platform/core/DecoderProtocol.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::mutex s_settingsMutex;
std::string s_program;
std::chrono::milliseconds s_timeLimit{0};
std::uint64_t s_memoryLimit = 0;

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The most a decoder may write to its pipe: every record once and a full
// palette. More is nonsense.
constexpr std::size_t MaxReplyBytes = 16 * sizeof(decoder::Record) + 256 * 4;

// What the decoder said, checked record by record as it comes.
struct Reply {
    bool sane = true;
    bool claimed = false;
    std::uint32_t claimedWidth = 0;
    std::uint32_t claimedHeight = 0;
    std::uint64_t claimedPixels = 0;
    bool done = false; // a header, picture or refusal came
    decoder::Record format;
    decoder::Record last; // the header, picture or refusal
    std::vector<std::array<std::uint8_t, 4>> palette;
};

bool IsFormat(std::int32_t format)
{
    return format >= -1 && format < 64;
}

bool SaneSides(const decoder::Record& record, std::uint64_t budget)
{
    return record.width > 0 && record.height > 0 && record.width <= decoder::MaxSide &&
           record.height <= decoder::MaxSide && std::uint64_t{record.width} * record.height <= budget;
}

// Takes the complete records at the front of the bytes; answers how many
// bytes they were.
std::size_t TakeRecords(const std::vector<std::uint8_t>& bytes, std::uint64_t budget, Reply& reply)
{
    std::size_t at = 0;
    while (reply.sane && bytes.size() - at >= sizeof(decoder::Record)) {
        decoder::Record record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        if (record.magic != decoder::Magic || reply.done) {
            reply.sane = false;
            break;
        }
        std::size_t length = sizeof record;
        switch (static_cast<decoder::RecordKind>(record.kind)) {
        case decoder::RecordKind::Format:
            reply.sane = IsFormat(record.contentFormat) && IsFormat(record.format);
            reply.format = record;
            break;
        case decoder::RecordKind::Claim:
            // One claim only: it sets the time the decoding may take.
            reply.sane = !reply.claimed && SaneSides(record, budget);
            reply.claimed = true;
            reply.claimedWidth = record.width;
            reply.claimedHeight = record.height;
            reply.claimedPixels = std::uint64_t{record.width} * record.height;
            break;
        case decoder::RecordKind::Header:
            reply.sane = SaneSides(record, decoder::MaxPixels) && record.bpp > 0 && record.bpp <= 128;
            reply.done = true;
            reply.last = record;
            break;
        case decoder::RecordKind::Picture: {
            const std::uint32_t bpp = record.bpp;
            reply.sane = SaneSides(record, budget) && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24) &&
                         record.pitch == decoder::Pitch(record.width, bpp) &&
                         record.colours == (bpp <= 8 ? 1u << bpp : 0u);
            if (!reply.sane)
                break;
            length += std::size_t{record.colours} * 4;
            if (bytes.size() - at < length)
                return at; // the palette is still to come
            reply.palette.resize(record.colours);
            for (std::uint32_t i = 0; i < record.colours; ++i)
                std::memcpy(reply.palette[i].data(), bytes.data() + at + sizeof record + 4 * i, 4);
            reply.done = true;
            reply.last = record;
            break;
        }
        case decoder::RecordKind::Refusal:
            reply.sane = record.refusal >= 1 && record.refusal <= 6;
            reply.done = true;
            reply.last = record;
            break;
        default:
            reply.sane = false;
            break;
        }
        at += length;
    }
    return at;
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The environment of the decoder: this one's; under AddressSanitizer with
// the sanitizer's memory bounds added to its options (later options win).
std::vector<std::string> DecoderEnvironment(std::uint64_t memoryBytes)
{
    std::vector<std::string> variables;
    std::string sanitizer;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        if (decoder::AddressSanitizer && std::strncmp(*variable, "ASAN_OPTIONS=", 13) == 0)
            sanitizer = *variable + 13;
        else
            variables.emplace_back(*variable);
    }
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

// Waits for the child to end and answers its status.
int Reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

DecodeResult RefusalResult(std::uint32_t refusal)
{
    switch (static_cast<decoder::Refusal>(refusal)) {
    case decoder::Refusal::UnknownFormat: return DecodeResult::UnknownFormat;
    case decoder::Refusal::TooLarge: return DecodeResult::TooLarge;
    case decoder::Refusal::TooMuchWork: return DecodeResult::TooMuchWork;
    case decoder::Refusal::TooManyColours: return DecodeResult::TooManyColours;
    case decoder::Refusal::Unreadable:
    case decoder::Refusal::NoOutput: break;
    }
    return DecodeResult::Unreadable;
}

// Runs the decoder on the file; fills the reply and the detail. memory is
// the memory file for the pixels, or -1.
DecodeResult RunDecoder(const std::string& path, const char* request, int memory, Reply& reply,
                        DecodeDetail& detail, const DecodeCancel* cancel)
{
    std::string program;
    std::chrono::milliseconds timeLimit{0};
    std::uint64_t memoryLimit = 0;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        timeLimit = s_timeLimit;
        memoryLimit = s_memoryLimit;
    }
    program = PictureChild::Program();
    detail.program = program;
    if (cancel != nullptr && cancel->Cancelled())
        return DecodeResult::Cancelled;

    int error = 0;
    std::uint64_t size = 0;
    const Descriptor file(OpenRegularFile(path, decoder::MaxFileBytes, size, error));
    if (file.Get() < 0) {
        detail.error = error;
        return DecodeResult::NoFile;
    }
    detail.fileBytes = size;
    const std::uint64_t budget = decoder::PixelBudget(size);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        detail.error = errno;
        return DecodeResult::NoDecoder;
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // The picture as standard input, the pipe as standard output, the
    // memory file as descriptor 3; nothing else of this process.
    ::posix_spawn_file_actions_adddup2(&actions, file.Get(), 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
    if (memory >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, memory, 3);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 4);
#endif
    // Default handling of every signal and none blocked, whatever this
    // process set for itself.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::uint64_t allowance = memoryLimit != 0 ? memoryLimit : decoder::MemoryAllowance(budget);
    const std::string name = NameOf(path);
    const std::string memoryText = std::to_string(memoryLimit);
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), const_cast<char*>(request),
                                    const_cast<char*>(name.c_str()), const_cast<char*>(memoryText.c_str()),
                                    nullptr};
    std::vector<std::string> environment = DecoderEnvironment(allowance);
    std::vector<char*> variables;
    for (std::string& variable : environment)
        variables.push_back(variable.data());
    variables.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, &attributes, arguments.data(), variables.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        detail.error = spawned;
        return DecodeResult::NoDecoder;
    }
    writeEnd.Close();

    // The child's end is watched through a descriptor of its own where the
    // kernel has them; else its closing the pipe stands for its end.
    Descriptor child(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);

    const Clock::time_point start = Clock::now();
    Clock::time_point deadline = start + (timeLimit.count() > 0 ? timeLimit : decoder::TimeAllowance(budget));
    bool claimSeen = false;
    bool pipeOpen = true;
    bool exited = false;
    bool timedOut = false;
    bool cancelled = false;
    int status = 0;
    std::vector<std::uint8_t> pending;
    std::size_t received = 0;
    while (pipeOpen || !exited) {
        if (cancel != nullptr && cancel->Cancelled()) {
            cancelled = true;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        if (!pipeOpen && child.Get() < 0) {
            // Without a descriptor of the process to wait on, it is asked
            // until the deadline: one that closed its pipe and hangs is
            // killed like any other.
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid || (ended < 0 && errno != EINTR)) {
                exited = true;
                break;
            }
            ::usleep(1000);
            continue;
        }
        pollfd watched[3] = {};
        nfds_t count = 0;
        if (pipeOpen)
            watched[count++] = {readEnd.Get(), POLLIN, 0};
        const nfds_t childAt = count;
        if (!exited && child.Get() >= 0)
            watched[count++] = {child.Get(), POLLIN, 0};
        // A cancel wakes the wait at once; without its descriptor it is
        // looked at every 50 ms.
        const int cancelDescriptor = cancel != nullptr ? cancel->Descriptor() : -1;
        if (cancelDescriptor >= 0)
            watched[count++] = {cancelDescriptor, POLLIN, 0};
        const long long longest = cancel != nullptr && cancelDescriptor < 0 ? 50 : 60000;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        const int ready = ::poll(watched, count, static_cast<int>(std::min<long long>(wait, longest)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (pipeOpen && watched[0].revents != 0) {
            std::uint8_t buffer[4096];
            const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
            if (got == 0) {
                pipeOpen = false;
            } else if (got > 0) {
                received += static_cast<std::size_t>(got);
                if (received > MaxReplyBytes) {
                    reply.sane = false;
                    break;
                }
                pending.insert(pending.end(), buffer, buffer + got);
                pending.erase(pending.begin(),
                              pending.begin() + static_cast<std::ptrdiff_t>(TakeRecords(pending, budget, reply)));
                if (!reply.sane)
                    break;
                if (reply.claimed && !claimSeen) {
                    detail.claimedWidth = reply.claimedWidth;
                    detail.claimedHeight = reply.claimedHeight;
                    // The pixels it claims set the time left, never beyond
                    // what the file's bytes allowed.
                    claimSeen = true;
                    if (timeLimit.count() == 0)
                        deadline = std::min(deadline, Clock::now() + decoder::TimeAllowance(reply.claimedPixels));
                }
            } else if (errno != EINTR && errno != EAGAIN) {
                pipeOpen = false;
            }
        }
        if (!exited && child.Get() >= 0 && watched[childAt].revents != 0) {
            status = Reap(pid);
            exited = true;
        }
    }
    if (!exited) {
        ::kill(pid, SIGKILL);
        status = Reap(pid);
    }
    if (cancelled)
        return DecodeResult::Cancelled;
    if (timedOut) {
        detail.allowed = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start);
        return DecodeResult::TimedOut;
    }
    // A signal that ended the decoder by itself; not the one that ended a
    // decoder that answered nonsense.
    if (exited && WIFSIGNALED(status))
        detail.signal = WTERMSIG(status);
    if (!reply.sane || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !reply.done || !pending.empty())
        return DecodeResult::Failed;
    if (static_cast<decoder::RecordKind>(reply.last.kind) == decoder::RecordKind::Refusal) {
        const DecodeResult refused = RefusalResult(reply.last.refusal);
        if ((refused == DecodeResult::TooLarge || refused == DecodeResult::TooMuchWork) && reply.last.width != 0 &&
            reply.last.height != 0) {
            detail.claimedWidth = reply.last.width;
            detail.claimedHeight = reply.last.height;
        }
        return refused;
    }
    return DecodeResult::Ok;
}

void FillHeader(const Reply& reply, PictureHeader& header)
{
    header.contentFormat = reply.format.contentFormat;
    header.format = reply.format.format;
    const auto kind = static_cast<decoder::RecordKind>(reply.last.kind);
    if (reply.done && (kind == decoder::RecordKind::Header || kind == decoder::RecordKind::Picture)) {
        header.width = reply.last.width;
        header.height = reply.last.height;
        header.bpp = reply.last.bpp;
        header.type = reply.last.type;
    }
}

} // namespace

DecodedPicture::~DecodedPicture()
{
    Release();
}

DecodedPicture::DecodedPicture(DecodedPicture&& other) noexcept
{
    *this = std::move(other);
}

DecodedPicture& DecodedPicture::operator=(DecodedPicture&& other) noexcept
{
    if (this != &other) {
        Release();
        bits_ = other.bits_;
        mapping_ = other.mapping_;
        mapped_ = other.mapped_;
        width_ = other.width_;
        height_ = other.height_;
        bpp_ = other.bpp_;
        pitch_ = other.pitch_;
        palette_ = std::move(other.palette_);
        other.bits_ = nullptr;
        other.mapping_ = nullptr;
        other.mapped_ = 0;
    }
    return *this;
}

void DecodedPicture::Release()
{
    if (mapping_ != nullptr)
        ::munmap(mapping_, mapped_);
    mapping_ = nullptr;
    bits_ = nullptr;
    mapped_ = 0;
    width_ = height_ = bpp_ = pitch_ = 0;
    palette_.clear();
}

DecodeResult PictureChild::ReadHeader(const std::string& path, PictureHeader& header, DecodeDetail* detail,
                                      const DecodeCancel* cancel)
{
    header = {};
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    Reply reply;
    const DecodeResult result = RunDecoder(path, "header", -1, reply, said, cancel);
    if (reply.sane)
        FillHeader(reply, header);
    if (result == DecodeResult::Ok &&
        static_cast<decoder::RecordKind>(reply.last.kind) != decoder::RecordKind::Header)
        return DecodeResult::Failed;
    return result;
}

DecodeResult PictureChild::ReadPicture(const std::string& path, PictureHeader& header, DecodedPicture& picture,
                                       DecodeDetail* detail, const DecodeCancel* cancel)
{
    header = {};
    picture = DecodedPicture();
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    const Descriptor memory(::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memory.Get() < 0) {
        said.error = errno;
        said.program = Program();
        return DecodeResult::NoDecoder;
    }
    Reply reply;
    DecodeResult result = RunDecoder(path, "picture", memory.Get(), reply, said, cancel);
    if (reply.sane)
        FillHeader(reply, header);
    if (result != DecodeResult::Ok)
        return result;
    const decoder::Record& record = reply.last;
    if (static_cast<decoder::RecordKind>(record.kind) != decoder::RecordKind::Picture)
        return DecodeResult::Failed;
    // The memory file holds the rows said, and is sealed before it is
    // mapped: nothing can shrink it under the mapping any more.
    const std::uint64_t bytes = std::uint64_t{record.pitch} * record.height;
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = record.offset / page * page;
    struct stat info {};
    if (::fstat(memory.Get(), &info) != 0 || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) < record.offset ||
        static_cast<std::uint64_t>(info.st_size) - record.offset < bytes ||
        ::fcntl(memory.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return DecodeResult::Failed;
    const std::size_t length = static_cast<std::size_t>(record.offset - start + bytes);
    // Mapped whole at once, not page by page as the rows are first read:
    // the map import reads every row.
    void* mapped =
        ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, memory.Get(), static_cast<off_t>(start));
    if (mapped == MAP_FAILED)
        return DecodeResult::Failed;
    picture.mapping_ = mapped;
    picture.mapped_ = length;
    picture.bits_ = static_cast<std::uint8_t*>(mapped) + (record.offset - start);
    picture.width_ = record.width;
    picture.height_ = record.height;
    picture.bpp_ = record.bpp;
    picture.pitch_ = record.pitch;
    picture.palette_ = std::move(reply.palette);
    return DecodeResult::Ok;
}

DecodeCancel::DecodeCancel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

DecodeCancel::~DecodeCancel()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void DecodeCancel::Cancel()
{
    cancelled_.store(true);
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }
}

void PictureChild::SetProgram(const std::string& program)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_program = program;
}

std::string PictureChild::Program()
{
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        if (!s_program.empty())
            return s_program;
    }
    if (const char* named = std::getenv("KV_PICTURE_DECODER"); named != nullptr && *named != '\0')
        return named;
    const std::string folder = RunningProgramFolder();
    return (folder.empty() ? std::string(".") : folder) + "/korvalinde-decoder";
}

void PictureChild::SetLimits(std::chrono::milliseconds time, std::uint64_t memoryBytes)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_timeLimit = time;
    s_memoryLimit = memoryBytes;
}
