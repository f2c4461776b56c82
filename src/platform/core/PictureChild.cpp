#include "platform/core/PictureChild.h"

#include "platform/core/DecoderAnswer.h"
#include "platform/core/DecoderProcess.h"
#include "platform/core/DecoderProtocol.h"
#include "platform/core/Descriptor.h"
#include "platform/core/FileHelpers.h"
#include "platform/core/MemoryInfo.h"
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

// What the decoder reads: a picture file, or bytes this program holds in a
// memory file; and the bounds of the caller.
struct PictureSource {
    const std::string* path = nullptr; // the file (UTF-8 path), or
    int memoryFile = -1;               // the memory file of the bytes,
    std::uint64_t bytes = 0;           // and their count
    std::string name;                  // the name handed to the decoder
    std::uint64_t maxBytes = decoder::MaxFileBytes;
    std::uint32_t maxSide = 0; // a longer side claimed is refused; 0 for none but the decoder's
};

namespace {

using Clock = std::chrono::steady_clock;

std::mutex s_settingsMutex;
std::string s_program;
std::chrono::milliseconds s_timeLimit{0};
std::uint64_t s_memoryLimit = 0;
std::string s_memoryInfo;

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// The memory the machine has available (MemAvailable of /proc/meminfo, or
// of the file tests give instead); 0 when it does not tell.
std::uint64_t AvailableMemory()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        path = s_memoryInfo;
    }
    return path.empty() ? MemoryInfo::Read().available : MemoryInfo::Read(path.c_str()).available;
}

PictureSource FileSource(const std::string& path)
{
    PictureSource source;
    source.path = &path;
    source.name = NameOf(path);
    return source;
}

// Runs the decoder on the source; fills the answer and the detail. memory is
// the memory file for the pixels, or -1 (a "header" request, which decodes
// no rows and so awaits no go-ahead).
DecodeResult RunDecoder(const PictureSource& source, const char* request, int memory, DecoderAnswer& answer,
                        DecodeDetail& detail, const DecodeCancel* cancel)
{
    std::chrono::milliseconds timeLimit{0};
    std::uint64_t memoryLimit = 0;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        timeLimit = s_timeLimit;
        memoryLimit = s_memoryLimit;
    }
    const std::string program = PictureChild::Program();
    detail.program = program;
    if (cancel != nullptr && cancel->Cancelled())
        return DecodeResult::Cancelled;
    // Never one of the current folder, whatever it holds: without the
    // program's own folder there is no decoder.
    if (program.empty() || program.front() != '/') {
        detail.error = ENOENT;
        return DecodeResult::NoDecoder;
    }

    int error = 0;
    std::uint64_t size = source.bytes;
    const Descriptor opened(source.path != nullptr
                                ? AboveHandedOn(OpenRegularFile(*source.path, source.maxBytes, size, error))
                                : -1);
    const int file = source.path != nullptr ? opened.Get() : source.memoryFile;
    if (file < 0) {
        detail.error = error != 0 ? error : errno;
        return DecodeResult::NoFile;
    }
    detail.fileBytes = size;
    const std::uint64_t budget = decoder::PixelBudget(size);
    answer = DecoderAnswer(budget, size, std::strcmp(request, decoder::ImageRequest) == 0);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        detail.error = errno;
        return DecodeResult::NoDecoder;
    }
    Descriptor readEnd(AboveHandedOn(ends[0]));
    Descriptor writeEnd(AboveHandedOn(ends[1]));
    if (readEnd.Get() < 0 || writeEnd.Get() < 0) {
        detail.error = errno;
        return DecodeResult::NoDecoder;
    }
    // The go-ahead goes through a socket, not a pipe: a decoder that has
    // ended by then makes the send fail, where a pipe's write would end this
    // process with SIGPIPE.
    int pair[2] = {-1, -1};
    if (memory >= 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        detail.error = errno;
        return DecodeResult::NoDecoder;
    }
    Descriptor goAhead(AboveHandedOn(pair[0]));
    Descriptor decoderGoAhead(AboveHandedOn(pair[1]));
    if (memory >= 0 && (goAhead.Get() < 0 || decoderGoAhead.Get() < 0)) {
        detail.error = errno;
        return DecodeResult::NoDecoder;
    }

    // The picture as standard input, the pipe as standard output, the
    // memory file as descriptor 3 and the decoder's end of the go-ahead's
    // socket as 4.
    std::vector<DecoderProcess::Handed> handed = {{file, 0}, {writeEnd.Get(), 1}};
    if (memory >= 0) {
        handed.push_back({memory, 3});
        handed.push_back({decoderGoAhead.Get(), 4});
    }
    const std::uint64_t allowance = memoryLimit != 0 ? memoryLimit : decoder::MemoryAllowance(budget);
    DecoderProcess process;
    const int spawned =
        process.Start(program, {program, request, source.name, std::to_string(memoryLimit)}, handed, allowance);
    if (spawned != 0) {
        detail.error = spawned;
        return DecodeResult::NoDecoder;
    }
    writeEnd.Close();
    decoderGoAhead.Close();

    ::fcntl(readEnd.Get(), F_SETFL, O_NONBLOCK);

    const Clock::time_point start = Clock::now();
    // A short time to tell the picture's size; then the time of the pixels
    // it claims, or of those its file may hold when its format tells no
    // size before decoding.
    Clock::time_point deadline = start + (timeLimit.count() > 0 ? timeLimit : decoder::HeaderTimeAllowance);
    bool sized = false;
    bool pipeOpen = true;
    bool ended = false;
    bool timedOut = false;
    bool cancelled = false;
    bool noMemory = false;
    bool tooLong = false;
    const auto read = [&]() {
        std::uint8_t buffer[4096];
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got > 0)
            return answer.Take(buffer, static_cast<std::size_t>(got));
        if (got == 0 || (errno != EINTR && errno != EAGAIN))
            pipeOpen = false;
        return got < 0 && errno == EINTR;
    };
    // The size told, once it came, whichever read took it: rows the machine
    // cannot hold are refused before the decoder decodes them, other
    // pictures get the time of their pixels and the go-ahead. False when the
    // answer goes no further: its rows were refused, or it is no sound
    // decoder's.
    const auto weigh = [&]() {
        if (answer.GetState() == DecoderAnswer::State::Nonsense ||
            answer.GetState() == DecoderAnswer::State::OtherBuild)
            return false;
        if (sized || (!answer.Claimed() && !answer.Unclaimed()))
            return true;
        sized = true;
        std::uint64_t pixels = budget;
        if (answer.Claimed()) {
            const decoder::Record& claim = answer.Claim();
            detail.claimedWidth = claim.width;
            detail.claimedHeight = claim.height;
            pixels = std::uint64_t{claim.width} * claim.height;
            // A side beyond the caller's bound: nothing is decoded.
            if (source.maxSide != 0 && (claim.width > source.maxSide || claim.height > source.maxSide)) {
                tooLong = true;
                return false;
            }
            const std::uint64_t rows = std::uint64_t{decoder::Pitch(claim.width, claim.bpp)} * claim.height;
            const std::uint64_t available = memory >= 0 ? AvailableMemory() : 0;
            if (available != 0 && rows > available) {
                detail.neededBytes = rows;
                detail.availableBytes = available;
                noMemory = true;
                return false;
            }
        }
        if (timeLimit.count() == 0)
            deadline = Clock::now() + decoder::TimeAllowance(pixels);
        // The send fails when the decoder has ended by now; the wait then
        // finds its end.
        if (answer.Claimed() && goAhead.Get() >= 0)
            (void)!::send(goAhead.Get(), &decoder::GoAhead, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return true;
    };
    for (;;) {
        if (cancel != nullptr && cancel->Cancelled()) {
            cancelled = true;
            break;
        }
        if (process.Ended()) {
            // All it wrote is in the pipe; a process it left behind may hold
            // the pipe open, and is not waited for.
            ended = true;
            while (pipeOpen && read())
                ;
            // Its claim is weighed all the same: a decoder a picture took
            // over need not have waited for the go-ahead.
            weigh();
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        pollfd watched[3] = {};
        nfds_t count = 0;
        if (pipeOpen)
            watched[count++] = {readEnd.Get(), POLLIN, 0};
        if (process.EndDescriptor() >= 0)
            watched[count++] = {process.EndDescriptor(), POLLIN, 0};
        // A cancel wakes the wait at once; without its descriptor it is
        // looked at every 50 ms.
        const int cancelDescriptor = cancel != nullptr ? cancel->Descriptor() : -1;
        if (cancelDescriptor >= 0)
            watched[count++] = {cancelDescriptor, POLLIN, 0};
        long long longest = 60000;
        if (process.EndDescriptor() < 0)
            longest = 10;
        else if (cancel != nullptr && cancelDescriptor < 0)
            longest = 50;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        const int ready = ::poll(watched, count, static_cast<int>(std::min<long long>(wait, longest)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0 || !pipeOpen || watched[0].revents == 0)
            continue;
        read();
        if (!weigh())
            break;
    }
    // What the system said of a decoder it could not run is in its standard
    // error by the time it ended.
    const bool silent = ended && answer.Received() == 0;
    const std::string complaint = silent ? process.Complaint(program) : std::string();
    // The decoder, when it still runs, and whatever it left in its group.
    const int status = process.End();
    if (cancelled)
        return DecodeResult::Cancelled;
    if (noMemory)
        return DecodeResult::NoMemory;
    if (tooLong) {
        detail.maxSide = source.maxSide;
        return DecodeResult::TooLarge;
    }
    if (answer.GetState() == DecoderAnswer::State::OtherBuild) {
        detail.decoderBuild = answer.OtherBuildName();
        return DecodeResult::WrongDecoder;
    }
    if (timedOut) {
        detail.allowed = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start);
        return DecodeResult::TimedOut;
    }
    // A decoder that the system could not run (a library it needs is
    // missing) said nothing.
    if (silent && DecoderProcess::NotRun(status)) {
        detail.exitStatus = WEXITSTATUS(status);
        detail.complaint = complaint;
        return DecodeResult::NotRun;
    }
    // A signal that ended the decoder by itself; not the one that ended a
    // decoder that answered nonsense.
    if (ended && status != -1 && WIFSIGNALED(status))
        detail.signal = WTERMSIG(status);
    if (!ended || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !answer.Complete())
        return DecodeResult::Failed;
    const decoder::Record& last = answer.Last();
    if (static_cast<decoder::RecordKind>(last.kind) == decoder::RecordKind::Refusal) {
        const DecodeResult refused = RefusalResult(last.refusal);
        if (refused == DecodeResult::TooLarge || refused == DecodeResult::TooMuchWork) {
            if (last.width != 0 && last.height != 0) {
                detail.claimedWidth = last.width;
                detail.claimedHeight = last.height;
            }
            detail.keptBytes = last.bytes;
            detail.scans = last.scans;
        }
        return refused;
    }
    return DecodeResult::Ok;
}

void FillHeader(const DecoderAnswer& answer, PictureHeader& header)
{
    header.contentFormat = answer.FormatRecord().contentFormat;
    header.format = answer.FormatRecord().format;
    const decoder::Record& last = answer.Last();
    const auto kind = static_cast<decoder::RecordKind>(last.kind);
    if (answer.GetState() == DecoderAnswer::State::Done &&
        (kind == decoder::RecordKind::Header || kind == decoder::RecordKind::Picture)) {
        header.width = last.width;
        header.height = last.height;
        header.bpp = last.bpp;
        header.type = last.type;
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
    DecoderAnswer answer(0, 0);
    const DecodeResult result = RunDecoder(FileSource(path), decoder::HeaderRequest, -1, answer, said, cancel);
    FillHeader(answer, header);
    if (result == DecodeResult::Ok &&
        static_cast<decoder::RecordKind>(answer.Last().kind) != decoder::RecordKind::Header)
        return DecodeResult::Failed;
    return result;
}

DecodeResult PictureChild::ReadPicture(const std::string& path, PictureHeader& header, DecodedPicture& picture,
                                       DecodeDetail* detail, const DecodeCancel* cancel)
{
    return ReadRows(FileSource(path), decoder::PictureRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadImage(const std::string& path, const ImageBounds& bounds, PictureHeader& header,
                                     DecodedPicture& picture, DecodeDetail* detail, const DecodeCancel* cancel)
{
    PictureSource source = FileSource(path);
    source.maxBytes = std::min(bounds.maxBytes, decoder::MaxFileBytes);
    source.maxSide = bounds.maxSide;
    return ReadRows(source, decoder::ImageRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadImageBytes(const std::string& bytes, const std::string& name, const ImageBounds& bounds,
                                          PictureHeader& header, DecodedPicture& picture, DecodeDetail* detail,
                                          const DecodeCancel* cancel)
{
    header = {};
    picture = DecodedPicture();
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    said.fileBytes = bytes.size();
    if (bytes.size() > std::min(bounds.maxBytes, decoder::MaxFileBytes)) {
        said.error = EFBIG;
        return DecodeResult::NoFile;
    }
    // The decoder reads its input as a regular file, which a memory file
    // is; sealed, so that the bytes it is given are those weighed here.
    const Descriptor input(AboveHandedOn(::memfd_create("picture bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (input.Get() < 0 || !WriteAllBytes(input.Get(), bytes.data(), bytes.size()) ||
        ::fcntl(input.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        said.error = errno;
        return DecodeResult::NoFile;
    }
    PictureSource source;
    source.memoryFile = input.Get();
    source.bytes = bytes.size();
    source.name = name;
    source.maxSide = bounds.maxSide;
    return ReadRows(source, decoder::ImageRequest, header, picture, detail, cancel);
}

DecodeResult PictureChild::ReadRows(const PictureSource& source, const char* request, PictureHeader& header,
                                    DecodedPicture& picture, DecodeDetail* detail, const DecodeCancel* cancel)
{
    header = {};
    picture = DecodedPicture();
    DecodeDetail unused;
    DecodeDetail& said = detail != nullptr ? *detail : unused;
    said = {};
    const Descriptor memory(AboveHandedOn(::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (memory.Get() < 0) {
        said.error = errno;
        said.program = Program();
        return DecodeResult::NoDecoder;
    }
    DecoderAnswer answer(0, 0);
    const DecodeResult result = RunDecoder(source, request, memory.Get(), answer, said, cancel);
    FillHeader(answer, header);
    if (result != DecodeResult::Ok)
        return result;
    const decoder::Record& record = answer.Last();
    if (static_cast<decoder::RecordKind>(record.kind) != decoder::RecordKind::Picture)
        return DecodeResult::Failed;
    // A format that tells its size only by decoding is held to the bound
    // once decoded, before its rows are mapped.
    if (source.maxSide != 0 && (record.width > source.maxSide || record.height > source.maxSide)) {
        said.claimedWidth = record.width;
        said.claimedHeight = record.height;
        said.maxSide = source.maxSide;
        return DecodeResult::TooLarge;
    }
    MappedRows rows;
    if (!MapDecodedRows(memory.Get(), record, rows))
        return DecodeResult::Failed;
    picture.mapping_ = rows.mapping;
    picture.mapped_ = rows.length;
    picture.bits_ = rows.bits;
    picture.width_ = record.width;
    picture.height_ = record.height;
    picture.bpp_ = record.bpp;
    picture.pitch_ = record.pitch;
    picture.palette_ = std::move(answer.Palette());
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
    // Beside the running program, and nowhere when its folder is not
    // known: the bare name is refused as a decoder of the current folder.
    const std::string folder = RunningProgramFolder();
    if (folder.empty())
        return decoder::ProgramName;
    return (folder == "/" ? std::string() : folder) + "/" + decoder::ProgramName;
}

void PictureChild::SetLimits(std::chrono::milliseconds time, std::uint64_t memoryBytes)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_timeLimit = time;
    s_memoryLimit = memoryBytes;
}

void PictureChild::SetMemoryInfo(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_memoryInfo = path;
}
